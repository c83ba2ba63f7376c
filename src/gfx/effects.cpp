// Screen effects: ring and zoom blur chains, the chain composite, picture
// layers and the warped grid.
#include "gfx/effects.h"

#include <cmath>
#include <cstdio>

#include "platform/gl_api.h"
#include "platform/display.h"
#include "core/arena.h"
#include "gfx/binding.h"
#include "gfx/fragment_program.h"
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

int effects_fast_path = 1;

// The texture coordinates of tap j at the lower left (s0, t0) and the upper
// right (s1, t1) of the destination viewport, before the source's texture
// matrix: the very values the tap's pass gives its quad.
struct ChainTap {
    float s0, t0, s1, t1;
};

static ChainTap chain_tap(ChainKind kind, int j, float amount, const Texture *destination) {
    if (kind == CHAIN_RING) {
        // A ring of `amount` destination texels (two source texels each).
        float angle = j * 2 * (float)VARN_PI / CHAIN_TAPS;
        float ds = sinf(angle) * amount / destination->width;
        float dt = cosf(angle) * amount / destination->height;
        return {ds, dt, ds + 1, dt + 1};
    }
    // Tap j magnifies about the centre by j * strength / 8 + 1.
    float d = j == 0 ? 0.5f : 0.5f / (j * amount / CHAIN_TAPS + 1);
    return {0.5f - d, 0.5f - d, 0.5f + d, 0.5f + d};
}

// The program of one chain step: tap j samples texture 0 at texture
// coordinates j, coloured by local[0] and written to eight bits as a pass's
// fragment is; the taps are summed and clamped as the additive passes sum
// them; with `square`, the sum is multiplied by itself as the multiplying
// pass over it does.
static const char *chain_step_program(int square) {
    static ProgramText text[2];
    ProgramText *p = &text[square];
    if (p->length) return p->text;
    varnProgramBegin(p);
    varnProgramLine(p, "!!ARBfp1.0\nTEMP s, r, u, c;\n");
    for (int j = 0; j < CHAIN_TAPS; j++) {
        varnProgramLine(p, "TEX s, fragment.texcoord[%d], texture[0], 2D;\nMUL_SAT s, s, program.local[0];\n", j);
        varnProgramToEightBits(p, "s", "r", "u");
        varnProgramLine(p, j == 0 ? "MOV c, s;\n" : "ADD c, c, s;\nMIN c, c, 255.0;\n");
    }
    if (square) varnProgramMul8(p, "c.xyz", "c", "c", "r", "u");
    varnProgramLine(p, "MUL result.color, c, 0.0039215686274509803;\nEND\n");
    return p->text;
}

// One chain step as one fragment-program pass over the corner the viewport
// holds, the source bound on unit 0 with its texture matrix; tap j's
// coordinates go in on unit j as its pass gives them, under the same texture
// matrix (units 1..7 have theirs saved and put back, their coordinate
// generation off under the caller's varnPushState). A null tint is the
// plain eighth. 0 when there is no program or there are too few coordinate
// sets (the caller draws the passes).
static int chain_step_folded(const Texture *source, const Texture *destination, int square, float amount,
                             const float *tint, ChainKind kind) {
    GLint sets = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS_ARB, &sets);
    if (sets < CHAIN_TAPS) return 0;
    GLuint program = varnFragmentProgram(chain_step_program(square));
    if (!program) return 0;
    varnUseFragmentProgram(program);
    glDisable(GL_BLEND);
    float colour[4];
    for (int c = 0; c < 4; c++) colour[c] = varnClamp01((tint ? tint[c] : 1) * tap_weight);
    varnFragmentProgramLocal(0, colour[0], colour[1], colour[2], colour[3]);
    for (int u = 1; u < CHAIN_TAPS; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glScalef(source->scale_s, source->scale_t, source->scale_r);
        varnTexGenOff();  // a scene may have left a sphere map on unit 1
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_MODELVIEW);
    ChainTap taps[CHAIN_TAPS];
    for (int j = 0; j < CHAIN_TAPS; j++) taps[j] = chain_tap(kind, j, amount, destination);
    // The corners in the order of varnFullscreenQuad.
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; corner++) {
        int right = corner == 1 || corner == 2, top = corner >= 2;
        for (int j = 0; j < CHAIN_TAPS; j++)
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB + j, right ? taps[j].s1 : taps[j].s0, top ? taps[j].t1 : taps[j].t0);
        glVertex3f(right ? 1.0f : -1.0f, top ? 1.0f : -1.0f, z);
    }
    glEnd();
    for (int u = CHAIN_TAPS - 1; u >= 1; u--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    return 1;
}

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
        if (effects_fast_path &&
            chain_step_folded(source, destination, i == 0 && square_first, amount, i == 0 ? tint : nullptr, kind)) {
            varnCaptureRegion(destination, w, h);
            continue;
        }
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
    for (int pass = 0; pass < varnChainCompositePasses(chain->count, units); pass++) {
        int first = pass * units;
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

// --- the composite with the layers over it, folded -----------------------------

void varnPictureLayer(ScreenLayer *layer, const Texture *tex, float ds, float dt, float zoom, float sx,
                      float sy, float angle_deg, float level, int flags) {
    layer->tex = tex;
    layer->flags = flags;
    for (int c = 0; c < 4; c++) layer->colour[c] = c < 3 && (flags & RF_ALPHA) ? 1 : varnClamp01(level);
    // Across the viewport the quad's texture coordinates, before the texture
    // matrix, run u = x and v = (1 - Y) / 2 with Y = (2y - 1) / stretch:
    // v = v0 + vy y.
    double v0 = 0.5 + 0.5 / layer_stretch, vy = -1.0 / layer_stretch;
    // The texture matrix: shift, about the centre scale (sx, sy) / zoom and turn.
    double a = angle_deg * VARN_PI / 180, c = cos(a), s = sin(a);
    double kx = sx / zoom, ky = sy / zoom;
    // M (u, v) = (ds, dt) + (0.5, 0.5) + K R ((u, v) - (0.5, 0.5))
    double m00 = kx * c, m01 = -kx * s, m10 = ky * s, m11 = ky * c;
    double cs = ds + 0.5 - m00 * 0.5 - m01 * 0.5, ct = dt + 0.5 - m10 * 0.5 - m11 * 0.5;
    layer->s[0] = (float)(cs + m01 * v0);
    layer->s[1] = (float)m00;
    layer->s[2] = (float)(m01 * vy);
    layer->t[0] = (float)(ct + m11 * v0);
    layer->t[1] = (float)m10;
    layer->t[2] = (float)(m11 * vy);
}

// How a layer meets the picture under it: the first blend choice of its flags.
enum LayerBlend { LAYER_REPLACE, LAYER_ADD, LAYER_INV_MULTIPLY, LAYER_MULTIPLY, LAYER_OVER, LAYER_SCREEN };

static LayerBlend layer_blend(int flags) {
    if (flags & RF_ADD) return LAYER_ADD;
    if (flags & RF_INV_MULTIPLY) return LAYER_INV_MULTIPLY;
    if (flags & RF_MULTIPLY) return LAYER_MULTIPLY;
    if (flags & RF_ALPHA) return LAYER_OVER;
    if (flags & RF_SCREEN) return LAYER_SCREEN;
    return LAYER_REPLACE;
}

// Program lines that lay the fragment s over the picture c, both eight-bit
// whole numbers, as the blend function of `blend` does in the framebuffer
// (r, u, v scratch).
static void write_blend(ProgramText *p, LayerBlend blend) {
    switch (blend) {
    case LAYER_REPLACE: varnProgramLine(p, "MOV c, s;\n"); break;
    case LAYER_ADD: varnProgramLine(p, "ADD c, c, s;\nMIN c, c, 255.0;\n"); break;
    case LAYER_INV_MULTIPLY:  // ZERO, ONE_MINUS_SRC_COLOR
        varnProgramLine(p, "SUB r, 255.0, s;\n");
        varnProgramMul8(p, "c", "c", "r", "u", "v");
        break;
    case LAYER_MULTIPLY: varnProgramMul8(p, "c", "c", "s", "u", "v"); break;  // ZERO, SRC_COLOR
    case LAYER_OVER:                                                          // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
        varnProgramLine(p, "SUB r, 255.0, s.w;\n");
        varnProgramMul8(p, "c", "c", "r", "u", "v");
        varnProgramMul8(p, "r", "s", "s.w", "u", "v");
        varnProgramLine(p, "ADD c, c, r;\nMIN c, c, 255.0;\n");
        break;
    case LAYER_SCREEN:  // ONE, ONE_MINUS_SRC_COLOR
        varnProgramLine(p, "SUB r, 255.0, s;\n");
        varnProgramMul8(p, "c", "c", "r", "u", "v");
        varnProgramLine(p, "ADD c, c, s;\nMIN c, c, 255.0;\n");
        break;
    }
}

// The program of a composite of `levels` chain levels (textures 0 ..
// levels - 1, all at texture coordinates 0) with the layers of `blends` over
// it (the following textures, layer i at texture coordinates 1 + i, colour in
// local[i]). The picture is kept in eight-bit whole numbers: the levels are
// eight-bit texels and add up exactly, each layer's fragment is written to
// eight bits and blended as the framebuffer blends it.
static const char *fold_program(int levels, const LayerBlend *blends, int layers) {
    static ProgramText text;
    ProgramText *p = &text;
    varnProgramBegin(p);
    varnProgramLine(p, "!!ARBfp1.0\nTEMP s, r, u, v, c;\n");
    for (int k = 0; k < levels; k++)
        varnProgramLine(p, "TEX %s, fragment.texcoord[0], texture[%d], 2D;\n%s", k ? "s" : "c", k,
                        k ? "ADD c, c, s;\n" : "");
    // The levels' sum, clamped as the additive passes clamp it, in whole numbers.
    varnProgramLine(p, "MAD c, c, 255.0, 0.5;\nFLR c, c;\nMIN c, c, 255.0;\n");
    for (int i = 0; i < layers; i++) {
        varnProgramLine(p, "TEX s, fragment.texcoord[%d], texture[%d], 2D;\n", 1 + i, levels + i);
        varnProgramLine(p, "MUL_SAT s, s, program.local[%d];\n", i);
        varnProgramToEightBits(p, "s", "r", "u");
        write_blend(p, blends[i]);
    }
    varnProgramLine(p, "MUL result.color, c, 0.0039215686274509803;\nEND\n");
    return p->text;
}

// Binds tex on texture unit `unit` with the parameters a pass would give it.
// The parameters are set through unit 0 (coordinate generation, which they
// also set, exists on the coordinate units only); unit 0 is bound last.
static void bind_on_unit(int unit, const Texture *tex, int flags) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    varnSetTexParams(flags | tex->flags);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour_white);
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, tex->id);
}

int varnDrawChainFolded(const TextureChain *chain, int flags, const ScreenLayer *layers, int count) {
    if (!effects_fast_path || count > CHAIN_FOLD_LAYERS_MAX) return 0;
    LayerBlend blends[CHAIN_FOLD_LAYERS_MAX];
    for (int i = 0; i < count; i++) {
        // The viewport is the chain's; mipmapped layers stay passes (their level
        // of detail is the rasteriser's).
        if ((layers[i].flags & RF_RT_VIEWPORT) != (flags & RF_RT_VIEWPORT)) return 0;
        if (!((layers[i].flags | layers[i].tex->flags) & TEX_NO_MIPMAP)) return 0;
        blends[i] = layer_blend(layers[i].flags);
    }
    // The levels share one set of texture coordinates.
    const Texture *first = &chain->levels[0];
    for (int k = 1; k < chain->count; k++)
        if (chain->levels[k].scale_s != first->scale_s || chain->levels[k].scale_t != first->scale_t) return 0;
    GLuint program = varnFragmentProgram(fold_program(chain->count, blends, count));
    if (!program) return 0;

    varnPushState();
    varnResetState(colour_black);
    varnOrtho(flags);
    varnSetRenderFlags(flags | RF_NO_CULL | RF_NO_DEPTH);
    varnUseFragmentProgram(program);
    for (int i = 0; i < count; i++) {
        bind_on_unit(chain->count + i, layers[i].tex, layers[i].flags);
        varnFragmentProgramLocal(i, layers[i].colour[0], layers[i].colour[1], layers[i].colour[2],
                                 layers[i].colour[3]);
    }
    for (int k = chain->count - 1; k >= 0; k--) bind_on_unit(k, &chain->levels[k], TEX_CLAMP);
    // Texture coordinates go in as they are: identity texture matrices and no
    // coordinate generation on the coordinate sets' units (unit 0's matrix and
    // every unit's generation are saved by varnPushState).
    for (int u = 0; u <= count; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        if (u) glPushMatrix();
        glLoadIdentity();
        varnTexGenOff();  // a scene may have left a sphere map on unit 1
    }
    glMatrixMode(GL_MODELVIEW);
    static const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float z = clip_near + 0.001f;
    glBegin(GL_QUADS);
    for (const float *xy : corner) {
        float x = xy[0], y = xy[1];
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, x * first->scale_s, y * first->scale_t);
        for (int i = 0; i < count; i++) {
            const ScreenLayer &l = layers[i];
            glMultiTexCoord2fARB(GL_TEXTURE1_ARB + i, l.s[0] + l.s[1] * x + l.s[2] * y,
                                 l.t[0] + l.t[1] * x + l.t[2] * y);
        }
        glVertex3f(2 * x - 1, 2 * y - 1, z);
    }
    glEnd();
    for (int u = count; u >= 1; u--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
    }
    glMatrixMode(GL_MODELVIEW);
    // The attribute stack keeps the bindings of the fixed-function units only.
    for (int k = chain->count + count - 1; k >= CHAIN_COMPOSITE_UNITS_MAX; k--) {
        glActiveTextureARB(GL_TEXTURE0_ARB + k);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    varnPopState();
    return 1;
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

void varnDrawFrameOver(const Texture *tex, float alpha, int flags) {
    varnPushState();
    varnBegin2D(flags);
    varnBindTexture(tex, flags | TEX_CLAMP);
    varnSetRenderFlags(flags | RF_ALPHA | RF_NO_CULL | RF_NO_DEPTH);
    glColor4f(1, 1, 1, alpha);
    varnFullscreenQuad(0, 0, 1, 1);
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
    varnCountWarpGrid(cols, rows);
    tmpfree(mark);
}

void varnCountWarpGrid(int cols, int rows) {
    poly_count += cols * rows * 2;
    vertex_count += cols * rows;
}
