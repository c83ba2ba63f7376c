// Particle billboards: keys, sort, walk, batches and the depth-blur cross-fade.
#include "geom/particles.h"

#include <cmath>
#include <cstdlib>

#include "core/fatal.h"
#include "platform/gl_api.h"
#include "core/arena.h"
#include "core/timer.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"

// Turns particle positions into camera-facing squares and draws them from client-side vertex
// arrays. varnDrawParticles takes the billboard axes from the current modelview matrix, fills the
// shared sort_keys, sorts them if asked, and lets varnParticleWalk copy the resulting order into
// arena arrays. Slices of those go to varnDrawParticleBatch, which builds the quads and issues one
// draw. Keys, sort and walk must run in that order because they all work on the same sort_keys.
// The identity index array outlives the calls and is reused by later batches.
int *particle_identity = nullptr;
int particle_identity_length = 0;

// Corner offsets of the billboard square: the angle -pi/4 puts the corners
// on the screen diagonals at distance size from the centre.
static const float corner_sin = static_cast<float>(sin(-VARN_PI / 4));
// At size 1 the offsets are about -0.707 and 0.707, so a square's side is about 1.414 times its
// size.
static const float corner_cos = static_cast<float>(cos(-VARN_PI / 4));

static const float plain_texcoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
static const float zero_atlas_entry[8] = {0, 0, 0, 0, 0, 0, 0, 0};

// One division by the length would normalise the vector; the second makes the target's distance
// the unit. With the eye at the origin and the target at (0, 0, 10), a point at z = 5 gets key
// 0.5. Eye and target must differ, or the length is zero.
Vec3 varnParticleViewVector(const Vec3 *eye, const Vec3 *target) {
    Vec3 v = {target->x - eye->x, target->y - eye->y, target->z - eye->z};
    float len2 = varnVec3Dot(&v, &v);
    v.x /= len2;
    v.y /= len2;
    v.z /= len2;
    return v;
}

void varnParticleKeys(const float *positions, int count, const Vec3 *eye, const Vec3 *target) {
    Vec3 v = varnParticleViewVector(eye, target);
    for (int i = 0; i < count; i++) {
        const float *p = positions + i * 3;
        sort_keys[i].key = v.x * (p[0] - eye->x) + v.y * (p[1] - eye->y) + v.z * (p[2] - eye->z);
        sort_keys[i].index = i;
    }
}

int varnParticleWalk(int count, int flags, int *indices, float *keys) {
    int kept = 0;
    int keep_all = flags & PS_KEEP_BEHIND;
    for (int r = count - 1; r >= 0; r--) {
        // Written as a negated test so that a NaN key is dropped too, which key <= 0 would let
        // through.
        if (!keep_all && !(sort_keys[r].key > 0)) continue;
        indices[kept] = sort_keys[r].index;
        keys[kept] = sort_keys[r].key;
        kept++;
    }
    return kept;
}

// In column-major order these elements are the first two rows of the rotation part, which are the
// eye's x and y axes in world space. Normalising removes any scale, so particle sizes do not
// depend on it.
void varnBillboardAxes(const float m[16], Vec3 *right, Vec3 *up) {
    varnVec3Set(right, m[0], m[4], m[8]);
    varnVec3Set(up, m[1], m[5], m[9]);
    varnVec3Normalize(right);
    varnVec3Normalize(up);
}

ParticleShade varnDepthBlurShade(float key, float focus, float brightness) {
    float e = key * fabsf(1.0f / key - 1.0f) / focus;
    // A key of exactly 0 (kept with PS_KEEP_BEHIND) gives 0 * inf: no number,
    // taken as 0 like every other clamp of the engine.
    if (!(e > 0)) e = 0;
    // The cap gives level 9 with weight 1, so level + 1 is at most 10, the entry past the last
    // blur cell.
    if (e > PS_BLUR_LEVELS - 1) e = PS_BLUR_LEVELS - 1;
    ParticleShade s;
    s.level = static_cast<int>(floorf(e));
    s.weight = 1.0f - (e - s.level);
    s.alpha = 1.0f - brightness * (1.0f - s.weight);
    // Dividing by alpha makes grey * alpha equal weight * brightness, while 1 - alpha equals (1 -
    // weight) * brightness. Key 1.625 with focus 0.25 gives e = 2.5, so level 2 and weight 0.5;
    // brightness 0.8 then gives alpha 0.6 and grey about 0.667. The weight stays above 0, so for
    // brightness 0..1 alpha does too.
    s.grey = s.weight * brightness / s.alpha;
    return s;
}

const float *varnParticleAtlasEntry(int entry) {
    return entry < PS_BLUR_LEVELS ? blur_atlas_rects[entry] : zero_atlas_entry;
}

static void copy8(float *to, const float *from) {
    for (int k = 0; k < 8; k++) to[k] = from[k];
}

int varnBuildParticleQuads(const ParticleCall *call, const int *indices, const float *keys, int n,
                           ParticleQuads *quads) {
    const Vec3 &r = call->right;
    const Vec3 &u = call->up;
    int q = 0;
    for (int k = 0; k < n; k++) {
        // The particle's number i selects its input data, while keys follow the walk order and are
        // read with k.
        int i = indices[k];
        float size = call->sizes ? call->size_scale * call->sizes[i] : call->size_scale;
        float bright = call->brightness ? call->brightness_scale * call->brightness[i]
                                        : call->brightness_scale;
        // Skipping leaves q unchanged, so the next particle takes this slot and the arrays stay
        // without gaps.
        if (size < PS_MIN_SIZE) continue;

        const float *p = call->positions + i * 3;
        float sn = size * corner_sin, cs = size * corner_cos;
        // top-left, top-right, bottom-right, bottom-left
        const float a[4][2] = {{sn, cs}, {cs, -sn}, {-sn, -cs}, {-cs, sn}};
        float *c = quads->corners + q * 12;
        for (int v = 0; v < 4; v++) {
            c[v * 3 + 0] = p[0] + a[v][0] * r.x + a[v][1] * u.x;
            c[v * 3 + 1] = p[1] + a[v][0] * r.y + a[v][1] * u.y;
            c[v * 3 + 2] = p[2] + a[v][0] * r.z + a[v][1] * u.z;
        }

        float colour[4];
        if (call->flags & PS_DEPTH_BLUR) {
            ParticleShade s = varnDepthBlurShade(keys[k], call->focus, bright);
            colour[0] = colour[1] = colour[2] = s.grey;
            colour[3] = s.alpha;
            copy8(quads->texcoords0 + q * 8, varnParticleAtlasEntry(s.level));
            copy8(quads->texcoords1 + q * 8, varnParticleAtlasEntry(s.level + 1));
        } else {
            colour[0] = colour[1] = colour[2] = bright;
            colour[3] = 1.0f;
            // texcoords1 stays unwritten here; the draw reads it only with PS_DEPTH_BLUR.
            copy8(quads->texcoords0 + q * 8, plain_texcoords);
        }
        float *col = quads->colours + q * 16;
        for (int v = 0; v < 4; v++)
            for (int ch = 0; ch < 4; ch++) col[v * 4 + ch] = colour[ch];
        q++;
    }
    quads->count = q;
    return q;
}

static void grow_identity(int needed) {
    if (needed <= particle_identity_length) return;
    // Nothing is copied over because the loop below refills every entry. On the first call the
    // pointer is null, which free accepts.
    free(particle_identity);
    particle_identity = static_cast<int *>(malloc(sizeof(int) * needed));
    for (int i = 0; i < needed; i++) particle_identity[i] = i;
    particle_identity_length = needed;
}

void varnDrawParticleBatch(const ParticleCall *call, const int *indices, const float *keys, int n) {
    void *mark = tempmalloc(0);
    ParticleQuads quads;
    quads.corners = static_cast<float *>(tempmalloc(sizeof(float) * 12 * n));
    quads.texcoords0 = static_cast<float *>(tempmalloc(sizeof(float) * 8 * n));
    quads.texcoords1 = static_cast<float *>(tempmalloc(sizeof(float) * 8 * n));
    quads.colours = static_cast<float *>(tempmalloc(sizeof(float) * 16 * n));

    TimerNode *build_timer = varnTimerStart("wtf");
    varnBuildParticleQuads(call, indices, keys, n, &quads);
    varnTimerStop(build_timer);

    grow_identity(4 * n);

    int blur = call->flags & PS_DEPTH_BLUR;
    varnPushState();
    // The corners run clockwise on screen, which GL counts as back-facing by default, hence the
    // no-cull flag.
    varnSetRenderFlags(call->render_flags | RF_NO_CULL);
    glDisable(GL_LIGHTING);
    if (blur)
        varnBindCrossfade(call->texture, call->render_flags);
    else
        varnBindTexture(call->texture, call->render_flags);

    // The saved client state brings back the caller's array pointers at the pop, so none is left
    // pointing into arena memory after tmpfree.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quads.corners);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, quads.colours);
    // Unit 1 is set up first so that unit 0 is the active one afterwards, with or without blur.
    if (blur) {
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, quads.texcoords1);
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, quads.texcoords0);

    TimerNode *draw_timer = varnTimerStart("glDrawElements");
    glDrawElements(GL_QUADS, 4 * quads.count, GL_UNSIGNED_INT, particle_identity);
    varnTimerStop(draw_timer);

    if (blur) {
        glClientActiveTextureARB(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glPopClientAttrib();
    varnPopState();

    varnCountParticles(n);
    tmpfree(mark);
}

void varnCountParticles(int n) {
    poly_count += 2 * n;
    vertex_count += 4 * n;
}

void varnDrawParticles(const float *positions, const float *sizes, const float *brightness,
                       int count, const Vec3 *eye, const Vec3 *target, const Texture *texture,
                       float focus, float size_scale, float brightness_scale, int flags,
                       int render_flags) {
    if (count > PS_MAX_PARTICLES) varnFatal("dumbass");
    if (count <= 0) return;
    void *mark = tempmalloc(0);

    ParticleCall call;
    call.positions = positions;
    call.sizes = sizes;
    call.brightness = brightness;
    call.texture = texture;
    call.focus = focus;
    call.size_scale = size_scale;
    call.brightness_scale = brightness_scale;
    call.flags = flags;
    call.render_flags = render_flags;
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    varnBillboardAxes(modelview, &call.right, &call.up);

    varnParticleKeys(positions, count, eye, target);
    if (flags & PS_SORT) {
        TimerNode *timer = varnTimerStart("varnRadixsort");
        varnRadixsort(count);
        varnTimerStop(timer);
    }

    int *indices = static_cast<int *>(tempmalloc(sizeof(int) * count));
    float *keys = static_cast<float *>(tempmalloc(sizeof(float) * count));
    int kept = varnParticleWalk(count, flags, indices, keys);
    for (int start = 0; start < kept; start += PS_BATCH) {
        // The last batch takes the remainder: 2500 kept particles are drawn as 1024, 1024 and 452.
        int n = kept - start < PS_BATCH ? kept - start : PS_BATCH;
        varnDrawParticleBatch(&call, indices + start, keys + start, n);
    }
    // Each batch releases only down to its own later mark, so indices and keys last until here.
    tmpfree(mark);
}
