// The gamma-2 working space of the engine's picture filters (the mipmap
// builder and the depth-of-field blur).
//
// Bytes decode to floats in [0, 1] (colour squared: linear light with gamma
// 2; alpha as it is), the filters work on those, and the results encode back
// to bytes: colour floor(sqrt(v) * 255.9), alpha floor(v * 255.9), clamped
// to 0..255, with every value that is not above 0 (the sinc's side lobes
// leave small negatives next to dark edges) giving 0. The decode tables hold
// exactly the floats the plain per-byte expressions give.
#pragma once

#include <cmath>

// Decoded values of every byte: [0] colour, [1] alpha.
struct Gamma2Tables {
    float colour[256];
    float alpha[256];
};

// The mipmap builder's decoding.
const Gamma2Tables &varnGamma2Tables();
// The depth-of-field blur's decoding: colour above 0.85 is pushed up by
// 20 (v - 0.85)^2 before squaring, so highlights bloom into visible discs.
const Gamma2Tables &varnBokehTables();

// floor(x) for 0 <= x, clamped to 255: truncation equals floor there, and
// needs no library call.
inline unsigned char varnGamma2Byte(float x) { return x >= 255.0f ? 255 : static_cast<unsigned char>(static_cast<int>(x)); }

inline unsigned char varnGamma2EncodeColour(float v) {
    if (!(v > 0)) return 0;
    return varnGamma2Byte(sqrtf(v) * 255.9f);
}

inline unsigned char varnGamma2EncodeAlpha(float v) {
    if (!(v > 0)) return 0;
    return varnGamma2Byte(v * 255.9f);
}

inline unsigned char varnGamma2Encode(float v, int channel) {
    return channel == 3 ? varnGamma2EncodeAlpha(v) : varnGamma2EncodeColour(v);
}
