// Flash limiter: the frame read back and sampled, the filter's gain and hold
// drawn as one blend with the picture shown last, on GL or on a frame's
// pixels.
#include "gfx/flash_limiter.h"

#include <cstring>
#include <utility>
#include <vector>

#include "gfx/flash_filter.h"
#include "gfx/fragment_program.h"
#include "platform/display.h"
#include "platform/gl_api.h"

namespace {

// More time than this between two frames is a jump (a seek, a loop, a key),
// or time running backwards; the limiter then fades to the new place over
// JUMP_FADE seconds, its history carried on, and counts the jump as a
// frame's time.
const float JUMP_SECONDS = 0.25f;
const float JUMP_FADE = 0.3f;
const float JUMP_FRAME = 1.0f / 60;

FlashFilter filter;

// The screen's limiter: the frame as read back, the picture shown last
// (both BGRA, rows bottom first) and the texture the latter is drawn from.
struct LimiterGl {
    GLuint shown;
    int tex_width, tex_height;
    int width, height;  // the frame size they were made for
    std::vector<unsigned char> frame, history;
    // 1: `history` holds the frame as it came, and the picture shown was
    // that frame dimmed by `dimmed_gain` (every mix 1): it is drawn again
    // only when a later frame keeps some of it, instead of read back every
    // time.
    int history_dimmed;
    float dimmed_gain[FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS];
};
LimiterGl gl;

// The video's picture shown last, rows bottom first.
std::vector<unsigned char> pixel_history;
int pixel_history_width = 0, pixel_history_height = 0;

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

void ensure_gl() {
    if (gl.shown && gl.width == screen_width && gl.height == screen_height) return;
    varnFlashLimiterForget();
    gl.width = screen_width;
    gl.height = screen_height;
    gl.tex_width = power_of_two_at_least(screen_width);
    gl.tex_height = power_of_two_at_least(screen_height);
    gl.frame.assign(static_cast<size_t>(gl.width) * gl.height * 4, 0);
    gl.history.assign(gl.frame.size(), 0);
    glGenTextures(1, &gl.shown);
    glBindTexture(GL_TEXTURE_2D, gl.shown);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gl.tex_width, gl.tex_height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    filter.started = 0;
}

// The samples of a frame's pixels: the mean colour of each sample's share
// of the frame, sample rows bottom first, over every `step`-th row and
// column (about 320 columns whatever the size).
void sample_pixels(const unsigned char *pixels, int width, int height, int bytes_per_pixel, int bottom_up,
                   unsigned char *samples) {
    const int r = bytes_per_pixel == 4 ? 2 : 0, b = bytes_per_pixel == 4 ? 0 : 2;
    size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
    static std::vector<int> column_sample;
    column_sample.resize(width);
    for (int x = 0; x < width; x++) column_sample[x] = x * FLASH_SAMPLE_COLUMNS / width;
    const int step = width / 320 > 1 ? width / 320 : 1;
    const size_t stride = static_cast<size_t>(step) * bytes_per_pixel;
    static unsigned sums[3 * FLASH_SAMPLE_COUNT], counts[FLASH_SAMPLE_COUNT];
    memset(sums, 0, sizeof sums);
    memset(counts, 0, sizeof counts);
    for (int y = step / 2; y < height; y += step) {
        const unsigned char *p =
            pixels + row_bytes * (bottom_up ? y : height - 1 - y) + (step / 2) * bytes_per_pixel;
        int base = y * FLASH_SAMPLE_ROWS / height * FLASH_SAMPLE_COLUMNS;
        for (int x = step / 2; x < width; x += step, p += stride) {
            int i = base + column_sample[x];
            sums[3 * i] += p[r];
            sums[3 * i + 1] += p[1];
            sums[3 * i + 2] += p[b];
            counts[i]++;
        }
    }
    for (int i = 0; i < FLASH_SAMPLE_COUNT; i++)
        for (int k = 0; k < 3; k++)
            samples[3 * i + k] =
                static_cast<unsigned char>(counts[i] ? (sums[3 * i + k] + counts[i] / 2) / counts[i] : 0);
}

// A grid's vertex values: the gains and mixes the pass draws.
struct GridValues {
    const float *gain, *mix;
};

// 1 when a vertex changes the picture (dims it or keeps some of the picture before).
int vertex_acts(const GridValues &g, int i) { return g.mix[i] < 1.0f || g.gain[i] < 1.0f; }

// 1 when a cell changes the picture: any of its corners does (every cell
// in the straightforward path).
int cell_acts(const GridValues &g, int cx, int cy) {
    if (!flash_limiter_fast_path) return 1;
    int i = cy * FLASH_VERTEX_COLUMNS + cx;
    return vertex_acts(g, i) || vertex_acts(g, i + 1) || vertex_acts(g, i + FLASH_VERTEX_COLUMNS) ||
           vertex_acts(g, i + FLASH_VERTEX_COLUMNS + 1);
}

// The filter's grid over the frame in one pass, smoothly shaded: the shown
// picture times 1 - mix added to the frame times mix x gain (the alpha).
// Only the runs of cells that change the picture are drawn (the others
// would blend it with itself); the rows of cells drawn are returned, for
// the read-back.
void filter_grid(const GridValues &g, int *first_row, int *last_row) {
    float s = static_cast<float>(gl.width) / gl.tex_width, t = static_cast<float>(gl.height) / gl.tex_height;
    *first_row = FLASH_CELL_ROWS;
    *last_row = -1;
    for (int vy = 0; vy < FLASH_CELL_ROWS; vy++) {
        for (int cx = 0; cx < FLASH_CELL_COLUMNS;) {
            if (!cell_acts(g, cx, vy)) {
                cx++;
                continue;
            }
            int end = cx;
            while (end < FLASH_CELL_COLUMNS && cell_acts(g, end, vy)) end++;
            if (vy < *first_row) *first_row = vy;
            *last_row = vy;
            glBegin(GL_QUAD_STRIP);
            for (int vx = cx; vx <= end; vx++) {
                float x = static_cast<float>(vx) / FLASH_CELL_COLUMNS;
                for (int k = 1; k >= 0; k--) {
                    int row = vy + k;
                    float y = static_cast<float>(row) / FLASH_CELL_ROWS;
                    int i = row * FLASH_VERTEX_COLUMNS + vx;
                    float mix = g.mix[i], keep = 1.0f - mix;
                    glColor4f(keep, keep, keep, mix * g.gain[i]);
                    glTexCoord2f(x * s, y * t);
                    glVertex2f(x, y);
                }
            }
            glEnd();
            cx = end;
        }
    }
}

// The shown picture's colour times the primary colour, with the primary
// colour's alpha alone.
void held_state() {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
}

// Rows y to y + n of the frame (bottom first) into the same rows of `frame`.
void read_rows(unsigned char *frame, int y, int n) {
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, y, gl.width, n, GL_BGRA, GL_UNSIGNED_BYTE, frame + static_cast<size_t>(y) * gl.width * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

void read_frame(unsigned char *out) { read_rows(out, 0, gl.height); }

// The pixel rows the cells' quads of rows first_row to last_row cover, a
// row to spare either side, read back into `frame`.
void read_cell_rows(unsigned char *frame, int first_row, int last_row) {
    if (last_row < first_row) return;
    int y0 = first_row * gl.height / FLASH_CELL_ROWS - 1, y1 = (last_row + 1) * gl.height / FLASH_CELL_ROWS + 1;
    if (y0 < 0) y0 = 0;
    if (y1 > gl.height) y1 = gl.height;
    read_rows(frame, y0, y1 - y0);
}

void upload_shown(const unsigned char *pixels) {
    glBindTexture(GL_TEXTURE_2D, gl.shown);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, gl.width, gl.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

// The frame's colours replaced by `pixels`, texel for pixel (the alpha left).
void copy_to_frame(const unsigned char *pixels) {
    upload_shown(pixels);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    float s = static_cast<float>(gl.width) / gl.tex_width, t = static_cast<float>(gl.height) / gl.tex_height;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(1, 0);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(0, 1);
    glEnd();
}

// The picture shown last, where only its dimmed form was kept (the frame
// as it came and the gains): the same pass drawn again over that frame in
// the framebuffer and read back, then the frame now put back as it was.
// The same pixels as a read-back at the time, for the same pass over the
// same pixels gives them.
void draw_dimmed_history() {
    static const float unmixed[FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS] = {
#define ONE4 1, 1, 1, 1
#define ONE17 ONE4, ONE4, ONE4, ONE4, 1
        ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17, ONE17,
#undef ONE17
#undef ONE4
    };
    copy_to_frame(gl.history.data());
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    int first_row, last_row;
    filter_grid(GridValues{gl.dimmed_gain, unmixed}, &first_row, &last_row);
    read_cell_rows(gl.history.data(), first_row, last_row);
    copy_to_frame(gl.frame.data());
    gl.history_dimmed = 0;
}

// The picture shown last over the frame through the grid, in a state of its own.
void draw_held() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    static const GLenum off[] = {GL_DEPTH_TEST,    GL_CULL_FACE,      GL_ALPHA_TEST,   GL_LIGHTING,
                                 GL_FOG,           GL_STENCIL_TEST,   GL_SCISSOR_TEST, GL_TEXTURE_GEN_S,
                                 GL_TEXTURE_GEN_T, GL_COLOR_MATERIAL, GL_DITHER};
    for (GLenum cap : off) glDisable(cap);
    if (varnFragmentProgramsAvailable()) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glViewport(0, 0, gl.width, gl.height);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);  // the frame's alpha stays
    // Where nothing of the picture shown last is kept, the grid only dims.
    int keeps = 0;
    for (int i = 0; i < FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS; i++)
        if (filter.vertex_mix[i] < 1.0f) keeps = 1;
    glShadeModel(GL_SMOOTH);
    if (keeps) {
        if (gl.history_dimmed) draw_dimmed_history();
        glEnable(GL_TEXTURE_2D);
        upload_shown(gl.history.data());
        held_state();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    int first_row, last_row;
    filter_grid(GridValues{filter.vertex_gain, filter.vertex_mix}, &first_row, &last_row);
    // What is shown now, for the next frame: the frame as read, with the
    // rows of cells drawn over read back again (cheaper than a copy into the
    // texture), uploaded when a frame keeps some of it. A frame that is only
    // dimmed keeps the frame as read and its gains instead (fast path): the
    // next frames rarely need it, and a read-back waits for the pass.
    std::swap(gl.history, gl.frame);
    if (!keeps && flash_limiter_fast_path) {
        gl.history_dimmed = 1;
        memcpy(gl.dimmed_gain, filter.vertex_gain, sizeof gl.dimmed_gain);
    } else {
        read_cell_rows(gl.history.data(), first_row, last_row);
    }
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

float step_seconds(float seconds) {
    if (seconds >= 0.0f && seconds <= JUMP_SECONDS) return seconds;
    flash_filter_fade(&filter, JUMP_FADE);
    return JUMP_FRAME;
}

}  // namespace

int flash_limiter_off = 0;
int flash_limiter_fast_path = 1;

void varnFlashLimiterReset() { flash_filter_reset(&filter); }

int varnFlashLimiterChanged() { return filter.changed; }

void varnFlashLimiterForget() {
    if (gl.shown) glDeleteTextures(1, &gl.shown);
    gl = LimiterGl{};
    filter.started = 0;
}

void varnFlashLimitFrame(float seconds) {
    if (flash_limiter_off) return;
    seconds = step_seconds(seconds);
    ensure_gl();
    read_frame(gl.frame.data());
    static unsigned char samples[3 * FLASH_SAMPLE_COUNT];
    sample_pixels(gl.frame.data(), gl.width, gl.height, 4, 1, samples);
    flash_filter_step(&filter, samples, seconds);
    if (filter.changed) {
        draw_held();
    } else {
        std::swap(gl.history, gl.frame);  // the frame went out as it was
        gl.history_dimmed = 0;
    }
}

void varnFlashLimitPixels(unsigned char *pixels, int width, int height, int bytes_per_pixel, int bottom_up,
                          float seconds) {
    if (flash_limiter_off) return;
    seconds = step_seconds(seconds);
    size_t size = static_cast<size_t>(width) * height * bytes_per_pixel;
    if (pixel_history.size() != size || pixel_history_width != width || pixel_history_height != height) {
        pixel_history.assign(size, 0);
        pixel_history_width = width;
        pixel_history_height = height;
        filter.started = 0;
    }
    size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
    auto row_from_bottom = [&](int y) { return pixels + row_bytes * (bottom_up ? y : height - 1 - y); };
    static unsigned char samples[3 * FLASH_SAMPLE_COUNT];
    sample_pixels(pixels, width, height, bytes_per_pixel, bottom_up, samples);
    flash_filter_step(&filter, samples, seconds);

    // Held cells: the frame times mix x gain, plus the picture shown last
    // times 1 - mix, as the screen's blend makes it; then kept.
    if (filter.changed) {
        std::vector<float> weight(width), keep(width);
        // The bilinear blend of the vertices (flash_filter_mix_at), a row at a time.
        float row_mix[FLASH_VERTEX_COLUMNS], row_gain[FLASH_VERTEX_COLUMNS];
        for (int y = 0; y < height; y++) {
            unsigned char *p = row_from_bottom(y);
            const unsigned char *h = pixel_history.data() + row_bytes * y;
            float fy = (y + 0.5f) / height * FLASH_CELL_ROWS;
            int y0 = static_cast<int>(fy) < FLASH_CELL_ROWS - 1 ? static_cast<int>(fy) : FLASH_CELL_ROWS - 1;
            fy -= y0;
            for (int vx = 0; vx < FLASH_VERTEX_COLUMNS; vx++) {
                const int lo = y0 * FLASH_VERTEX_COLUMNS + vx, hi = lo + FLASH_VERTEX_COLUMNS;
                row_mix[vx] = filter.vertex_mix[lo] * (1 - fy) + filter.vertex_mix[hi] * fy;
                row_gain[vx] = filter.vertex_gain[lo] * (1 - fy) + filter.vertex_gain[hi] * fy;
            }
            for (int x = 0; x < width; x++) {
                float fx = (x + 0.5f) / width * FLASH_CELL_COLUMNS;
                int x0 = static_cast<int>(fx) < FLASH_CELL_COLUMNS - 1 ? static_cast<int>(fx)
                                                                       : FLASH_CELL_COLUMNS - 1;
                fx -= x0;
                float mix = row_mix[x0] * (1 - fx) + row_mix[x0 + 1] * fx;
                float gain = row_gain[x0] * (1 - fx) + row_gain[x0 + 1] * fx;
                weight[x] = mix * gain;
                keep[x] = 1.0f - mix;
            }
            for (int x = 0; x < width; x++, p += bytes_per_pixel, h += bytes_per_pixel) {
                if (weight[x] >= 1.0f) continue;
                for (int k = 0; k < 3; k++) {
                    float c = weight[x] * p[k] + keep[x] * h[k] + 0.5f;
                    p[k] = static_cast<unsigned char>(c > 255.0f ? 255.0f : c);
                }
            }
        }
    }
    for (int y = 0; y < height; y++)
        memcpy(pixel_history.data() + row_bytes * y, row_from_bottom(y), row_bytes);
}
