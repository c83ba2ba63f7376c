#include "soundtrack.h"

#include <cmath>

#include "arrangement.h"
#include "effects.h"
#include "mastering.h"
#include "mix.h"
#include "soundtrack_timing.h"

namespace {

// The end fades over the last pattern before 39.5, silent after it.
void fade_out_end(Bus &bus) {
    long from = pattern_sample(38.5), to = pattern_sample(39.5);
    long n = bus_frames(bus);
    for (long i = from; i < n; ++i) {
        float g = 0.0f;
        if (i < to) g = 0.5f + 0.5f * std::cos(float(M_PI) * float(i - from) / float(to - from));
        bus.left[i] *= g;
        bus.right[i] *= g;
    }
}

}  // namespace

void render_soundtrack(Soundtrack &out) {
    long frames = track_frames();
    Mix mix;
    mix_init(mix, frames);
    arrange_soundtrack(mix);

    // Returns join the music bus, so they pump with it and pass the intro filter.
    reverb_return(mix.reverb, mix.music, 1.0f);
    echo_return(mix.echo, mix.music, beat_sample(0.75), 0.45f, 0.55f);  // dotted eighth
    duck_under_kicks(mix.music, mix.kicks, 0.6f, 0.09f);

    // Intro: the beat opens up from a muffled thump over the four card patterns.
    lowpass_sweep(mix.drums, 0, pattern_sample(4.0), 220.0f, 18000.0f);
    lowpass_sweep(mix.music, 0, pattern_sample(4.0), 220.0f, 18000.0f);
    // Outro: the heartbeat closes down again, to the end so no tail reopens.
    lowpass_sweep(mix.drums, pattern_sample(36.5), frames, 18000.0f, 150.0f);

    for (long i = 0; i < frames; ++i) {
        mix.drums.left[i] += mix.music.left[i] + mix.fx.left[i];
        mix.drums.right[i] += mix.music.right[i] + mix.fx.right[i];
    }
    fade_out_end(mix.drums);

    Bus master;
    master.left.swap(mix.drums.left);
    master.right.swap(mix.drums.right);
    mix = Mix();  // free the other buses before mastering
    out.master_gain_db = master_to_target(master.left, master.right, out.samples);
    out.frames = frames;
}
