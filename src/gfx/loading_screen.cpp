// Loading screen: the progress bar, the fading loading-screen picture, and
// the full-screen textured quad they share with one scene.
#include "gfx/loading_screen.h"

#include "platform/gl_api.h"
#include "platform/display.h"
#include "platform/present.h"
#include "platform/window.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "core/timer.h"

float loading_progress = 0;
Texture *tex_loaderscreen = nullptr;
int64_t (*loading_clock)() = varnClockMs;
double loading_frame_interval_ms = 1000.0 / 60;
int loading_frames_drawn = 0;

// Bar growth per step: somewhat over 150 steps bring the bar near the right edge.
static const float progress_step = 0.1f;
// Where the system does not tell the display's refresh rate.
static const int assumed_refresh_rate = 60;

static int64_t last_frame_ms = 0;    // when the last loading frame was drawn
static int held_back = 0;            // the latest step's frame was not drawn
static float held_progress = 0;      // the progress that frame would have shown

// The frame of a step at progress p: the bar, the picture over it, presented.
static void draw_loading_frame(float p) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, screen_width, screen_height);
    glColor4f(1, 1, 1, 1);

    varnLoadOrtho(-1, 1, -1, 1, -1, 1);
    // The bar's frame: from the lower-left corner, 0.45 of a unit per bar unit.
    glTranslatef(-0.975f, -0.95f, 0);
    glScalef(0.45f, 0.45f, 1);

    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    float end = p / 4 + 0.1f;
    glBegin(GL_QUADS);
    glVertex2f(0, -0.075f);
    glVertex2f(end, -0.075f);
    glVertex2f(end, 0.075f);
    glVertex2f(0, 0.075f);
    glEnd();

    // The picture reaches full brightness after about 160 steps (p / 16 = 1).
    if (tex_loaderscreen) varnDrawFullscreen(tex_loaderscreen, p / 16, RF_ADD | RF_NO_DEPTH | RF_NO_CULL);

    varnSwapBuffers();
    loading_frames_drawn++;
}

int varnLoadingStep() {
    if (loading_done) return 0;
    float p = loading_progress;
    loading_progress += progress_step;
    int64_t now = loading_clock();
    if (p == 0) {
        // A load's first step: its frame shows at once, at the display's pace from then on.
        int rate = varnDisplayRefreshRate();
        loading_frame_interval_ms = 1000.0 / (rate > 0 ? rate : assumed_refresh_rate);
        // Scaled onto a window of another size, a frame costs a pass over the
        // whole window as well.
        if (varnPresentScales() && loading_frame_interval_ms < 1000.0 / SCALED_LOADING_FRAMES_PER_SECOND)
            loading_frame_interval_ms = 1000.0 / SCALED_LOADING_FRAMES_PER_SECOND;
    } else if (now - last_frame_ms < loading_frame_interval_ms) {
        held_back = 1;
        held_progress = p;
        return 1;
    }
    draw_loading_frame(p);
    last_frame_ms = now;
    held_back = 0;
    return 1;
}

void varnLoadingEnd() {
    if (loading_done || !held_back) return;
    draw_loading_frame(held_progress);
    last_frame_ms = loading_clock();
    held_back = 0;
}

void varnDrawFullscreen(const Texture *tex, float level, int flags) {
    varnPushState();

    glDepthFunc(GL_LESS);
    varnSetBlendByFlags(flags);  // no alpha test for a full-screen layer

    varnOrtho(flags);
    varnBindTexture(tex, flags);
    varnPlainLayerState();
    glColor4f(level, level, level, level);

    varnFullscreenQuad(0, 0, 1, 1);

    varnPopState();
}
