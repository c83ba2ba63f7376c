// Platform layer: the events the main loop polls and hands to the window
// procedure of the window in use, and waits.
#pragma once

union SDL_Event;

void varnSleep(int ms);
// Polls at most one event; 1 if one was taken. A quit that SDL makes of a
// lost Wayland compositor ends the program instead (platform/video.h).
int varnPollEvent(SDL_Event *event);
// Hands an event to the window procedure of the window in use.
void varnDispatchEvent(const SDL_Event *event);
// Asks the main loop to quit the way closing the window does.
void varnPostQuit();
