// The show window's event handler: quitting and the clock keys.
//
// Closing the window posts a quit (unless the first window is being replaced
// by the multisample one); Escape increments the quit counter. Pause (or
// Space) toggles the pause; Page Up / Page Down (or the Left / Right arrows)
// seek one pattern back / forward; Home seeks to the start. Keys act on
// key-down, so the keyboard's auto-repeat repeats them. F11 and Alt+Enter
// toggle full screen (not repeated while held), the show and its music
// running on; a window's size change re-scales the picture from the next frame.
// Any other key goes to the volume and mute keys (app/player_controls.h).
#pragma once

union SDL_Event;

void varnWndProc(const SDL_Event *event);

// Installs SIGINT and SIGTERM handlers (on Windows the console's control
// handler: Ctrl+C, closing the console) that request the quit like Escape;
// a second one during a video stops it at once (devtools/video_export.h).
void varnInstallSignalHandlers();
