// Settings dialog (GTK 3). Until the dialog is built, start-up goes on with the
// settings from before the dialog.
#include "app/dialog.h"

int varnRunSetupDialog(const Options *) { return DIALOG_UNAVAILABLE; }
