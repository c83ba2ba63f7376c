// Settings globals and the mapping between them and the dialog's controls.
#include "app/settings.h"

#include <cstring>

const DisplayMode display_modes[DISPLAY_MODE_COUNT] = {
    {"640x480", 640, 480, 512, 256},
    {"800x600", 800, 600, 512, 512},
    {"1024x768", 1024, 768, 1024, 512},
};

void varnSetDefaultSettings() {
    fullscreen = 1;
    screen_width = 640;
    screen_height = 480;
    rt_width = 512;
    rt_height = 256;
    vsync = 0;
    loop_music = 0;
    fsaa = 0;
}

void varnSettingsFromControls(const DialogControls *c) {
    fullscreen = c->fullscreen ? 1 : 0;
    vsync = c->vsync ? 1 : 0;
    loop_music = c->loop ? 1 : 0;
    fsaa = c->fsaa ? 1 : 0;
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++) {
        if (!c->mode_checked[i]) continue;
        screen_width = display_modes[i].screen_width;
        screen_height = display_modes[i].screen_height;
        rt_width = display_modes[i].rt_width;
        rt_height = display_modes[i].rt_height;
    }
}

void varnControlsFromSettings(DialogControls *c) {
    c->fullscreen = fullscreen;
    c->loop = loop_music;
    c->vsync = vsync;
    c->fsaa = fsaa;
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++)
        c->mode_checked[i] =
            display_modes[i].screen_width == screen_width && display_modes[i].screen_height == screen_height;
}

const DisplayMode *varnFindDisplayMode(const char *label) {
    for (const DisplayMode &m : display_modes)
        if (strcmp(m.label, label) == 0) return &m;
    return nullptr;
}
