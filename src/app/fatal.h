// Fatal errors and warnings: the message boxes every subsystem reports through.
//
// Both write the text to stderr and show a box captioned with the show title.
// No box is shown where nobody can answer it: without a display, under the
// offscreen video driver, or when QUARRYMOTH_NO_MESSAGE_BOXES is set (tests
// and CI). varnFatal then restores the display, closes the window and ends
// the process with exit code 0; it never returns.
#pragma once

[[noreturn]] void varnFatal(const char *text);
void varnWarn(const char *text);

// 1 when a message box can be shown to somebody.
int varnMessageBoxesAllowed();
