// Star fields: the 500 glowing particles that stream through the tunnels.
//
// A StarField is owned by one scene (the party-name scene and the
// tunnel-and-logo scene each keep their own) and built on that scene's first
// call, whatever its arguments: three varnRandom() draws per star, in star
// order, so its contents depend on where the shared random sequence stands at
// that moment. It is kept for the rest of the run. The stream positions are a
// pure function of t, recomputed in every frame that draws the particles, so
// seeking needs no state beyond the field itself.
#pragma once

enum { STAR_COUNT = 500 };

struct StarField {
    int calls;                     // calls of the owning scene so far; 0 = not built
    float stars[STAR_COUNT][3];    // x, y and start depth z0, fixed once built
    float stream[STAR_COUNT][3];   // this frame's positions
};

// Fills the field: for each star r1, r2, r3 = varnRandom() in that order,
// a = r1/32768 * 2pi, rad = r2/32768 * 5, z0 = r3/32768 * 64, and the star is
// (sin(a) rad, cos(a) rad, z0): a disc of radius 5, depths 0..64.
void star_field_build(StarField *field);

// Counts one call of the owning scene and builds the field on the first.
void star_field_use(StarField *field);

// Stream positions at scene time t: star i at (x, y, fmod(128t + z0, 64) - 32),
// streaming from z = -32 towards the viewer and wrapping at 32 (128 units per
// pattern).
void star_field_stream(StarField *field, float t);
