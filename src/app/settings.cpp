// Settings globals and the mapping between them and the dialog's controls.
#include "app/settings.h"

#include "gfx/render_target.h"

// The table, the screen-size globals and the dialog's buttons are kept in step here. A row's index
// is also its index in mode_checked, so reordering rows changes which radio button selects which
// size.
const DisplayMode display_modes[DISPLAY_MODE_COUNT] = {
    {"640x480", 640, 480, 512, 256},
    {"800x600", 800, 600, 512, 512},
    {"1024x768", 1024, 768, 1024, 512},
};

int desktop_width = 0, desktop_height = 0;

int varnScreenSizeAllowed(int width, int height) {
    return width >= SCREEN_WIDTH_MIN && width <= SCREEN_WIDTH_MAX && height >= SCREEN_HEIGHT_MIN &&
           height <= SCREEN_HEIGHT_MAX;
}

void varnSetScreenSize(int width, int height) {
    screen_width = width;
    screen_height = height;
    // Both dimensions must match a row: 800x600 takes 512x512 from the table, while 800x480 falls
    // through to the computed size.
    for (const DisplayMode &m : display_modes) {
        if (m.screen_width != width || m.screen_height != height) continue;
        rt_width = m.rt_width;
        rt_height = m.rt_height;
        return;
    }
    RenderTargetSize r = varnRenderTargetSize(width, height, 1);
    rt_width = r.width;
    rt_height = r.height;
}

void varnSetDefaultSettings() {
    fullscreen = 1;
    screen_width = 640;
    screen_height = 480;
    // Repeats the first table row's render target, since varnSetScreenSize is not called here;
    // change both together.
    rt_width = 512;
    rt_height = 256;
    vsync = 0;
    loop_music = 0;
    fsaa = 0;
    reduce_flashing = 0;
}

void varnSettingsFromControls(const DialogControls *c) {
    fullscreen = c->fullscreen ? 1 : 0;
    vsync = c->vsync ? 1 : 0;
    loop_music = c->loop ? 1 : 0;
    fsaa = c->fsaa ? 1 : 0;
    reduce_flashing = c->reduce_flashing ? 1 : 0;
    // Later checks win: a checked desktop or custom size replaces a table mode set here.
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++)
        if (c->mode_checked[i]) varnSetScreenSize(display_modes[i].screen_width, display_modes[i].screen_height);
    if (c->desktop_checked && desktop_width > 0) varnSetScreenSize(desktop_width, desktop_height);
    // A custom size out of range, such as 200x100, leaves the size set so far.
    if (c->custom_checked && varnScreenSizeAllowed(c->custom_width, c->custom_height))
        varnSetScreenSize(c->custom_width, c->custom_height);
}

void varnControlsFromSettings(DialogControls *c) {
    c->fullscreen = fullscreen;
    c->loop = loop_music;
    c->vsync = vsync;
    c->fsaa = fsaa;
    c->reduce_flashing = reduce_flashing;
    int in_table = 0;
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++) {
        c->mode_checked[i] =
            display_modes[i].screen_width == screen_width && display_modes[i].screen_height == screen_height;
        in_table |= c->mode_checked[i];
    }
    // The table comes first, so on a 1024x768 desktop that size checks its table row and exactly
    // one button ends up checked.
    c->desktop_checked = !in_table && desktop_width > 0 && screen_width == desktop_width &&
                         screen_height == desktop_height;
    c->custom_checked = !in_table && !c->desktop_checked;
    // Filled in even when the custom button is unchecked.
    c->custom_width = screen_width;
    c->custom_height = screen_height;
}
