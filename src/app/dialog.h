// The settings dialog: display mode, full screen, Loop, VSync, FSAA and
// Reduce flashing, under a line warning of the show's flashing lights.
//
// Modal, before any other window exists. Its start state comes from the
// settings and the command line; Run reads the controls into the settings.
// When varnRunSetupDialog returns, the toolkit has no window left and no
// event pending: the show's own window may open at once.
#pragma once

struct Options;
struct DialogControls;

enum { DIALOG_EXIT = 0, DIALOG_RUN = 1, DIALOG_UNAVAILABLE = -1 };

// DIALOG_RUN after Run (settings updated), DIALOG_EXIT after Exit, Escape, the
// close box or a quit signal (quit_requested raised while it is open),
// DIALOG_UNAVAILABLE when no dialog can be shown: no display, the toolkit
// cannot start, or SDL is told to use its offscreen or dummy video driver
// (the settings keep their values).
int varnRunSetupDialog(const Options *options);

// The controls as the dialog opens: the current settings, with VSync checked
// unless the command line said --no-vsync (without a dialog VSync stays off
// unless --vsync was given).
void varnGetDialogStartState(const Options *options, DialogControls *controls);
