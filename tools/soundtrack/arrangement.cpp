#include "arrangement.h"

#include <algorithm>

#include "instruments.h"
#include "soundtrack_timing.h"

namespace {

// Section starts in beats (16 per pattern).
constexpr int INTRO = 0, DROP = 64, GROOVE = 96, BREAK = 160, BREAKDOWN = 168, LEAD_GROOVE = 232,
              BUILD_UP = 328, PEAK = 360, FINALE = 456, OUTRO = 584;

struct Chord {
    float root;     // bass note
    float stab[4];  // stab and arpeggio voicing
    float pad[4];
};

// A minor, i - VI - III - VII, one chord a bar, counted from each section's
// start so every section opens on A minor.
constexpr Chord PROGRESSION[4] = {
    {33, {69, 72, 76, 81}, {57, 64, 69, 72}},  // Am
    {29, {65, 69, 72, 77}, {53, 60, 65, 69}},  // F
    {36, {67, 72, 76, 79}, {55, 60, 64, 67}},  // C
    {31, {67, 71, 74, 79}, {55, 62, 67, 71}},  // G
};

// The hook, four bars of sixteenths in a 3-3-2 rhythm over the progression.
struct MelodyNote {
    int step;  // sixteenth within the four bars
    float note;
    int length;  // sixteenths
};

constexpr MelodyNote HOOK[] = {
    {0, 69, 3},  {3, 72, 3},  {6, 76, 2},  {8, 74, 3},  {11, 72, 3}, {14, 71, 2},  // Am
    {16, 72, 3}, {19, 69, 3}, {22, 65, 2}, {24, 69, 3}, {27, 72, 3}, {30, 74, 2},  // F
    {32, 76, 3}, {35, 74, 3}, {38, 72, 2}, {40, 67, 3}, {43, 72, 3}, {46, 76, 2},  // C
    {48, 74, 6}, {54, 71, 2}, {56, 67, 3}, {59, 71, 3}, {62, 74, 2},               // G
};

// Arpeggio over a bar: index into the stab voicing, +4 = an octave up.
constexpr int ARP_ORDER[16] = {0, 2, 1, 3, 2, 4, 3, 1, 0, 2, 1, 3, 5, 3, 2, 1};

// The kick under the pulse cloud is louder than the groove kick: the cloud
// follows the summed spectrum below 690 Hz, which has to swing well past 2
// on every hit and back near 0 between hits.
constexpr float PULSE_GAIN = 1.3f;

// Rolling bass over a bar of sixteenths, semitones over the chord's root;
// the sixteenths on the beat are left to the kick.
constexpr float BASS_LINE[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 12, 7};

// Trance gate over a bar of sixteenths.
constexpr bool GATE[16] = {1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1};

long at(double beat) { return beat_sample(beat); }

// A duration in frames.
long beats(double n) { return std::lround(n * SAMPLES_PER_BEAT); }

// Level of the melodic voices (stabs, pads, leads, arpeggios, bells) over
// the drums and bass; keeps the mids of the mix within reach of the low end.
constexpr float MUSIC_LEVEL = 2.0f;

Out drums_out(Mix &mix, float reverb) { return {1.0f, &mix.drums, &mix.reverb, &mix.echo, reverb, 0.0f}; }
Out music_out(Mix &mix, float reverb, float echo) {
    return {MUSIC_LEVEL, &mix.music, &mix.reverb, &mix.echo, reverb, echo};
}
Out fx_out(Mix &mix, float reverb) { return {1.0f, &mix.fx, &mix.reverb, &mix.echo, reverb, 0.0f}; }

const Chord &chord_at(int beat, int section) { return PROGRESSION[((beat - section) / 4) % 4]; }

void kick(Mix &mix, double beat, const KickTone &tone, float gain) {
    play_kick(mix.drums, at(beat), tone, gain);
    mix.kicks.push_back(at(beat));
}

// Snares every `step` beats over [from, to), gain moving from g0 to g1.
void snare_roll(Mix &mix, double from, double to, double step, float g0, float g1, float body) {
    for (double b = from; b < to - 1e-9; b += step) {
        float x = float((b - from) / (to - from));
        play_snare(drums_out(mix, 0.15f), at(b), g0 + (g1 - g0) * x, body);
    }
}

// Riser into `to`: noise sweep, backwards crash over the last two beats.
void riser(Mix &mix, double from, double to, float gain) {
    play_sweep(fx_out(mix, 0.2f), at(from), at(to), 500.0f, 9000.0f, 0.0f, gain);
    play_reverse_crash(fx_out(mix, 0.1f), at(to), float(2.0 * 60.0 / TEMPO_BPM), gain * 0.8f);
}

void pad_bar(Mix &mix, int beat, int section, float gain, float cutoff) {
    const Chord &c = chord_at(beat, section);
    play_pad(music_out(mix, 0.5f, 0.0f), at(beat), beats(4), c.pad, 4, gain, cutoff);
}

// Hook notes starting within beat `beat` (counted from `section`).
template <typename Play>
void hook_notes(int beat, int section, Play play) {
    int first = ((beat - section) % 16) * 4;
    for (const MelodyNote &m : HOOK) {
        if (m.step >= first && m.step < first + 4) play(beat + (m.step - first) * 0.25, m);
    }
}

void lead_beat(Mix &mix, int beat, int section, float octave, float gain, float bright) {
    hook_notes(beat, section, [&](double b, const MelodyNote &m) {
        play_lead(music_out(mix, 0.25f, 0.3f), at(b), beats(m.length * 0.25 * 0.9), m.note + octave, gain,
                  bright);
    });
}

void bell_beat(Mix &mix, int beat, int section, float gain) {
    hook_notes(beat, section, [&](double b, const MelodyNote &m) {
        play_bell(music_out(mix, 0.6f, 0.3f), at(b), m.note + 12.0f, gain, m.step % 2 ? 0.35f : -0.35f);
    });
}

// Downbeat of a pattern: crash, low impact and a big chord.
void big_hit(Mix &mix, int beat, int section, float gain, float crash_decay = 0.8f) {
    const Chord &c = chord_at(beat, section);
    play_crash(fx_out(mix, 0.2f), at(beat), 0.22f * gain, crash_decay);
    play_boom(mix.fx, at(beat), 0.35f * gain);
    play_stab(fx_out(mix, 0.4f), at(beat), c.stab, 4, 0.22f * gain, 0.35f, 6000.0f);
}

// Beat 8 of a pattern: snare, short chord and a short crash.
void mid_hit(Mix &mix, int beat, int section) {
    const Chord &c = chord_at(beat, section);
    play_snare(drums_out(mix, 0.25f), at(beat), 0.3f, 0.5f);
    play_stab(fx_out(mix, 0.4f), at(beat), c.stab, 4, 0.18f, 0.25f, 5000.0f);
    play_crash(fx_out(mix, 0.1f), at(beat), 0.1f, 0.4f);
}

struct GrooveStyle {
    bool kick;
    bool hats;
    bool claps;
    bool bass;
    bool stabs;
    bool arp;
    bool accents;  // big_hit on beat 0, mid_hit on beat 8 of every pattern
    float stab_bright;
};

void groove_beat(Mix &mix, int b, int section, const GrooveStyle &g) {
    const Chord &c = chord_at(b, section);
    int in_bar = (b - section) % 4;
    if (g.kick) kick(mix, b, KICK_GROOVE, 0.8f);
    if (g.hats) {
        play_hat(mix.drums, at(b + 0.5), 0.05f, 0.10f, 0.15f);
        play_hat(mix.drums, at(b + 0.25), 0.012f, 0.035f, -0.3f);
        play_hat(mix.drums, at(b + 0.75), 0.012f, 0.03f, 0.3f);
    }
    if (g.claps && in_bar % 2 == 1) play_clap(drums_out(mix, 0.2f), at(b), 0.32f);
    if (g.bass) {
        for (int j = 1; j < 4; ++j) {
            play_bass(mix.music, at(b + j * 0.25), beats(0.17), c.root + BASS_LINE[in_bar * 4 + j], 0.3f,
                      1100.0f);
        }
    }
    if (g.stabs) {
        play_stab(music_out(mix, 0.25f, 0.2f), at(b + 0.5), c.stab, 3, 0.2f, 0.1f, g.stab_bright);
    }
    if (g.arp) {
        for (int j = 0; j < 4; ++j) {
            int k = ARP_ORDER[in_bar * 4 + j];
            play_pluck(music_out(mix, 0.3f, 0.35f), at(b + j * 0.25), c.stab[k % 4] + (k >= 4 ? 12.0f : 0.0f),
                       0.09f, j % 2 ? 0.4f : -0.4f);
        }
    }
    if (g.accents && b % 16 == 0) big_hit(mix, b, section, 1.0f);
    if (g.accents && b % 16 == 8) mid_hit(mix, b, section);
}

constexpr GrooveStyle FULL = {true, true, true, true, true, false, true, 3500.0f};

void arrange_intro(Mix &mix) {
    GrooveStyle g = {true, false, false, false, false, false, false, 0.0f};
    for (int b = INTRO; b < DROP; ++b) {
        int in_half = b % 32;
        g.kick = in_half < 30 && b < 60;  // gaps under the card fade-outs
        g.hats = b >= 16 && b < 60;
        g.claps = b >= 32 && b < 60;
        g.bass = b >= 32 && b < 60;
        groove_beat(mix, b, INTRO, g);
        if (b % 4 == 0) pad_bar(mix, b, INTRO, 0.11f, 2200.0f);
        // the card changes: short hits growing with the beat
        if (b % 8 == 0) big_hit(mix, b, INTRO, 0.5f + 0.3f * b / 56.0f, 0.3f);
    }
    play_reverse_crash(fx_out(mix, 0.1f), at(32), float(2.0 * 60.0 / TEMPO_BPM), 0.18f);
    snare_roll(mix, 60, 63, 0.25, 0.08f, 0.22f, 0.0f);
    snare_roll(mix, 63, 64, 0.125, 0.22f, 0.3f, 0.0f);
    riser(mix, 56, 64, 0.22f);
}

void arrange_drop(Mix &mix) {
    GrooveStyle g = FULL;
    g.accents = false;
    for (int b = DROP; b < GROOVE; ++b) {
        g.kick = g.bass = g.claps = b < 92;  // the last quarter rolls into the groove
        g.hats = b < 92;
        g.stabs = b < 90;
        groove_beat(mix, b, DROP, g);
    }
    big_hit(mix, DROP, DROP, 1.2f);
    for (int j = 0; j < 8; ++j) {  // stutter under the tunnel's jump
        play_stab(music_out(mix, 0.2f, 0.1f), at(90 + j * 0.25), PROGRESSION[3].stab, 4, 0.16f, 0.05f,
                  5000.0f);
    }
    snare_roll(mix, 92, 94, 0.25, 0.1f, 0.25f, 0.0f);
    snare_roll(mix, 94, 96, 0.125, 0.25f, 0.35f, 0.0f);
    riser(mix, 88, 96, 0.25f);
}

void arrange_groove(Mix &mix) {
    GrooveStyle g = FULL;
    for (int b = GROOVE; b < BREAK; ++b) {
        g.arp = b >= 128;
        groove_beat(mix, b, GROOVE, g);
    }
    snare_roll(mix, 158, 160, 0.25, 0.12f, 0.25f, 0.3f);
}

void arrange_break(Mix &mix) {
    play_crash(fx_out(mix, 0.3f), at(BREAK), 0.22f, 1.0f);
    play_sweep(fx_out(mix, 0.3f), at(BREAK), at(BREAK + 4), 7000.0f, 400.0f, 0.18f, 0.0f);
    for (int b = BREAK; b < BREAKDOWN; ++b) {
        if (b % 4 == 0) pad_bar(mix, b, BREAK, 0.12f, 2500.0f);
        if (b < BREAK + 4) bell_beat(mix, b, BREAK, 0.1f);
    }
    snare_roll(mix, 166, 168, 0.25, 0.06f, 0.18f, 0.0f);
    riser(mix, 164, 168, 0.2f);
}

void arrange_breakdown(Mix &mix) {
    for (int b = BREAKDOWN; b < LEAD_GROOVE; ++b) {
        if (b % 4 == 0) pad_bar(mix, b, BREAKDOWN, 0.13f, 2600.0f);
        if (b >= 184 && b < 224) bell_beat(mix, b, BREAKDOWN, 0.09f);
        if (b < 224 && b % 2 == 0) kick(mix, b, KICK_PULSE, PULSE_GAIN);  // every second beat
        if (b >= 200 && b < 224) {
            for (int j = 1; j < 4; j += 2)
                play_hat(mix.drums, at(b + j * 0.25), 0.015f, 0.03f, j == 1 ? -0.3f : 0.3f);
        }
        if (b % 16 == 8 && b < 224) {  // under the party name
            play_stab(fx_out(mix, 0.6f), at(b), chord_at(b, BREAKDOWN).stab, 4, 0.12f, 0.5f, 2500.0f);
        }
    }
    // The pulse speeds up: beats, eighths, then sixteenths into 14.5.
    for (double b = 224; b < 228; b += 1.0) kick(mix, b, KICK_PULSE, PULSE_GAIN);
    for (double b = 228; b < 230; b += 0.5) kick(mix, b, KICK_ROLL, PULSE_GAIN);
    for (double b = 230; b < 232; b += 0.25) kick(mix, b, KICK_ROLL, PULSE_GAIN);
    snare_roll(mix, 228, 230, 0.25, 0.08f, 0.2f, 0.0f);
    snare_roll(mix, 230, 232, 0.125, 0.2f, 0.3f, 0.0f);
    riser(mix, 224, 232, 0.25f);
}

void arrange_lead_groove(Mix &mix) {
    GrooveStyle g = FULL;
    for (int b = LEAD_GROOVE; b < BUILD_UP; ++b) {
        g.kick = b < 324;
        g.bass = b < 320;
        g.arp = b >= 264 && b < 312;
        g.accents = b < 312;
        groove_beat(mix, b, LEAD_GROOVE, g);
        if (b < 320) lead_beat(mix, b, LEAD_GROOVE, b >= 296 ? 12.0f : 0.0f, 0.2f, 3000.0f);
    }
    big_hit(mix, LEAD_GROOVE, LEAD_GROOVE, 1.0f);
    snare_roll(mix, 292, 296, 0.25, 0.1f, 0.22f, 0.3f);
    // the roll into the build-up
    snare_roll(mix, 312, 320, 0.5, 0.08f, 0.16f, 0.0f);
    snare_roll(mix, 320, 324, 0.25, 0.16f, 0.25f, 0.0f);
    snare_roll(mix, 324, 328, 0.125, 0.25f, 0.35f, 0.0f);
    riser(mix, 312, 328, 0.25f);
}

void arrange_build_up(Mix &mix) {
    play_crash(fx_out(mix, 0.3f), at(BUILD_UP), 0.22f, 1.0f);
    for (int b = BUILD_UP; b < PEAK; ++b) {
        if (b < 356) kick(mix, b, KICK_PULSE, PULSE_GAIN);
        if (b % 4 == 0) pad_bar(mix, b, BUILD_UP, 0.12f, 2000.0f + 150.0f * (b - BUILD_UP));
    }
    play_sweep(fx_out(mix, 0.2f), at(BUILD_UP), at(356), 400.0f, 9000.0f, 0.02f, 0.28f);
    play_siren(fx_out(mix, 0.3f), at(BUILD_UP), at(356), 57.0f, 81.0f, 0.14f);
    snare_roll(mix, 328, 336, 1.0, 0.06f, 0.1f, 0.0f);
    snare_roll(mix, 336, 344, 0.5, 0.1f, 0.16f, 0.0f);
    snare_roll(mix, 344, 352, 0.25, 0.16f, 0.24f, 0.0f);
    snare_roll(mix, 352, 356, 0.125, 0.24f, 0.32f, 0.0f);
    play_reverse_crash(fx_out(mix, 0.1f), at(PEAK), float(2.0 * 60.0 / TEMPO_BPM), 0.22f);
}

void arrange_peak(Mix &mix) {
    GrooveStyle g = FULL;
    for (int b = PEAK; b < FINALE; ++b) {
        int layer = (b / 8) % 4;  // the scene that runs in this half pattern
        bool hot = b >= 424;      // 26.5 - 28.5: red strobes
        g.stabs = layer == 0 || layer == 1;
        g.arp = layer == 1 || layer == 3;
        g.claps = true;
        groove_beat(mix, b, PEAK, g);
        if (b % 8 == 0) play_crash(fx_out(mix, 0.2f), at(b), 0.12f, 0.6f);
        if (layer == 0) lead_beat(mix, b, PEAK, 12.0f, 0.17f, 3500.0f);
        if (layer == 3) lead_beat(mix, b, PEAK, 0.0f, 0.2f, 3000.0f);
        if (layer == 2) {
            const Chord &c = chord_at(b, PEAK);
            for (int j = 0; j < 4; ++j) {
                if (GATE[((b - PEAK) % 4) * 4 + j]) {
                    play_stab(music_out(mix, 0.2f, 0.15f), at(b + j * 0.25), c.stab, 4, 0.16f, 0.05f,
                              4500.0f);
                }
            }
        }
        if (hot) {
            if (b % 4 == 0) pad_bar(mix, b, PEAK, 0.08f, 3500.0f);
            play_clap(drums_out(mix, 0.1f), at(b), 0.12f);
        }
        bool in_turn = (b >= 408 && b < 424) || (b >= 440 && b < 456);
        if (in_turn) {  // the platform pictures take turns: left, then right
            const Chord &c = chord_at(b, PEAK);
            for (int h = 0; h < 2; ++h) {
                int eighth = 2 * b + h;
                if (eighth % 4 == 1)
                    play_pluck(music_out(mix, 0.3f, 0.2f), at(b + h * 0.5), c.stab[2] + 12.0f, 0.1f, -0.8f);
                if (eighth % 4 == 3)
                    play_pluck(music_out(mix, 0.3f, 0.2f), at(b + h * 0.5), c.stab[3] + 12.0f, 0.1f, 0.8f);
            }
        }
    }
    big_hit(mix, PEAK, PEAK, 1.2f);
    snare_roll(mix, 452, 456, 0.25, 0.12f, 0.3f, 0.3f);
}

void arrange_finale(Mix &mix) {
    GrooveStyle g = FULL;
    g.arp = true;
    for (int b = FINALE; b < OUTRO; ++b) {
        groove_beat(mix, b, FINALE, g);
        if (b < 552) lead_beat(mix, b, FINALE, b >= 520 ? 12.0f : 0.0f, 0.18f, 3200.0f);
        int b16 = b % 16;
        if (b >= 488 && b16 >= 8 && b16 < 12) {  // the tunnel's quarter of every pattern
            const Chord &c = chord_at(b, FINALE);
            play_stab(music_out(mix, 0.3f, 0.25f), at(b + 0.5), c.stab, 4, 0.14f, 0.12f, 6500.0f);
        }
        if (b >= 552) {
            play_hat(mix.drums, at(b), 0.04f, 0.06f, -0.2f);
            if (b % 4 == 0) pad_bar(mix, b, FINALE, 0.08f, 4000.0f);
        }
    }
    big_hit(mix, FINALE, FINALE, 1.2f);
    snare_roll(mix, 484, 486, 0.25, 0.1f, 0.2f, 0.3f);
    snare_roll(mix, 486, 488, 0.125, 0.2f, 0.3f, 0.0f);
    snare_roll(mix, 516, 520, 0.25, 0.1f, 0.25f, 0.3f);
    snare_roll(mix, 576, 580, 0.25, 0.1f, 0.22f, 0.0f);
    snare_roll(mix, 580, 584, 0.125, 0.22f, 0.32f, 0.0f);
    riser(mix, 568, 584, 0.25f);
}

void arrange_outro(Mix &mix) {
    big_hit(mix, OUTRO, OUTRO, 1.2f);
    for (int b = OUTRO; b < 624; ++b) {
        if (b % 4 == 0) {
            pad_bar(mix, b, OUTRO, 0.13f, 2400.0f);
            if (b < 616) kick(mix, b, KICK_GROOVE, 0.8f);  // a heartbeat under the party name
        }
        if (b < 608) bell_beat(mix, b, OUTRO, 0.09f);
    }
}

}  // namespace

void arrange_soundtrack(Mix &mix) {
    arrange_intro(mix);
    arrange_drop(mix);
    arrange_groove(mix);
    arrange_break(mix);
    arrange_breakdown(mix);
    arrange_lead_groove(mix);
    arrange_build_up(mix);
    arrange_peak(mix);
    arrange_finale(mix);
    arrange_outro(mix);
    std::sort(mix.kicks.begin(), mix.kicks.end());
}
