// Program entry: options, start-up, the main loop, shutdown.
#include <unistd.h>

#include <cstdio>

#include "app/events.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/startup.h"
#include "core/fatal.h"
#include "devtools/output_dir.h"
#include "platform/data_dir.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

int main(int argc, char **argv) {
    varnAttachConsole();  // a Windows program's --help, messages and timers
    // Fatal errors and warnings show their box and restore the desktop.
    varnSetReportHooks(varnShowMessageBox, varnCloseWindow);
    varnSetDefaultSettings();
    Options options;
    switch (varnParseOptions(argc, argv, &options, stdout, stderr)) {
        case OPTIONS_EXIT_OK: return 0;
        case OPTIONS_EXIT_USAGE: return 2;
        case OPTIONS_RUN: break;
    }
    varnSetOutputDir(".");  // developer files go where the program was started
    varnEnterDataHome();    // relative "data/..." names resolve from here on
    varnInstallSignalHandlers();
    show_init(&options);
    show_main_loop();
    show_shutdown();
    return 0;
}
