// The whole soundtrack rendered into memory: arrangement, bus effects,
// mixdown and mastering. This is what the encoder writes to
// data/soundtrack.ogg and what the tests measure.
//
// Invariants: `samples` holds exactly track_frames() stereo frames,
// interleaved left/right, every sample within +-LIMITER_CEILING, and two
// calls give bit-identical buffers.
#pragma once

#include <vector>

struct Soundtrack {
    std::vector<float> samples;  // interleaved stereo, 44,100 Hz
    long frames = 0;
    double master_gain_db = 0.0;
};

void render_soundtrack(Soundtrack &out);
