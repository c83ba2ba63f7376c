// The soundtrack player: starts the sound layer and plays the one soundtrack.
//
// Owns the soundtrack stream, its channel number and the file image (read
// whole into memory, kept until the process ends). Once varnMusicOpen has
// returned the stream plays and the show clock runs; every failure on the way
// ends the program through varnFatal after the sound layer is closed. Without
// looping, the end of the stream calls varnMusicCallback once, from the audio
// thread, which hands the end on to `music_end_callback` (the shell's quit
// request); with looping it plays again from 0.
#pragma once

#include "sound/sound_stream.h"

extern SoundStream *music_stream;  // null until opened and after closing
extern int music_channel;          // -1 until playback starts
// SOUND_OUTPUT_DEVICE (heard; silent where no device can be opened),
// SOUND_OUTPUT_SILENT (--mute: the same clock, heard nowhere), or
// SOUND_OUTPUT_MANUAL for offline renders: nothing plays aloud, the position
// moves only by seeks, and the end of the stream is never reached by playing.
// Read by varnMusicOpen.
extern int music_output;
// --audio-delay: how much later than the sound server knows the sound is
// heard (negative: earlier), in milliseconds. Read by varnMusicOpen.
extern int music_audio_delay_ms;
// Told about the end of the soundtrack, from the audio thread: set it before
// varnMusicOpen and leave it alone while the music plays. Null: nobody is told.
extern SoundStreamCallback music_end_callback;

// Starts the sound layer ahead of the music: the output plays silence until
// varnMusicOpen puts the soundtrack on it, so that the output's own start
// (Wine's engine running its first ticks late, a server settling its
// latency) is over before the first note. Reads music_output and
// music_audio_delay_ms. Optional: varnMusicOpen starts it where it was not.
void varnMusicOpenDevice();
// Starts the sound layer (unless varnMusicOpenDevice did) and the soundtrack
// at `path` with the tempo (beats per minute) the show clock uses; loops
// when `loop` is non-zero.
void varnMusicOpen(const char *path, float tempo, int loop);
// Stops and releases the stream, then the sound layer. Safe at any time.
void varnMusicClose();
// The text of a sound-layer error code ("Unknown error" for codes not in the table).
const char *varnMusicErrorString(int code);
// End callback of the stream: null data (the end) calls music_end_callback
// with the same arguments; anything else is ignored. Always returns 1.
signed char varnMusicCallback(SoundStream *stream, void *data, int length, void *user);
// Once a frame: ends the program with a clear message if decoding failed
// while playing, and lets the sound layer notice a lost or returned device.
void varnMusicCheck();
