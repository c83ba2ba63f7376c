// Message boxes captioned with the show title, over SDL.
//
// A box is shown only where somebody can answer it: not without a display
// (neither DISPLAY nor WAYLAND_DISPLAY), not under the offscreen or dummy
// video driver, not when QUARRYMOTH_NO_MESSAGE_BOXES is set (tests and CI).
#pragma once

// 1 when a message box can be shown to somebody.
int varnMessageBoxesAllowed();
// The error box (fatal non-zero) or the warning box; returns when it is closed.
// Has the signature of the report hook of core/fatal.h.
void varnShowMessageBox(int fatal, const char *text);
