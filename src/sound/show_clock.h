// The show clock: show time in patterns, from the soundtrack's position.
//
// One pattern is 16 beats at `music_tempo` beats per minute. The clock has no
// time of its own: it reads the stream position, so picture and music cannot
// drift apart, and seeking the stream seeks the show. The position read is
// the one heard at the moment the frame being drawn reaches the screen (the
// next swap, platform/swap_times.h), not when its drawing starts. Pausing freezes the
// reported time and puts the stream back to it on every read (the stream
// itself keeps playing). `paused_at` 0.0 doubles as "running", so a pause
// taken at exactly 0.0 does not hold. Main thread only.
#pragma once

extern float music_tempo;  // beats per minute; 0 until the music is opened
extern float paused_at;    // frozen show time, 0.0 while running

// ms / 60000 * tempo / 16, in double precision.
float varnMsToPatterns(int ms, float tempo);
// t * 16 / tempo * 60000 in double precision, truncated toward zero (0 when
// the tempo is 0).
int varnPatternsToMs(float t, float tempo);

// Show time in patterns. While paused: sleeps 1..201 ms, puts the stream back
// to `paused_at` and returns it.
float varnGetTime();
// Puts the stream at t patterns (below 0 plays from 0).
void varnSeek(float t);
void varnSeekMs(int ms);
// Resumes if paused; otherwise freezes the show at the current time.
void varnTogglePause();
