// The display settings globals, with their pre-dialog values.
#include "platform/display.h"

int fullscreen = 1;
int screen_width = 640, screen_height = 480;
int window_width = 0, window_height = 0;
int rt_width = 512, rt_height = 256;
int vsync = 0;
int loop_music = 0;
int fsaa = 0;
int reduce_flashing = 0;
int rt_tex_width = 0, rt_tex_height = 0;
int loading_done = 0;
