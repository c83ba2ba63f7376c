// Renders the frames of the show's contact sheet (docs/show.jpg).
//
//   show_frames OUTPUT_DIR
//
// Starts the show as the program does (windowed 640 x 480, no dialog: window,
// capability checks, assets, loading frame, soundtrack), then draws each time
// of the table below the way the capture mode steps the show: the soundtrack
// is put at that time, so the pulse cloud hears the music there, and the
// frame is drawn for exactly that time. The letterbox area of each frame is
// written as OUTPUT_DIR/frame_NN.ppm, its comment the caption "time  section".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "app/startup.h"
#include "core/fatal.h"
#include "platform/gl_api.h"
#include "platform/capabilities.h"
#include "platform/data_dir.h"
#include "platform/display.h"
#include "platform/letterbox.h"
#include "platform/message_box.h"
#include "platform/present.h"
#include "platform/window.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/show_clock.h"

namespace {

// A few frames per section, on moments that show what the section is. The
// pulse cloud lights up on the kicks (every four beats), so its frames come
// a twentieth of a beat after one.
const float SHEET_TIMES[] = {
    0.2f,    1.3f,    2.07f,   3.32f,                    // intro cards
    4.3f,    5.1f,    5.7f,                              // tunnel
    6.03f,   6.6f,    7.4f,    8.05f,   9.55f,           // hall and words
    10.2f,                                               // tunnel rewind
    11.005f, 12.005f, 12.6f,   13.005f, 14.005f,         // credits cloud
    14.55f,  15.2f,   16.05f,  17.3f,   18.8f,   19.6f,  // words and hall
    20.755f, 21.255f, 21.755f,                           // cloud rush
    22.8f,   23.25f,  23.8f,   24.255f, 26.7f,   27.75f, // cuts
    29.2f,   30.1f,   30.6f,   32.05f,  34.9f,   35.9f,  // hall and tunnel
    36.875f, 37.125f, 37.375f, 38.1f,   38.5f            // finale
};

void write_letterbox(const char *path, const char *caption) {
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    int w = box.width, h = box.height;
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(box.x, box.y, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    FILE *f = fopen(path, "wb");
    if (!f) varnFatalf("cannot write %s", path);
    fprintf(f, "P6\n#%s\n%d %d\n255\n", caption, w, h);
    for (int row = h - 1; row >= 0; row--) fwrite(&rgb[(size_t)row * w * 3], 1, (size_t)w * 3, f);
    if (fclose(f) != 0) varnFatalf("cannot write %s", path);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: show_frames OUTPUT_DIR\n");
        return 2;
    }
    std::string out = argv[1];
    varnSetReportHooks(varnShowMessageBox, varnCloseWindow);
    varnSetDefaultSettings();
    fullscreen = 0;
    Options options = {1, -1};
    varnEnterDataHome();
    show_init(&options);

    int n = 0;
    for (float t : SHEET_TIMES) {
        varnSeekMs(varnPatternsToMs(t, music_tempo));
        show_timeline_at(t);
        char caption[64], path[64];
        snprintf(caption, sizeof caption, "%g  %s", t, show_section_at(t)->name);
        snprintf(path, sizeof path, "/frame_%02d.ppm", n++);
        write_letterbox((out + path).c_str(), caption);
        varnSwapBuffers();
        varnCheckGLError();
    }
    show_shutdown();
    printf("%d frames in %s\n", n, out.c_str());
    return 0;
}
