// Volume, mute and the notices.
#include "app/player_controls.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "app/notice_overlay.h"
#include "app/saved_settings.h"
#include "core/timer.h"
#include "devtools/frame_capture.h"
#include "sound/show_clock.h"
#include "sound/sound_gain.h"

// Turns key presses into changes of the saved volume and mute, and turns that saved state into a
// sound gain and on-screen notices. The key handler sets no gain itself: it edits saved_settings,
// stamps volume_key_ms and marks the settings changed. The per-frame function then reads those
// values with the pause state, sets the gain and draws the lines, so a press is heard and seen
// from the next frame call on.
enum ControlAction { CONTROL_MUTE, CONTROL_UP, CONTROL_DOWN };

struct ControlKey {
    SDL_Keycode key;
    ControlAction action;
};

// The "+" key of most layouts is "=" unshifted.
static const ControlKey control_keys[] = {
    {SDLK_M, CONTROL_MUTE},      {SDLK_MUTE, CONTROL_MUTE},
    {SDLK_PLUS, CONTROL_UP},     {SDLK_EQUALS, CONTROL_UP},       {SDLK_KP_PLUS, CONTROL_UP},
    {SDLK_VOLUMEUP, CONTROL_UP}, {SDLK_MINUS, CONTROL_DOWN},      {SDLK_KP_MINUS, CONTROL_DOWN},
    {SDLK_VOLUMEDOWN, CONTROL_DOWN},
};

static int64_t volume_key_ms = -1;  // when the last volume key was pressed, -1 never

int varnNoticeLines(int paused, int muted, int volume, int64_t now_ms, int64_t key_ms,
                    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX]) {
    int n = 0;
    if (paused) snprintf(lines[n++], NOTICE_TEXT_MAX, "PAUSED");
    // A key pressed at 5000 shows its line up to 5999 and loses it at 6000.
    if (key_ms >= 0 && now_ms >= key_ms && now_ms - key_ms < NOTICE_SHOW_MS) {
        if (muted) snprintf(lines[n++], NOTICE_TEXT_MAX, "MUTE");
        else snprintf(lines[n++], NOTICE_TEXT_MAX, "VOLUME %d%%", volume);
    }
    return n;
}

float varnVolumeGain(int volume, int muted, int paused) {
    if (muted || paused) return 0.0f;
    // The cast keeps the division from truncating to 0 below full volume; 70 of 100 gives 0.7,
    // squared 0.49.
    float f = static_cast<float>(volume) / VOLUME_MAX;
    return f * f;
}

int varnVolumeStep(int volume, int direction) {
    int v = volume + direction * VOLUME_STEP;
    return v < 0 ? 0 : v > VOLUME_MAX ? VOLUME_MAX : v;
}

int varnPlayerControlKey(int keycode, int repeat) {
    for (const ControlKey &k : control_keys) {
        if (k.key != static_cast<SDL_Keycode>(keycode)) continue;
        if (k.action == CONTROL_MUTE) {
            // A held mute key counts as handled but must not toggle again, or the mute would flip
            // with each repeat.
            if (repeat) return 1;
            saved_settings.muted = !saved_settings.muted;
        } else {
            saved_settings.muted = 0;
            saved_settings.volume = varnVolumeStep(saved_settings.volume, k.action == CONTROL_UP ? 1 : -1);
        }
        volume_key_ms = varnClockMs();
        varnSettingsChanged();
        return 1;
    }
    return 0;
}

void varnPlayerControlsStart() { varnSetSoundGain(varnVolumeGain(saved_settings.volume, saved_settings.muted, 0)); }

void varnPlayerControlsFrame() {
    // A capture leaves here before the gain is set or a notice can get into its frames.
    if (capture_mode) return;
    // Started muted (as the settings keep it): said on the first frames.
    static int first_frame = 1;
    if (first_frame && saved_settings.muted) volume_key_ms = varnClockMs();
    first_frame = 0;
    int paused = paused_at != 0.0f;
    varnSetSoundGain(varnVolumeGain(saved_settings.volume, saved_settings.muted, paused));
    char lines[NOTICE_LINES_MAX][NOTICE_TEXT_MAX];
    int n = varnNoticeLines(paused, saved_settings.muted, saved_settings.volume, varnClockMs(), volume_key_ms, lines);
    if (n > 0) varnDrawNotice(lines, n);
}
