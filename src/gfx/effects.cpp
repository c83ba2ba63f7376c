// Screen effects: ring and zoom blur chains, the chain composite, picture
// layers and the warped grid.
#include "gfx/effects.h"

#include <cmath>

#include "platform/gl_api.h"
#include "platform/display.h"
#include "core/arena.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/render_target.h"
#include "gfx/texture.h"

// Eight taps per level, each at an eighth of the brightness, so they add up
// to the source's brightness.
enum { CHAIN_TAPS = 8 };
static const float tap_weight = 1.0f / CHAIN_TAPS;
// The layer quad is 4/3 as tall as the viewport: only its middle three
// quarters are visible.
static const float layer_stretch = 1.3333334f;

enum ChainKind { CHAIN_RING, CHAIN_ZOOM };

// One chain pass: level i is drawn with eight taps into the corner at half
// size and copied into level i + 1.
static void chain_pass(TextureChain *chain, int square_first, float amount, const float *tint,
                       ChainKind kind) {
    static const float white[4] = {1, 1, 1, 1};
    if (!tint) tint = white;
    varnCaptureRegion(&chain->levels[0], rt_width, rt_height);
    varnPushState();
    for (int i = 0; i + 1 < chain->count; i++) {
        const Texture *source = &chain->levels[i];
        const Texture *destination = &chain->levels[i + 1];
        int w = rt_width >> (i + 1), h = rt_height >> (i + 1);

        varnOrtho(0);
        glViewport(0, 0, w, h);
        varnBindTexture(source, TEX_CLAMP);
        varnPlainLayerState();
        if (i == 0)
            glColor4f(tint[0] * tap_weight, tint[1] * tap_weight, tint[2] * tap_weight,
                      tint[3] * tap_weight);
        else
            glColor4f(tap_weight, tap_weight, tap_weight, tap_weight);

        for (int j = 0; j < CHAIN_TAPS; j++) {
            if (j == 0) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
            }
            if (kind == CHAIN_RING) {
                // A ring of `amount` destination texels (two source texels each).
                float angle = j * 2 * (float)VARN_PI / CHAIN_TAPS;
                float ds = sinf(angle) * amount / destination->width;
                float dt = cosf(angle) * amount / destination->height;
                varnFullscreenQuad(ds, dt, ds + 1, dt + 1);
            } else {
                // Tap j magnifies about the centre by j * strength / 8 + 1.
                float d = j == 0 ? 0.5f : 0.5f / (j * amount / CHAIN_TAPS + 1);
                varnFullscreenQuad(0.5f - d, 0.5f - d, 0.5f + d, 0.5f + d);
            }
        }
        varnCaptureRegion(destination, w, h);

        if (i == 0 && square_first) {
            // Multiply the blurred level by itself where it lies in the corner.
            varnBindTexture(destination, 0);
            glColor4f(1, 1, 1, 1);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            varnFullscreenQuad(0, 0, 1, 1);
            varnCaptureRegion(destination, w, h);
        }
    }
    varnPopState();
}

void varnBlurChain(TextureChain *chain, int square_first, float radius, const float *tint) {
    chain_pass(chain, square_first, radius, tint, CHAIN_RING);
}

void varnZoomChain(TextureChain *chain, int square_first, float strength, const float *tint) {
    chain_pass(chain, square_first, strength, tint, CHAIN_ZOOM);
}

int effects_fast_path = 1;

int varnChainCompositePasses(int count, int units) {
    if (units < 1) units = 1;
    return (count + units - 1) / units;
}

// Texture units the fixed-function combiner offers (at least the two the show
// requires), asked once.
static int combiner_units() {
    static int units = 0;
    if (!units) {
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &n);
        units = n < 2 ? 2 : n > CHAIN_COMPOSITE_UNITS_MAX ? CHAIN_COMPOSITE_UNITS_MAX : n;
    }
    return units;
}

// Levels first .. first + n - 1 on units 0 .. n - 1: unit 0 modulated by the
// primary colour as a plain bind does, every further unit added to the result
// of the one before (the combiner clamps each sum, as the additive blend of
// separate passes does).
static void bind_chain_group(const TextureChain *chain, int first, int n) {
    for (int u = 0; u < n; u++) {
        const Texture *level = &chain->levels[first + u];
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glDisable(GL_TEXTURE_1D);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, level->id);
        varnSetTexParams(TEX_CLAMP | level->flags);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour_white);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_white);
        if (u == 0) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        } else {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_ADD);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
        }
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(level->scale_s, level->scale_t, level->scale_r);
    }
    glMatrixMode(GL_MODELVIEW);
}

// The full-screen quad with texture coordinates 0..1 on units 0 .. n - 1.
static void chain_group_quad(int n) {
    static const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    for (const float *c : corner) {
        float s = c[0] > 0 ? 1.0f : 0.0f, t = c[1] > 0 ? 1.0f : 0.0f;
        for (int u = 0; u < n; u++) glMultiTexCoord2fARB(GL_TEXTURE0_ARB + u, s, t);
        glVertex3f(c[0], c[1], z);
    }
    glEnd();
}

// The composite with as many levels per pass as there are texture units: the
// first pass replaces the cleared frame (adding onto black is replacing), the
// rest are added. The texture matrices of units 1 and up are saved and put back.
static void draw_chain_grouped(const TextureChain *chain, int flags) {
    int units = combiner_units();
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_MODELVIEW);

    varnSetRenderFlags(flags | RF_NO_CULL | RF_NO_DEPTH | RF_ADD);
    glColor4f(1, 1, 1, 1);
    int used = 0;
    for (int first = 0; first < chain->count; first += units) {
        int n = chain->count - first < units ? chain->count - first : units;
        for (int u = n; u < used; u++) {
            glActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisable(GL_TEXTURE_2D);
        }
        bind_chain_group(chain, first, n);
        glActiveTextureARB(GL_TEXTURE0_ARB);
        if (first == 0)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        chain_group_quad(n);
        used = n;
    }

    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_MODELVIEW);
}

void varnDrawChain(const TextureChain *chain, float ignored, int flags) {
    (void)ignored;
    varnPushState();
    varnResetState(colour_black);
    varnOrtho(flags);
    if (effects_fast_path) {
        draw_chain_grouped(chain, flags);
    } else {
        for (int i = 0; i < chain->count; i++) {
            varnBindTexture(&chain->levels[i], TEX_CLAMP);
            varnSetRenderFlags(flags | RF_NO_CULL | RF_NO_DEPTH | RF_ADD);
            glColor4f(1, 1, 1, 1);
            varnFullscreenQuad(0, 0, 1, 1);
        }
    }
    varnPopState();
}

// The picture layer after its modelview: texture matrix from identity,
// scaled and rotated about the picture's centre, then shifted by (ds, dt).
static void draw_layer(float ds, float dt, float zoom, float sx, float sy,
                       float angle_deg, float level, int flags) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(ds, dt, 0);
    glTranslatef(0.5f, 0.5f, 0);
    glScalef(sx / zoom, sy / zoom, 1);
    glRotatef(angle_deg, 0, 0, 1);
    glTranslatef(-0.5f, -0.5f, 0);
    glMatrixMode(GL_MODELVIEW);

    if (flags & RF_ALPHA)
        glColor4f(1, 1, 1, level);
    else
        glColor4f(level, level, level, level);

    // t runs from 1 at the bottom to 0 at the top: the picture's first row on top.
    varnFullscreenQuad(0, 1, 1, 0);
}

// The state and modelview of a picture layer: the quad stretched to 4/3 of
// the viewport's height. Ends with varnPopState.
static void begin_picture_layer(const Texture *tex, int flags) {
    varnPushState();
    varnSetRenderFlags(flags);
    varnBindTexture(tex, flags);
    varnBegin2D(flags);
    glScalef(1, layer_stretch, 1);
}

void varnDrawPicture(const Texture *tex, float ds, float dt, float zoom, float sx, float sy,
                     float angle_deg, float level, int flags) {
    begin_picture_layer(tex, flags);
    draw_layer(ds, dt, zoom, sx, sy, angle_deg, level, flags);
    varnPopState();
}

void varnDrawPictureAt(const Texture *tex, float x, float y, float zoom, float sx, float sy,
                       float angle_deg, float level, int flags) {
    begin_picture_layer(tex, flags);
    glTranslatef(x, y, 0);
    draw_layer(0, 0, zoom, sx, sy, angle_deg, level, flags);
    varnPopState();
}

void varnWarpGrid(const Texture *tex, int cols, int rows, float time, warp_fn fn, float amplitude,
                  float extra, int flags) {
    int vertices = (cols + 1) * (rows + 1);
    void *mark = tempmalloc(0);
    Vec3 *position = (Vec3 *)tempmalloc(vertices * sizeof(Vec3));
    Vec3 *texcoord = (Vec3 *)tempmalloc(vertices * sizeof(Vec3));
    unsigned int *index = (unsigned int *)tempmalloc(cols * rows * 4 * sizeof(unsigned int));
    varnPushState();

    const Vec3 zero = {0, 0, 0};
    float z = clip_near + 0.001f;
    for (int j = 0; j <= rows; j++) {
        for (int i = 0; i <= cols; i++) {
            int v = j * (cols + 1) + i;
            varnVec3Set(&position[v], (float)i / cols, (float)j / rows, z);
            fn(&texcoord[v], time, &position[v], &zero, amplitude, extra);
        }
    }
    unsigned int *q = index;
    for (int j = 0; j < rows; j++) {
        for (int i = 0; i < cols; i++) {
            unsigned int v = j * (cols + 1) + i;
            *q++ = v;
            *q++ = v + 1;
            *q++ = v + cols + 2;
            *q++ = v + cols + 1;
        }
    }

    varnSetViewport(flags);
    varnLoadOrtho(0, 1, 0, 1, -1, 1);  // the grid's unit square fills the viewport

    varnSetRenderFlags(flags);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    varnBindTexture(tex, flags);
    varnTexGenOff();

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vec3), position);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, sizeof(Vec3), texcoord);
    glDrawElements(GL_QUADS, cols * rows * 4, GL_UNSIGNED_INT, index);

    varnPopState();
    poly_count += cols * rows * 2;
    vertex_count += cols * rows;
    tmpfree(mark);
}
