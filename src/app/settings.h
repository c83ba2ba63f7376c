// Settings: the display-mode table and the mapping between the settings
// globals (platform/display.h) and the dialog's controls.
#pragma once

#include "platform/display.h"

// One row of the display-mode table: window size and render-target size.
struct DisplayMode {
    const char *label;  // the radio button's caption, also the --mode value
    int screen_width, screen_height;
    int rt_width, rt_height;
};

enum { DISPLAY_MODE_COUNT = 3 };
extern const DisplayMode display_modes[DISPLAY_MODE_COUNT];

// The states of the dialog's controls.
struct DialogControls {
    int fullscreen, loop, vsync, fsaa;
    int mode_checked[DISPLAY_MODE_COUNT];  // radio buttons 640x480, 800x600, 1024x768
};

// Pre-dialog defaults: full screen, 640 x 480, render target 512 x 256,
// VSync, Loop and FSAA off.
void varnSetDefaultSettings();

// Reads the controls into the settings in the Run order: fullscreen, vsync,
// loop, fsaa, then the first checked display mode (none checked keeps the
// current sizes).
void varnSettingsFromControls(const DialogControls *controls);

// The controls as the current settings would show them.
void varnControlsFromSettings(DialogControls *controls);

// The display-mode row for "640x480" etc., or null.
const DisplayMode *varnFindDisplayMode(const char *label);
