// Particle billboards: camera-facing textured squares drawn from positions.
//
// `varnDrawParticles` gives every particle a view-depth key (1.0 at the
// distance of the look-at target, 0 at the eye, negative behind it),
// optionally sorts the keys (varnRadixsort), walks them from the last record
// to the first (back to front when sorted, reverse input order otherwise),
// drops keys <= 0 unless PS_KEEP_BEHIND, and draws the rest in batches of
// PS_BATCH quads, one glDrawElements each. With PS_DEPTH_BLUR the texture is
// a blur atlas (see blur_atlas_rects): each particle cross-fades between two
// neighbouring blur levels chosen by its distance from the focal plane.
//
// Invariants: at most PS_MAX_PARTICLES particles per call (fatal "dumbass",
// checked before any key is written); per-call memory comes from the
// temporary arena and is released before returning; the only heap memory is
// the identity index array, which grows to the largest batch and never
// shrinks. The modelview matrix must hold the caller's camera. GL state is
// restored (varnPushState / varnPopState) except the frame counters, which
// grow by 2 polygons and 4 vertices per particle of every batch.
//
// Visible effects besides the picture: the profiling timers print on stderr,
// per call with PS_SORT one line "varnRadixsort in <s>s", and per batch two
// lines, "wtf in <s>s" (building the quad arrays) and "glDrawElements in
// <s>s" (the draw), so a frame of particles writes a few lines per call.
//
// The key computation, the walk, the depth-blur shading and the quad arrays
// are plain functions below; only varnDrawParticleBatch talks to GL. The
// names the particle code shares with the rest of the engine carry `varn`;
// the point-cloud light precalculation (occlusion.h) carries `ps_`.
#pragma once

#include "core/flags.h"
#include "core/vecmath.h"
#include "geom/radixsort.h"

struct Texture;

enum {
    PS_DEPTH_BLUR = 2,     // cross-fade two blur levels of a blur-atlas texture
    PS_SORT = 8,           // sort by view depth before drawing
    PS_KEEP_BEHIND = 0x20, // also draw particles with a key <= 0
};
static_assert(varnFlagsDisjoint({PS_DEPTH_BLUR, PS_SORT, PS_KEEP_BEHIND}), "two particle flags share a bit");

enum {
    PS_BATCH = 1024,         // particles per glDrawElements
    PS_BLUR_LEVELS = 10,     // cells of the blur atlas
};

// Particles under this size leave no quad.
static const float PS_MIN_SIZE = 0.0001f;

// Everything one call draws with, shared by its batches.
struct ParticleCall {
    const float *positions;   // x y z per particle
    const float *sizes;       // per particle, or null
    const float *brightness;  // per particle, or null
    const Texture *texture;
    float focus;
    float size_scale;
    float brightness_scale;
    int flags;         // PS_*
    int render_flags;  // RF_* (and TEX_* for the bind)
    Vec3 right, up;    // billboard axes in world space
};

// The quad arrays of one batch, packed: only particles that leave a quad
// take entries. Sizes are per quad: 4 corners of 3 floats, 4 pairs of
// texture coordinates per unit, 4 colours of 4 floats.
struct ParticleQuads {
    float *corners;
    float *texcoords0;
    float *texcoords1;
    float *colours;
    int count;
};

// How one depth-blurred particle is drawn: atlas cell `level` on unit 0 with
// weight `weight`, entry level + 1 on unit 1, and the colour (grey, grey,
// grey, alpha) that the cross-fade combiner turns into that mix.
struct ParticleShade {
    int level;
    float weight;
    float grey;
    float alpha;
};

void varnDrawParticles(const float *positions, const float *sizes, const float *brightness,
                       int count, const Vec3 *eye, const Vec3 *target, const Texture *texture,
                       float focus, float size_scale, float brightness_scale, int flags,
                       int render_flags);

// Draws n <= PS_BATCH particles given by their numbers and keys.
void varnDrawParticleBatch(const ParticleCall *call, const int *indices, const float *keys, int n);
// What a batch of n particles adds to the counters (two polygons and four
// vertices each, drawn or too small to draw), added without drawing.
void varnCountParticles(int n);

// (target - eye) / |target - eye|^2: its dot product with (p - eye) is 1.0
// at the target's distance.
Vec3 varnParticleViewVector(const Vec3 *eye, const Vec3 *target);
// Writes { key, i } for every particle into sort_keys.
void varnParticleKeys(const float *positions, int count, const Vec3 *eye, const Vec3 *target);
// Walks sort_keys[count - 1 .. 0], keeping keys > 0 (all with PS_KEEP_BEHIND),
// and writes the kept particle numbers and keys in walk order. Returns how many.
int varnParticleWalk(int count, int flags, int *indices, float *keys);
// Normalised right and up axes from a column-major modelview matrix.
void varnBillboardAxes(const float modelview[16], Vec3 *right, Vec3 *up);
// e = |1 - key| / focus (key * |1/key - 1| / focus) clamped to 0..9, level
// floor(e), weight 1 - (e - level) of that level; alpha 1 - v(1 - weight) and
// grey weight * v / alpha for brightness v.
ParticleShade varnDepthBlurShade(float key, float focus, float brightness);
// Atlas texture coordinates of entry 0..10: the ten blur cells, then an
// all-zero entry that level 9 fades towards.
const float *varnParticleAtlasEntry(int entry);
// Fills the quad arrays (allocated for n quads) for n particles; returns the
// number of quads written.
int varnBuildParticleQuads(const ParticleCall *call, const int *indices, const float *keys, int n,
                           ParticleQuads *quads);

// The identity index array (entry i holds i) used by every batch's draw, and
// its length. Grown when a batch needs more; never shrinks.
extern int *particle_identity;
extern int particle_identity_length;
