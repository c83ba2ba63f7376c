/*
 * Synthesises the voices of the soundtrack, one call per hit or note, and adds them frame by frame
 * to what is already in the bus. A voice computes its full length, asks voice_span how many frames
 * to render, then runs oscillators or noise through filters and envelopes. Fades and sweeps are
 * measured against the full length rather than the rendered count, so a shortened voice keeps its
 * shape. Oscillator, filter and envelope state is local to the call, and noise is seeded from the
 * start frame, so voices do not depend on the order in which they are played.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "filters.h"
#include "oscillators.h"
#include "soundtrack_timing.h"

namespace {

constexpr float TWO_PI = 2.0f * float(M_PI);
constexpr float DT = 1.0f / SAMPLE_RATE;
constexpr int SWEEP_BLOCK = 16;  // frames between filter-coefficient updates

// Multiplier per frame of an exponential decay with time constant tau_s.
float decay_step(float tau_s) { return std::exp(-DT / tau_s); }

// Seed for a voice: its start frame mixed with an instrument constant.
Noise voice_noise(long start, uint32_t instrument) {
    // The multiplication wraps modulo 2^32 and, being by an odd number, maps different 32-bit
    // starts to different seeds. Two voices of one instrument on the same frame share a seed.
    return noise_seeded(uint32_t(start) * 2654435761u ^ instrument);
}

// Linear fade over the last `fade` frames of a voice of `length` frames.
float tail_fade(long i, long length, long fade) {
    // The last rendered frame of a full voice has left = 1, so a fade of 441 frames ends at 1/441
    // and the cut to silence makes no audible step.
    long left = length - i;
    return left >= fade ? 1.0f : float(left) / float(fade);
}

// Detune (cents) and pan of the voices of a supersaw, widest last.
constexpr float SUPERSAW_CENTS[7] = {0.0f, 9.0f, -9.0f, 17.0f, -17.0f, 26.0f, -26.0f};
// Entries pair up with opposite signs: +9 cents sits left and -9 cents equally far right. An odd
// number of voices per note, such as 5 or 7, therefore keeps the stereo image balanced.
constexpr float SUPERSAW_PAN[7] = {0.0f, -0.45f, 0.45f, -0.75f, 0.75f, -0.95f, 0.95f};

struct SupersawVoice {
    Saw saw;
    float inc;
    float gain_l, gain_r;
};

// Lays out per-note voices; returns the number made (at most 8 notes x 7).
int supersaw_voices(SupersawVoice *voices, const float *notes, int count, int per_note, Noise &noise,
                    float spread) {
    // The caller's array must hold min(count, 8) * per_note entries, and per_note must not exceed
    // the 7 table entries.
    int n = 0;
    for (int k = 0; k < count && k < 8; ++k) {
        for (int v = 0; v < per_note; ++v) {
            // 1200 cents make an octave, so the detune is a frequency ratio: 26 cents at spread
            // 0.8 is 20.8 cents, or a factor of 1.012.
            float hz = midi_hz(notes[k]) * std::pow(2.0f, SUPERSAW_CENTS[v] * spread / 1200.0f);
            SupersawVoice &sv = voices[n++];
            // Random start phases stop the saws from lining up into one loud spike at the onset.
            // These draws advance the same noise generator the caller passed in.
            sv.saw.phase = noise_unit(noise);
            sv.inc = hz * DT;
            float pan = SUPERSAW_PAN[v] * spread;
            sv.gain_l = pan_left(pan);
            sv.gain_r = pan_right(pan);
        }
    }
    return n;
}

}  // namespace

const KickTone KICK_GROOVE = {210.0f, 49.0f, 0.030f, 0.045f, 0.140f, 1.4f, 0.12f, 0.55f};
const KickTone KICK_PULSE = {190.0f, 52.0f, 0.028f, 0.050f, 0.070f, 5.0f, 0.15f, 0.40f};
const KickTone KICK_ROLL = {200.0f, 55.0f, 0.020f, 0.030f, 0.030f, 5.0f, 0.20f, 0.12f};

void play_kick(Bus &bus, long start, const KickTone &k, float gain) {
    long length = seconds_to_samples(k.length_s);
    long n = voice_span(bus, start, length);
    Noise noise = voice_noise(start, 0x6b69636b);
    OnePole click_tone;
    onepole_set(click_tone, 3000.0f);
    // Dividing by tanh(drive) brings the peak of the shaped sine back to 1, so drive changes the
    // tone and not the peak level. At drive 1.4 the factor is 1 / 0.885 = 1.13. Drive must not be
    // zero.
    float norm = 1.0f / std::tanh(k.drive);
    float click_env = 1.0f, click_step = decay_step(0.003f);
    float amp_step = decay_step(k.decay_s);
    long hold = seconds_to_samples(k.hold_s);
    float amp = 1.0f;
    double phase = 0.0;
    for (long i = 0; i < n; ++i) {
        float t = i * DT;
        float hz = k.end_hz + (k.start_hz - k.end_hz) * std::exp(-t / k.pitch_decay_s);
        // The pitch moves, so phase is accumulated from the current frequency; computing sin(hz *
        // t) directly would bend the pitch wrongly. A drop from 210 to 49 Hz passes 49 + 161 / e =
        // 108 Hz after one pitch_decay_s.
        phase += hz * DT;
        // The body stays at full level until hold_s has passed, and only then starts its
        // exponential decay.
        if (i >= hold) amp *= amp_step;
        float attack = std::min(1.0f, float(i) / 13.0f);  // 0.3 ms
        float body = std::tanh(k.drive * std::sin(TWO_PI * float(phase - std::floor(phase)))) * norm;
        float click = onepole_lowpass(click_tone, noise_next(noise)) * click_env * k.click;
        click_env *= click_step;
        // The click bypasses the attack ramp, which would blunt it, and the tail fade, which it
        // does not need because its 3 ms decay is over long before the end.
        float s = gain * (body * amp * attack * tail_fade(i, length, 441) + click);
        bus_add(bus, start + i, s, s);
    }
}

void play_hat(Bus &bus, long start, float decay_s, float gain, float pan) {
    // Six detuned square waves (the classic metallic cluster) over noise.
    constexpr float METAL_HZ[6] = {450.0f, 669.0f, 812.0f, 1149.0f, 1187.0f, 1759.0f};
    // Seven time constants take the envelope down to 0.1%. A decay of 0.03 s gives 0.21 s, while a
    // decay of 0.005 s would give 0.035 s and is raised to 0.05 s.
    long length = seconds_to_samples(std::max(0.05f, decay_s * 7.0f));
    long n = voice_span(bus, start, length);
    Noise noise = voice_noise(start, 0x68617473);
    Svf hiss, ring;
    svf_set(hiss, 7500.0f, 0.8f);
    svf_set(ring, 9000.0f, 1.2f);
    Svf soft;  // takes the edge off the top octave
    svf_set(soft, 11000.0f, 0.7f);
    float phases[6] = {};
    for (int m = 0; m < 6; ++m) phases[m] = noise_unit(noise);
    float env = 1.0f, step = decay_step(decay_s);
    float gl = gain * pan_left(pan), gr = gain * pan_right(pan);
    for (long i = 0; i < n; ++i) {
        float metal = 0.0f;
        for (int m = 0; m < 6; ++m) {
            phases[m] += METAL_HZ[m] * DT;
            // One subtraction is enough to wrap, because even the highest partial advances by only
            // about 0.04 of a cycle per frame.
            if (phases[m] >= 1.0f) phases[m] -= 1.0f;
            metal += phases[m] < 0.5f ? 1.0f : -1.0f;
        }
        float s = 0.7f * svf_tick(soft, svf_tick(hiss, noise_next(noise)).high).low +
                  0.15f * svf_tick(ring, metal * (1.0f / 6.0f)).band;
        s *= env * std::min(1.0f, float(i) / 9.0f) * tail_fade(i, length, 220);
        env *= step;
        bus_add(bus, start + i, s * gl, s * gr);
    }
}

void play_clap(const Out &out, long start, float gain) {
    long length = seconds_to_samples(0.6f);
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x636c6170);
    Svf body_l, body_r;
    svf_set(body_l, 1250.0f, 1.6f);
    svf_set(body_r, 1350.0f, 1.6f);
    for (long i = 0; i < n; ++i) {
        float t = i * DT;
        // three quick bursts 9 ms apart, then the diffuse tail
        float env = 0.0f;
        // Taking the maximum instead of the sum keeps the envelope at or below 1 where bursts
        // overlap. Each burst has dropped to exp(-9 / 3.5) = 0.08 when the next begins, so they
        // stay distinct.
        for (int b = 0; b < 3; ++b) {
            float tb = t - 0.009f * b;
            if (tb >= 0.0f) env = std::max(env, std::exp(-tb / 0.0035f));
        }
        // At 20 ms the third burst is 2 ms old and at 0.56, so the tail takes over at 0.75.
        if (t >= 0.02f) env = std::max(env, 0.75f * std::exp(-(t - 0.02f) / 0.12f));
        env *= tail_fade(i, length, 441);
        // Left and right take alternate draws from one generator, which makes the two sides differ
        // and the clap sound wide.
        float l = svf_tick(body_l, noise_next(noise)).band * 2.0f;
        float r = svf_tick(body_r, noise_next(noise)).band * 2.0f;
        out_add(out, start + i, l * env * gain, r * env * gain);
    }
}

void play_snare(const Out &out, long start, float gain, float body) {
    long length = seconds_to_samples(0.45f);
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x736e6172);
    Svf rattle;
    svf_set(rattle, 1800.0f, 0.7f);
    OnePole soft;
    onepole_set(soft, 9000.0f);
    double phase = 0.0;
    float shell = 1.0f, shell_step = decay_step(0.045f);
    float wires = 1.0f, wires_step = decay_step(0.11f);
    for (long i = 0; i < n; ++i) {
        float t = i * DT;
        // The shell tone starts at 275 Hz and settles at 185 Hz with a 12 ms time constant. It
        // also dies away sooner than the wires, 45 ms against 110 ms, so the end of the hit is
        // mostly noise. A body of 0 leaves noise only.
        phase += (185.0f + 90.0f * std::exp(-t / 0.012f)) * DT;
        float tone = std::sin(TWO_PI * float(phase - std::floor(phase))) * shell * body;
        float hiss = onepole_lowpass(soft, svf_tick(rattle, noise_next(noise)).high) * wires;
        shell *= shell_step;
        wires *= wires_step;
        float s =
            gain * (0.6f * tone + 0.8f * hiss) * std::min(1.0f, float(i) / 9.0f) * tail_fade(i, length, 441);
        out_add(out, start + i, s, s);
    }
}

void play_crash(const Out &out, long start, float gain, float decay_s) {
    long length = seconds_to_samples(decay_s * 5.0f);
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x63727368);
    Svf hl, hr;
    svf_set(hl, 4200.0f, 0.6f);
    svf_set(hr, 4400.0f, 0.6f);
    Svf soft_l, soft_r;
    svf_set(soft_l, 10000.0f, 0.7f);
    svf_set(soft_r, 10000.0f, 0.7f);
    float env = 1.0f, step = decay_step(decay_s);
    for (long i = 0; i < n; ++i) {
        // At five time constants the envelope is still at 0.7%, so a long fade of 4410 frames
        // takes the rest to silence smoothly.
        float a = std::min(1.0f, float(i) / 88.0f) * env * gain * tail_fade(i, length, 4410);
        env *= step;
        float l = svf_tick(soft_l, svf_tick(hl, noise_next(noise)).high).low;
        float r = svf_tick(soft_r, svf_tick(hr, noise_next(noise)).high).low;
        out_add(out, start + i, l * a, r * a);
    }
}

void play_reverse_crash(const Out &out, long end, float length_s, float gain) {
    long length = seconds_to_samples(length_s);
    // The voice is placed backwards from the beat it leads into, so its loudest point falls just
    // before `end`.
    long start = end - length;
    Noise noise = voice_noise(start, 0x72637273);
    Svf hl, hr;
    svf_set(hl, 3500.0f, 0.6f);
    svf_set(hr, 3700.0f, 0.6f);
    long n = voice_span(*out.dry, start, length);
    for (long i = 0; i < n; ++i) {
        float x = float(i) / float(length);
        // The cubic keeps most of the swell for the finish: halfway through it is at 1/8 of gain.
        // The 88-frame fade then cuts it off in 2 ms without a click.
        float a = gain * x * x * x * tail_fade(i, length, 88);
        float l = svf_tick(hl, noise_next(noise)).high;
        float r = svf_tick(hr, noise_next(noise)).high;
        out_add(out, start + i, l * a, r * a);
    }
}

void play_boom(Bus &bus, long start, float gain) {
    long length = seconds_to_samples(1.6f);
    long n = voice_span(bus, start, length);
    double phase = 0.0;
    float env = 1.0f, step = decay_step(0.35f);
    for (long i = 0; i < n; ++i) {
        float t = i * DT;
        // The pitch falls from 114 Hz to 34 Hz with a 70 ms time constant, again by accumulating
        // phase.
        phase += (34.0f + 80.0f * std::exp(-t / 0.07f)) * DT;
        float s = std::tanh(1.6f * std::sin(TWO_PI * float(phase - std::floor(phase)))) * env * gain *
                  std::min(1.0f, float(i) / 44.0f) * tail_fade(i, length, 4410);
        env *= step;
        bus_add(bus, start + i, s, s);
    }
}

// Filtered noise whose centre frequency glides exponentially from from_hz to to_hz while the gain
// moves along a curve. Both frequencies must be positive, since their ratio is raised to a power.
void play_sweep(const Out &out, long start, long end, float from_hz, float to_hz, float from_gain,
                float to_gain) {
    long length = end - start;
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x73776570);
    Svf fl, fr;
    OnePole low_cut_l, low_cut_r;  // keeps the band below 700 Hz clear
    onepole_set(low_cut_l, 700.0f);
    onepole_set(low_cut_r, 700.0f);
    bool rising = to_gain >= from_gain;
    for (long i = 0; i < n; ++i) {
        float x = float(i) / float(length);
        if (i % SWEEP_BLOCK == 0) {
            float hz = from_hz * std::pow(to_hz / from_hz, x);
            svf_set(fl, hz, 1.8f);
            // Tuning the right filter 5% higher, on top of separate noise draws, widens the stereo
            // image.
            svf_set(fr, hz * 1.05f, 1.8f);
        }
        // The two curves mirror each other in time. Rising from 0 to 1 the gain is 0.25 at the
        // midpoint, and falling from 1 to 0 it is 0.25 there too, so both stay quiet away from the
        // loud end.
        float shape = rising ? x * x : 1.0f - (1.0f - x) * (1.0f - x);
        float a = (from_gain + (to_gain - from_gain) * shape) * tail_fade(i, length, 441) *
                  std::min(1.0f, float(i) / 441.0f);
        float l = onepole_highpass(low_cut_l, svf_tick(fl, noise_next(noise)).band);
        float r = onepole_highpass(low_cut_r, svf_tick(fr, noise_next(noise)).band);
        out_add(out, start + i, l * a, r * a);
    }
}

void play_siren(const Out &out, long start, long end, float from_note, float to_note, float gain) {
    long length = end - start;
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x7369726e);
    SupersawVoice voices[5];
    int count = supersaw_voices(voices, &from_note, 1, 5, noise, 1.0f);
    Svf fl, fr;
    OnePole low_cut_l, low_cut_r;
    onepole_set(low_cut_l, 500.0f);
    onepole_set(low_cut_r, 500.0f);
    float base_hz = midi_hz(from_note);
    for (long i = 0; i < n; ++i) {
        float x = float(i) / float(length);
        // The glide is quadratic in semitones: for a rise of 12 it has covered only 3 at the
        // midpoint, a ratio of 1.19, and reaches nearly 2 at the end.
        float ratio = std::pow(2.0f, (to_note - from_note) * x * x / 12.0f);
        if (i % SWEEP_BLOCK == 0) {
            svf_set(fl, base_hz * ratio * 4.0f, 1.0f);
            svf_set(fr, base_hz * ratio * 4.0f, 1.0f);
        }
        float l = 0.0f, r = 0.0f;
        for (int v = 0; v < count; ++v) {
            // Scaling every increment by the same ratio keeps the detuning between voices constant
            // in cents throughout the glide.
            float s = saw_next(voices[v].saw, voices[v].inc * ratio);
            l += s * voices[v].gain_l;
            r += s * voices[v].gain_r;
        }
        float a = gain * x * x * 0.45f * tail_fade(i, length, 441);
        l = onepole_highpass(low_cut_l, svf_tick(fl, l).low);
        r = onepole_highpass(low_cut_r, svf_tick(fr, r).low);
        out_add(out, start + i, l * a, r * a);
    }
}

void play_bass(Bus &bus, long start, long length, float note, float gain, float bright) {
    long release = seconds_to_samples(0.010f);
    // The release is added after `length`, so a note sounds 10 ms longer than asked and overlaps
    // one that starts right behind it.
    long total = length + release;
    long n = voice_span(bus, start, total);
    float hz = midi_hz(note);
    Saw saw;
    double phase = 0.0;
    Svf filter;
    float sweep = 1.0f, sweep_step = decay_step(0.045f);
    for (long i = 0; i < n; ++i) {
        // The cutoff starts at 120 + bright Hz and falls towards 120 Hz with a 45 ms time
        // constant, giving each note a plucked front.
        if (i % SWEEP_BLOCK == 0) svf_set(filter, 120.0f + bright * sweep, 1.1f);
        sweep *= sweep_step;
        phase += hz * DT;
        // The sine is mixed in after the filter, so the fundamental keeps its level when the
        // cutoff closes.
        float sub = std::sin(TWO_PI * float(phase - std::floor(phase)));
        float tone = svf_tick(filter, saw_next(saw, hz * DT)).low;
        float env = std::min(1.0f, float(i) / 88.0f);
        if (i > length) env *= 1.0f - float(i - length) / float(release);
        float s = (0.6f * tone + 0.45f * sub) * env * gain;
        bus_add(bus, start + i, s, s);
    }
}

void play_stab(const Out &out, long start, const float *notes, int count, float gain, float decay_s,
               float bright) {
    long length = seconds_to_samples(decay_s * 6.0f + 0.01f);
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x73746162);
    SupersawVoice voices[40];
    // Eight notes of five voices fill the 40 entries exactly. count must be at least 1, because
    // the voice count is a divisor below.
    int vc = supersaw_voices(voices, notes, std::min(count, 8), 5, noise, 0.8f);
    // Voices with random phases add in power, so dividing by the square root keeps the loudness
    // about equal for any chord size. Three notes make 15 voices and divide by 3.9.
    float norm = gain / std::sqrt(float(vc));
    Svf fl, fr;
    float sweep = 1.0f, sweep_step = decay_step(0.09f);
    float env = 1.0f, env_step = decay_step(decay_s);
    for (long i = 0; i < n; ++i) {
        if (i % SWEEP_BLOCK == 0) {
            svf_set(fl, 350.0f + bright * sweep, 1.2f);
            svf_set(fr, 350.0f + bright * sweep, 1.2f);
        }
        float l = 0.0f, r = 0.0f;
        for (int v = 0; v < vc; ++v) {
            float s = saw_next(voices[v].saw, voices[v].inc);
            l += s * voices[v].gain_l;
            r += s * voices[v].gain_r;
        }
        float a = norm * env * std::min(1.0f, float(i) / 44.0f) * tail_fade(i, length, 441);
        env *= env_step;
        sweep *= sweep_step;
        out_add(out, start + i, svf_tick(fl, l).low * a, svf_tick(fr, r).low * a);
    }
}

void play_pad(const Out &out, long start, long length, const float *notes, int count, float gain,
              float cutoff_hz) {
    // The 1.2 s release follows `length`, so consecutive chords crossfade.
    long attack = seconds_to_samples(0.6f);
    long release = seconds_to_samples(1.2f);
    long total = length + release;
    long n = voice_span(*out.dry, start, total);
    Noise noise = voice_noise(start, 0x70616473);
    SupersawVoice voices[56];
    int vc = supersaw_voices(voices, notes, std::min(count, 8), 7, noise, 1.0f);
    float norm = gain / std::sqrt(float(vc));
    Svf fl, fr;
    svf_set(fl, cutoff_hz, 0.8f);
    svf_set(fr, cutoff_hz, 0.8f);
    // two high-pass stages keep the pad out of the kick's band
    OnePole cut_l1, cut_r1, cut_l2, cut_r2;
    // Each stage needs its own state per side; sharing one would mix the signals of two stages or
    // channels.
    for (OnePole *f : {&cut_l1, &cut_r1, &cut_l2, &cut_r2}) onepole_set(*f, 250.0f);
    for (long i = 0; i < n; ++i) {
        float l = 0.0f, r = 0.0f;
        for (int v = 0; v < vc; ++v) {
            float s = saw_next(voices[v].saw, voices[v].inc);
            l += s * voices[v].gain_l;
            r += s * voices[v].gain_r;
        }
        float env = std::min(1.0f, float(i) / float(attack));
        // Squaring softens both ends: the attack is at 0.25 after half its 0.6 s. If `length` is
        // shorter than the attack, the two ramps simply multiply and no jump occurs.
        env *= env;
        if (i > length) {
            float x = 1.0f - float(i - length) / float(release);
            env *= x * x;
        }
        l = onepole_highpass(cut_l2, onepole_highpass(cut_l1, svf_tick(fl, l).low));
        r = onepole_highpass(cut_r2, onepole_highpass(cut_r1, svf_tick(fr, r).low));
        out_add(out, start + i, l * env * norm, r * env * norm);
    }
}

void play_lead(const Out &out, long start, long length, float note, float gain, float bright) {
    long release = seconds_to_samples(0.08f);
    long total = length + release;
    long n = voice_span(*out.dry, start, total);
    Noise noise = voice_noise(start, 0x6c656164);
    float hz = midi_hz(note);
    Saw a, b;
    a.phase = noise_unit(noise);
    b.phase = noise_unit(noise);
    double sub_phase = 0.0;
    Svf filter;
    OnePole low_cut;
    onepole_set(low_cut, 180.0f);
    float sweep = 1.0f, sweep_step = decay_step(0.15f);
    for (long i = 0; i < n; ++i) {
        float t = i * DT;
        // Vibrato is held off for the first 150 ms and reaches its full 0.12 semitones at 350 ms,
        // so short notes stay straight.
        float depth = 0.12f * std::clamp((t - 0.15f) / 0.2f, 0.0f, 1.0f);
        float bend = std::pow(2.0f, depth * std::sin(TWO_PI * 5.5f * t) / 12.0f);
        // The cutoff opens at 900 + bright Hz and settles at 900 + 0.35 * bright Hz, so held notes
        // keep some of their brightness.
        if (i % SWEEP_BLOCK == 0) svf_set(filter, 900.0f + bright * (0.35f + 0.65f * sweep), 1.4f);
        sweep *= sweep_step;
        float inc = hz * bend * DT;
        // The saws sit about 7 cents either side of the note and beat slowly, at 440 Hz about 3.5
        // times a second.
        float s = saw_next(a, inc * 0.996f) + saw_next(b, inc * 1.004f);
        // Half the bent increment gives a sine one octave down that follows the vibrato.
        sub_phase += 0.5 * inc;
        s += 0.6f * std::sin(TWO_PI * float(sub_phase - std::floor(sub_phase)));
        float env = std::min(1.0f, float(i) / 132.0f);
        // The level drops from 1 to a sustain of 0.75, which accents the start of the note.
        env *= 0.75f + 0.25f * std::exp(-t / 0.12f);
        if (i > length) env *= 1.0f - float(i - length) / float(release);
        float v = onepole_highpass(low_cut, svf_tick(filter, s).low) * env * gain * 0.5f;
        out_add(out, start + i, v, v);
    }
}

void play_pluck(const Out &out, long start, float note, float gain, float pan) {
    long length = seconds_to_samples(0.7f);
    long n = voice_span(*out.dry, start, length);
    Noise noise = voice_noise(start, 0x706c636b);
    float hz = midi_hz(note);
    Saw a, b;
    a.phase = noise_unit(noise);
    b.phase = noise_unit(noise);
    Svf filter;
    OnePole low_cut;
    onepole_set(low_cut, 200.0f);
    float sweep = 1.0f, sweep_step = decay_step(0.05f);
    float env = 1.0f, env_step = decay_step(0.15f);
    float gl = gain * pan_left(pan), gr = gain * pan_right(pan);
    for (long i = 0; i < n; ++i) {
        // The cutoff falls from 6300 Hz towards 300 Hz three times as fast as the level decays, so
        // the pluck turns dull before it turns quiet.
        if (i % SWEEP_BLOCK == 0) svf_set(filter, 300.0f + 6000.0f * sweep, 1.3f);
        sweep *= sweep_step;
        float s = saw_next(a, hz * DT) + saw_next(b, hz * 1.006f * DT);
        s = onepole_highpass(low_cut, svf_tick(filter, s).low) * env * 0.5f *
            std::min(1.0f, float(i) / 44.0f) * tail_fade(i, length, 441);
        env *= env_step;
        out_add(out, start + i, s * gl, s * gr);
    }
}

void play_bell(const Out &out, long start, float note, float gain, float pan) {
    long length = seconds_to_samples(3.0f);
    long n = voice_span(*out.dry, start, length);
    float hz = midi_hz(note);
    double carrier = 0.0, modulator = 0.0;
    // The modulation index decays faster than the level, 0.35 s against 0.9 s, so a bright strike
    // rings out as a nearly pure sine.
    float index = 2.2f, index_step = decay_step(0.35f);
    float env = 1.0f, env_step = decay_step(0.9f);
    float gl = gain * pan_left(pan), gr = gain * pan_right(pan);
    for (long i = 0; i < n; ++i) {
        modulator += 3.5 * hz * DT;  // 3.5:1 gives the inharmonic bell partials
        carrier += hz * DT;
        float m = index * std::sin(TWO_PI * float(modulator - std::floor(modulator)));
        // m shifts the carrier's phase in radians, so it is added outside the wrapped part. After
        // 3 s the level is still near 4%, which the 100 ms fade removes.
        float s = std::sin(TWO_PI * float(carrier - std::floor(carrier)) + m) * env *
                  std::min(1.0f, float(i) / 88.0f) * tail_fade(i, length, 4410);
        index *= index_step;
        env *= env_step;
        out_add(out, start + i, s * gl, s * gr);
    }
}
