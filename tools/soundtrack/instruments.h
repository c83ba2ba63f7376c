// The voices of the soundtrack: each play_* call renders one note or hit,
// complete with its envelope, and adds it into a bus from its start frame.
//
// Voices are pure functions of their arguments (noise is seeded from the
// start frame), so the order in which the arrangement plays them does not
// change a single sample. Gains are linear amplitudes before mastering;
// notes are MIDI numbers (69 = A4 = 440 Hz), fractional allowed.
#pragma once

#include "mix.h"

// A kick: a sine swept from start_hz down to end_hz, saturated by tanh.
// Drive adds harmonics (a fuller low band at the same peak level).
struct KickTone {
    float start_hz, end_hz;
    float pitch_decay_s;  // time constant of the pitch sweep
    float hold_s;         // full level before the decay starts
    float decay_s;        // time constant of the amplitude decay
    float drive;          // tanh saturation, 1 = clean
    float click;          // level of the noise transient
    float length_s;
};

extern const KickTone KICK_GROOVE;  // the four-on-the-floor kick
extern const KickTone KICK_PULSE;   // breakdown kick: fat, short, clears fast
extern const KickTone KICK_ROLL;    // for kick rolls down to sixteenths

void play_kick(Bus &bus, long start, const KickTone &tone, float gain);
void play_hat(Bus &bus, long start, float decay_s, float gain, float pan);
void play_clap(const Out &out, long start, float gain);
// body scales the tuned shell of the snare (0 = noise only, kept clear of the
// low band).
void play_snare(const Out &out, long start, float gain, float body);
void play_crash(const Out &out, long start, float gain, float decay_s);
// A crash played backwards: swells over length_s and stops at `end`.
void play_reverse_crash(const Out &out, long end, float length_s, float gain);
// Low impact under the big downbeats.
void play_boom(Bus &bus, long start, float gain);
// Filtered noise whose band moves from from_hz to to_hz between start and
// end while the level moves from from_gain to to_gain (riser or downlifter).
void play_sweep(const Out &out, long start, long end, float from_hz, float to_hz, float from_gain,
                float to_gain);
// Detuned saws gliding from from_note up to to_note, swelling in.
void play_siren(const Out &out, long start, long end, float from_note, float to_note, float gain);

void play_bass(Bus &bus, long start, long length, float note, float gain, float bright);
void play_stab(const Out &out, long start, const float *notes, int count, float gain, float decay_s,
               float bright);
void play_pad(const Out &out, long start, long length, const float *notes, int count, float gain,
              float cutoff_hz);
void play_lead(const Out &out, long start, long length, float note, float gain, float bright);
void play_pluck(const Out &out, long start, float note, float gain, float pan);
void play_bell(const Out &out, long start, float note, float gain, float pan);
