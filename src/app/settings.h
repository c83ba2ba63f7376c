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

// The sizes the show renders at, the table's and any other (--mode WxH, the
// desktop's): 320x240 to 7680x4320.
enum { SCREEN_WIDTH_MIN = 320, SCREEN_HEIGHT_MIN = 240, SCREEN_WIDTH_MAX = 7680, SCREEN_HEIGHT_MAX = 4320 };
int varnScreenSizeAllowed(int width, int height);

// The desktop's size, measured before the dialog for --mode desktop and the
// dialog's "Desktop (WxH)" button; 0 x 0 when none was found.
extern int desktop_width, desktop_height;

// Sets the render size and its render target: the table's row for its three
// modes, otherwise the render-target rule's region (gfx/render_target.h) for
// a driver with non-power-of-two textures. Start-up settles the render
// target once the driver is known (the same for the three modes).
void varnSetScreenSize(int width, int height);

// The states of the dialog's controls.
struct DialogControls {
    int fullscreen, loop, vsync, fsaa;
    int mode_checked[DISPLAY_MODE_COUNT];  // radio buttons 640x480, 800x600, 1024x768
    int desktop_checked;                   // "Desktop (WxH)": desktop_width x desktop_height
    // A size from the command line that is none of the above, offered as a
    // button of its own.
    int custom_checked;
    int custom_width, custom_height;
    int reduce_flashing;  // "Reduce flashing"
};

// Pre-dialog defaults: full screen, 640 x 480, render target 512 x 256,
// VSync, Loop, FSAA and Reduce flashing off.
void varnSetDefaultSettings();

// Reads the controls into the settings in the Run order: fullscreen, vsync,
// loop, fsaa, reduce flashing, then the checked display mode (the table's rows, the desktop,
// the command line's size; none checked keeps the current sizes).
void varnSettingsFromControls(const DialogControls *controls);

// The controls as the current settings would show them: the table's row of
// the size, else the desktop's button, else the size's own button.
void varnControlsFromSettings(DialogControls *controls);
