// The player's own controls over the show: the volume and mute keys, the
// sound's gain, and the notices they put on the picture.
//
// The volume and mute live in the saved settings (app/saved_settings.h),
// which keep them between runs: a change marks the settings changed.
// Volume steps of VOLUME_STEP per cent from 0 to 100; the gain is the
// square of the fraction (70% is -6 dB, 50% -12 dB), which sounds like even
// steps. Muted, or paused, the gain is 0: a paused show is silent (the
// stream is put back to the frozen moment on every frame, which would
// otherwise be heard as a stutter of the same few milliseconds); the clock
// and the picture are never touched.
//
// Keys (on key-down; a held volume key repeats, a held mute key does not):
//   M, the keyboard's mute key          mute / unmute
//   + (= on its key), keypad +, volume up      up a step (unmutes)
//   -, keypad -, volume down            down a step (unmutes)
// Each shows the volume's notice for a second: "VOLUME 70%", or "MUTE".
// "PAUSED" stands while the show is paused.
#pragma once

#include <cstdint>

enum { NOTICE_LINES_MAX = 2, NOTICE_TEXT_MAX = 16, NOTICE_SHOW_MS = 1000 };

// What the picture shows at `now_ms`: "PAUSED" first while paused, then the
// volume's line when a volume key was pressed less than NOTICE_SHOW_MS
// before (at `volume_key_ms`, below 0 for never). Returns the line count.
int varnNoticeLines(int paused, int muted, int volume, int64_t now_ms, int64_t volume_key_ms,
                    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX]);
// The gain of a volume in per cent (0 when muted or paused).
float varnVolumeGain(int volume, int muted, int paused);
// A volume after a step up (+1) or down (-1), held to 0..100.
int varnVolumeStep(int volume, int direction);

// A key-down of the show's window (SDL key code): 1 when it was one of the
// keys above and has acted.
int varnPlayerControlKey(int keycode, int repeat);
// Once a frame, after the show's picture: the gain for the frame's state and
// the notices drawn over the picture (nothing in an offline render).
void varnPlayerControlsFrame();
// The gain of the saved volume, before the sound starts.
void varnPlayerControlsStart();
