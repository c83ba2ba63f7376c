// The settings dialog: display mode, full screen, Loop, VSync and FSAA.
//
// Modal, before any other window exists. Its start state comes from the
// settings and the command line; Run reads the controls into the settings.
#pragma once

struct Options;

enum { DIALOG_EXIT = 0, DIALOG_RUN = 1, DIALOG_UNAVAILABLE = -1 };

// DIALOG_RUN after Run (settings updated), DIALOG_EXIT after Exit, Escape or
// the close box, DIALOG_UNAVAILABLE when no dialog can be shown (the settings
// keep their values).
int varnRunSetupDialog(const Options *options);
