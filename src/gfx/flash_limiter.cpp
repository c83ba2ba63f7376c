// Flash limiter: the frame's samples read back, the filter's mix drawn as a
// blend with the picture shown last, on GL or on a frame's pixels.
#include "gfx/flash_limiter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/flash_filter.h"
#include "gfx/fragment_program.h"
#include "platform/display.h"
#include "platform/gl_api.h"

namespace {

// The small read-back: 4 x 4 pixels a sample, averaged.
enum { READ_SUB = 4, READ_WIDTH = FLASH_SAMPLE_COLUMNS * READ_SUB, READ_HEIGHT = FLASH_SAMPLE_ROWS * READ_SUB };

// More time than this between two frames is a jump (a seek, a loop, a key).
const float JUMP_SECONDS = 0.25f;

struct LimiterGl {
    GLuint now, shown;  // the frame, the picture shown last
    int tex_width, tex_height;
    int width, height;  // the frame size they were made for
};

FlashFilter filter;
LimiterGl gl;
std::vector<unsigned char> pixel_history;  // the video's picture shown last, rows bottom first
int pixel_history_width = 0, pixel_history_height = 0;

int power_of_two_at_least(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

GLuint make_texture(int w, int h) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // RGB: the copies carry no alpha, so the blend's alpha is the grid's.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

void ensure_textures() {
    if (gl.now && gl.width == screen_width && gl.height == screen_height) return;
    varnFlashLimiterForget();
    gl.width = screen_width;
    gl.height = screen_height;
    gl.tex_width = power_of_two_at_least(screen_width);
    gl.tex_height = power_of_two_at_least(screen_height);
    gl.now = make_texture(gl.tex_width, gl.tex_height);
    gl.shown = make_texture(gl.tex_width, gl.tex_height);
    filter.started = 0;
}

// A quad over the viewport's (x0, y0)-(x1, y1) in 0..1 showing the same part
// of the frame's texture.
void frame_quad(float x0, float y0, float x1, float y1) {
    float s = static_cast<float>(gl.width) / gl.tex_width, t = static_cast<float>(gl.height) / gl.tex_height;
    glBegin(GL_QUADS);
    glTexCoord2f(x0 * s, y0 * t);
    glVertex2f(x0, y0);
    glTexCoord2f(x1 * s, y0 * t);
    glVertex2f(x1, y0);
    glTexCoord2f(x1 * s, y1 * t);
    glVertex2f(x1, y1);
    glTexCoord2f(x0 * s, y1 * t);
    glVertex2f(x0, y1);
    glEnd();
}

// The filter's grid over the frame, smoothly shaded: the gains as the
// colour (`gains`), or the shown picture with 1 - mix as alpha.
void filter_grid(int gains) {
    float s = static_cast<float>(gl.width) / gl.tex_width, t = static_cast<float>(gl.height) / gl.tex_height;
    for (int vy = 0; vy < FLASH_CELL_ROWS; vy++) {
        glBegin(GL_QUAD_STRIP);
        for (int vx = 0; vx < FLASH_VERTEX_COLUMNS; vx++) {
            float x = static_cast<float>(vx) / FLASH_CELL_COLUMNS;
            for (int k = 1; k >= 0; k--) {
                int row = vy + k;
                float y = static_cast<float>(row) / FLASH_CELL_ROWS;
                int i = row * FLASH_VERTEX_COLUMNS + vx;
                if (gains) glColor4f(filter.vertex_gain[i], filter.vertex_gain[i], filter.vertex_gain[i], 1.0f);
                else glColor4f(1, 1, 1, 1.0f - filter.vertex_mix[i]);
                glTexCoord2f(x * s, y * t);
                glVertex2f(x, y);
            }
        }
        glEnd();
    }
}

int any_below_one(const float *v, int n) {
    for (int i = 0; i < n; i++)
        if (v[i] < 1.0f) return 1;
    return 0;
}

// 4 x 4 pixel blocks of the read-back averaged into samples.
void average_samples(const unsigned char *read, unsigned char *samples) {
    for (int sy = 0; sy < FLASH_SAMPLE_ROWS; sy++)
        for (int sx = 0; sx < FLASH_SAMPLE_COLUMNS; sx++) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < READ_SUB; y++) {
                const unsigned char *p = read + 3 * ((sy * READ_SUB + y) * READ_WIDTH + sx * READ_SUB);
                for (int x = 0; x < READ_SUB; x++)
                    for (int k = 0; k < 3; k++) sum[k] += p[3 * x + k];
            }
            unsigned char *out = samples + 3 * (sy * FLASH_SAMPLE_COLUMNS + sx);
            for (int k = 0; k < 3; k++) out[k] = static_cast<unsigned char>((sum[k] + 8) / 16);
        }
}

float step_seconds(float seconds) {
    if (seconds < 0.0f || seconds > JUMP_SECONDS) filter.started = 0;
    return seconds;
}

}  // namespace

void varnFlashLimiterReset() {
    filter.started = 0;
}

void varnFlashLimiterForget() {
    if (gl.now) glDeleteTextures(1, &gl.now);
    if (gl.shown) glDeleteTextures(1, &gl.shown);
    gl = LimiterGl{};
    filter.started = 0;
}

void varnFlashLimitFrame(float seconds) {
    seconds = step_seconds(seconds);
    ensure_textures();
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
    static const GLenum off[] = {GL_DEPTH_TEST,   GL_CULL_FACE,    GL_BLEND,        GL_ALPHA_TEST,
                                 GL_LIGHTING,     GL_FOG,          GL_STENCIL_TEST, GL_SCISSOR_TEST,
                                 GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_COLOR_MATERIAL, GL_DITHER};
    for (GLenum cap : off) glDisable(cap);
    if (varnFragmentProgramsAvailable()) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // The frame into a texture, then small into the lower left and read back.
    glBindTexture(GL_TEXTURE_2D, gl.now);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gl.width, gl.height);
    glViewport(0, 0, READ_WIDTH, READ_HEIGHT);
    frame_quad(0, 0, 1, 1);
    static unsigned char read[3 * READ_WIDTH * READ_HEIGHT];
    static unsigned char samples[3 * FLASH_SAMPLE_COUNT];
    glReadPixels(0, 0, READ_WIDTH, READ_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, read);
    average_samples(read, samples);
    flash_filter_step(&filter, samples, seconds);

    // The lower left as it was, then what the filter holds.
    glViewport(0, 0, gl.width, gl.height);
    float rw = static_cast<float>(READ_WIDTH) / gl.width, rh = static_cast<float>(READ_HEIGHT) / gl.height;
    frame_quad(0, 0, rw, rh);
    const int vertices = FLASH_VERTEX_COLUMNS * FLASH_VERTEX_ROWS;
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    if (any_below_one(filter.vertex_gain, vertices)) {
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        filter_grid(1);
        glEnable(GL_TEXTURE_2D);
    }
    if (any_below_one(filter.vertex_mix, vertices)) {
        glBindTexture(GL_TEXTURE_2D, gl.shown);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        filter_grid(0);
    }
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, gl.shown);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, gl.width, gl.height);

    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void varnFlashLimitPixels(unsigned char *pixels, int width, int height, int bytes_per_pixel, int bottom_up,
                          float seconds) {
    seconds = step_seconds(seconds);
    size_t size = static_cast<size_t>(width) * height * bytes_per_pixel;
    if (pixel_history.size() != size || pixel_history_width != width || pixel_history_height != height) {
        pixel_history.assign(size, 0);
        pixel_history_width = width;
        pixel_history_height = height;
        filter.started = 0;
    }
    // Channel offsets of red, green and blue.
    const int r = bytes_per_pixel == 4 ? 2 : 0, g = 1, b = bytes_per_pixel == 4 ? 0 : 2;
    size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
    auto row_from_bottom = [&](int y) { return pixels + row_bytes * (bottom_up ? y : height - 1 - y); };

    // Samples: the mean of each sample's share of the frame, rows bottom first.
    static unsigned char samples[3 * FLASH_SAMPLE_COUNT];
    std::vector<long> sums(3 * FLASH_SAMPLE_COUNT, 0), counts(FLASH_SAMPLE_COUNT, 0);
    for (int y = 0; y < height; y++) {
        const unsigned char *p = row_from_bottom(y);
        int sy = y * FLASH_SAMPLE_ROWS / height;
        for (int x = 0; x < width; x++, p += bytes_per_pixel) {
            int i = sy * FLASH_SAMPLE_COLUMNS + x * FLASH_SAMPLE_COLUMNS / width;
            sums[3 * i] += p[r];
            sums[3 * i + 1] += p[g];
            sums[3 * i + 2] += p[b];
            counts[i]++;
        }
    }
    for (int i = 0; i < FLASH_SAMPLE_COUNT; i++)
        for (int k = 0; k < 3; k++)
            samples[3 * i + k] = static_cast<unsigned char>(counts[i] ? (sums[3 * i + k] + counts[i] / 2) / counts[i] : 0);
    int started = filter.started;
    flash_filter_step(&filter, samples, seconds);

    // Held cells: the picture shown last mixed back in, then kept.
    if (started && !flash_filter_passes(&filter)) {
        std::vector<float> mix(width), gain(width);
        for (int y = 0; y < height; y++) {
            unsigned char *p = row_from_bottom(y);
            const unsigned char *h = pixel_history.data() + row_bytes * y;
            float v = (y + 0.5f) / height;
            for (int x = 0; x < width; x++) {
                mix[x] = flash_filter_mix_at(&filter, (x + 0.5f) / width, v);
                gain[x] = flash_filter_gain_at(&filter, (x + 0.5f) / width, v);
            }
            for (int x = 0; x < width; x++, p += bytes_per_pixel, h += bytes_per_pixel) {
                if (mix[x] >= 1.0f && gain[x] >= 1.0f) continue;
                for (int k = 0; k < 3; k++) {
                    float dimmed = static_cast<float>(static_cast<int>(gain[x] * p[k] + 0.5f));
                    p[k] = static_cast<unsigned char>(h[k] + mix[x] * (dimmed - h[k]) + 0.5f);
                }
            }
        }
    }
    for (int y = 0; y < height; y++) memcpy(pixel_history.data() + row_bytes * y, row_from_bottom(y), row_bytes);
}
