// Star fields: construction on first use and the per-frame stream.
#include "show/scenes/star_field.h"

#include <cmath>

#include "core/random.h"
#include "core/vecmath.h"

void star_field_build(StarField *field) {
    for (int i = 0; i < STAR_COUNT; i++) {
        // Separate statements fix the order of the three draws, which C++ leaves open inside one
        // expression.
        int r1 = varnRandom();
        int r2 = varnRandom();
        int r3 = varnRandom();
        float a = r1 / 32768.0f * 2 * VARN_PI_F;
        float rad = r2 / 32768.0f * 5;
        float *star = field->stars[i];
        star[0] = std::sin(a) * rad;
        star[1] = std::cos(a) * rad;
        star[2] = r3 / 32768.0f * 64;
    }
}

void star_field_use(StarField *field) {
    // In capture mode timeline_time has already built the field, so the scene's own call draws no
    // random numbers.
    if (field->calls == 0) star_field_build(field);
    field->calls++;
}

void star_field_stream(StarField *field, float t) {
    for (int i = 0; i < STAR_COUNT; i++) {
        const float *star = field->stars[i];
        float *p = field->stream[i];
        p[0] = star[0];
        p[1] = star[1];
        // With t = 0.25 and z0 = 40, 72 wraps to 8, giving -24. A negative sum would land below
        // -32, as fmod keeps the sign.
        p[2] = std::fmod(128 * t + star[2], 64.0f) - 32;
    }
}
