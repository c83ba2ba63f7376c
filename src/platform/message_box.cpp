// Whether a message box may be shown, and the switches that stop them.
#include "platform/message_box.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/video.h"

static int boxes_off = 0;
static volatile sig_atomic_t box_interrupted = 0;

void varnMessageBoxesOff() { boxes_off = 1; }

void varnMessageBoxInterrupt() { box_interrupted = 1; }

int varnMessageBoxInterrupted() { return box_interrupted; }

int varnMessageBoxesAllowed() {
    if (boxes_off || box_interrupted) return 0;
    const char *off = getenv("QUARRYMOTH_NO_MESSAGE_BOXES");
    if (off && *off && strcmp(off, "0") != 0) return 0;
    if (varnHeadlessVideoDriver()) return 0;
    return varnMessageBoxScreen();
}
