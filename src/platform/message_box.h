// Message boxes captioned with the show title: GTK 3 on Unix
// (unix/message_box.cpp), MessageBox on Windows (win32/message_box.cpp).
//
// A box is shown only where somebody can answer it: not in a batch render
// (varnMessageBoxesOff), not after a quit signal, not without a display
// (neither DISPLAY nor WAYLAND_DISPLAY), not under the offscreen or dummy
// video driver, not when QUARRYMOTH_NO_MESSAGE_BOXES is set (tests and CI),
// and not where the toolkit cannot open the display; the text is on stderr
// in every case (core/fatal.h writes it there first). The box is modal, kept
// above other windows, with the error or warning icon, the text as it is and
// one OK button (Enter, Escape or the close box answer it too). A quit
// signal (varnMessageBoxInterrupt, from the signal handler) closes an open
// box within a tenth of a second: after a fatal error the program then ends
// with the fatal code as always, after a warning it restores the desktop
// and exits 0, as the signal would have ended it without the box.
#pragma once

// No box from now on: a batch render has nobody to answer it.
void varnMessageBoxesOff();
// Async-signal-safe: a quit signal arrived; no box from now on, an open one closes.
void varnMessageBoxInterrupt();
// 1 once varnMessageBoxInterrupt has been called.
int varnMessageBoxInterrupted();
// 1 when a message box can be shown to somebody.
int varnMessageBoxesAllowed();
// The system's part of that: a display named (Unix), the desktop (Windows).
int varnMessageBoxScreen();
// The error box (fatal non-zero) or the warning box; returns when it is closed.
// Has the signature of the report hook of core/fatal.h.
void varnShowMessageBox(int fatal, const char *text);
