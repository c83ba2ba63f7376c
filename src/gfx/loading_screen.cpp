// Loading screen: the progress bar, the fading loading-screen picture, and
// the full-screen textured quad they share with one scene.
#include "gfx/loading_screen.h"

#include "platform/gl_api.h"
#include "platform/display.h"
#include "platform/window.h"
#include "gfx/binding.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"

float loading_progress = 0;
Texture *tex_loaderscreen = nullptr;

// Bar growth per step: somewhat over 150 steps bring the bar near the right edge.
static const float progress_step = 0.1f;

int varnLoadingStep() {
    if (loading_done) return 0;
    float p = loading_progress;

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

    varnSwapLoadingFrame();
    loading_progress += progress_step;
    return 1;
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
