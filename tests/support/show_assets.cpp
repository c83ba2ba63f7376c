// The show's assets, loaded once per test process.
#include "support/show_assets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/display.h"
#include "show/assets.h"
#include "support/gl_context.h"

// Brings up the GL context, then settles the working directory before loading the assets.
void varnTestLoadShowAssets() {
    static int loaded = 0;
    if (loaded) return;
    loaded = 1;
    varnTestOpenContext(640, 480);
    // A chdir lasts for the whole process, so later relative paths also resolve against the build
    // directory.
    if (access("data/loaderscreen.jpg", R_OK) != 0 && chdir(QUARRYMOTH_BINARY_DIR) != 0) {
        perror("cannot enter the build directory " QUARRYMOTH_BINARY_DIR);
        abort();
    }
    load_assets();
    loading_done = 1;
}
