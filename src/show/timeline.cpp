// The show script: a frame plan drawn with the scenes and the screen effects.
#include "show/timeline.h"

#include "core/random.h"
#include "devtools/frame_capture.h"
#include "gfx/effects.h"
#include "gfx/flash_limiter.h"
#include "gfx/render_state.h"
#include "gfx/render_target.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/letterbox.h"
#include "show/assets.h"
#include "show/frame_plan.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/card_zoom.h"
#include "show/scenes/chrome_model.h"
#include "show/scenes/party_name.h"
#include "show/scenes/pulse_cloud.h"
#include "show/scenes/scene_helpers.h"
#include "show/scenes/star_field.h"
#include "show/scenes/tunnel_logo.h"
#include "sound/band_analysis.h"
#include "sound/show_clock.h"

namespace {

// The frame warp and the overlay grids: 16 x 9 cells, as in the scenes.
const int GRID_COLUMNS = 16, GRID_ROWS = 9;

void draw_scene(const PlanDraw &d) {
    scene_steady = d.steady;
    switch (d.scene) {
    case PLAN_CARD_ZOOM: scene_card_zoom(d.t, d.level, d.zoom, d.option); break;
    case PLAN_TUNNEL_LOGO: scene_tunnel_logo(d.t, d.level); break;
    case PLAN_PARTY_NAME: scene_party_name(d.t, d.level, d.option); break;
    case PLAN_WORDS_LIGHTS: scene_words_lights(d.t, d.level); break;
    case PLAN_WORDS_BALLS: scene_words_balls(d.t, d.level); break;
    case PLAN_CHROME_MODEL: scene_chrome_model(d.t, d.level); break;
    case PLAN_PULSE_CLOUD: scene_pulse_cloud(d.t, d.level); break;
    case PLAN_LOGO: scene_logo(d.t, d.level); break;
    }
    scene_steady = 0;
}

void draw_planned(const PlanDraw &d) {
    if (timeline_fast_path && plan_draw_adds_nothing(&d)) {
        // Left out, but counted as drawn: the statistics do not depend on the shortcut.
        if (d.call == DRAW_WARP_GRID) varnCountWarpGrid(GRID_COLUMNS, GRID_ROWS);
        return;
    }
    switch (d.call) {
    case DRAW_SCENE: draw_scene(d); break;
    case DRAW_PICTURE: varnDrawPicture(*d.tex, d.x, d.y, d.zoom, d.sx, d.sy, d.angle, d.level, d.flags); break;
    case DRAW_PICTURE_AT: varnDrawPictureAt(*d.tex, d.x, d.y, d.zoom, d.sx, d.sy, d.angle, d.level, d.flags); break;
    case DRAW_WARP_GRID:
        glDisable(GL_ALPHA_TEST);
        glColor4f(d.level, d.level, d.level, d.level);
        varnWarpGrid(*d.tex, GRID_COLUMNS, GRID_ROWS, d.t, warp_wobble_drift, 1.0f, 1.0f, d.flags);
        break;
    }
}

void phase_done(int phase) {
    if (frame_phase_hook) frame_phase_hook(phase);
}

// The glow over the letterbox, the end card, the colour layers and the grain
// as one pass where the effects can fold them (the same picture, up to
// rounding steps); 0 when they cannot, with the grain's offset drawn either way.
int draw_letterbox_folded(const FramePlan *plan, const FilmGrain *grain) {
    ScreenLayer layers[PLAN_MAX_FINISH + 1];
    int n = 0;
    for (int i = 0; i < plan->finish_count; i++) {
        const PlanDraw &d = plan->finish[i];
        if (plan_draw_adds_nothing(&d)) continue;
        if (d.call != DRAW_PICTURE) return 0;
        varnPictureLayer(&layers[n++], *d.tex, d.x, d.y, d.zoom, d.sx, d.sy, d.angle, d.level, d.flags);
    }
    film_grain_layer(grain, &layers[n++]);
    if (!varnDrawChainFolded(rt_chain, 0, layers, n)) return 0;
    film_grain_state();
    return 1;
}

// The captured frame back through the wobbling grid, then the glow chain.
void draw_frame_glow(const PlanGlow &g) {
    varnCaptureFrame(rt_frame);
    varnWarpGrid(rt_frame, GRID_COLUMNS, GRID_ROWS, 4 * g.warp_time, warp_wobble, 0.05f * g.warp_amp,
                 0.1f * g.warp_amp, RF_RT_VIEWPORT);
    phase_done(PHASE_WARP);
    if (g.zoom == 1)
        varnZoomChain(rt_chain, 1, 1.0f, g.colour);
    else
        varnBlurChain(rt_chain, 1, 1.0f, g.colour);
    phase_done(PHASE_CHAIN);
}

// The generator state a captured frame at stream position ms starts from: the
// position's bits mixed through (murmur's finaliser), so that neighbouring
// frames get unrelated grain.
uint32_t offline_frame_seed(int ms) {
    uint32_t h = static_cast<uint32_t>(ms) + 0x9e3779b9u;
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// The star fields of an offline render, built from a fixed state before its
// first frame (played, they are built from wherever the generator is when
// their scene first draws).
const uint32_t OFFLINE_STARS_SEED = 0x51a25eedu;

// Step 1: the show time. The capture mode steps the stream instead, at a fixed
// frame rate of show time, and writes each finished frame out after the grain.
// Offline, a frame depends on its position alone, not on the frames drawn
// before it (a video's frames are shared out between processes): the star
// fields are built first, and the generator starts every frame afresh.
float timeline_time() {
    if (!capture_mode) return varnGetTime();
    if (!tunnel_stars.calls || !party_stars.calls) {
        random_seed = OFFLINE_STARS_SEED;
        star_field_use(&tunnel_stars);
        star_field_use(&party_stars);
    }
    random_seed = offline_frame_seed(capture_start_ms + varnCaptureFrameMs(capture_frame, capture_fps));
    return varnCaptureStep();
}

}  // namespace

int timeline_fast_path = 1;
void (*frame_phase_hook)(int phase) = nullptr;

void draw_frame_plan(const FramePlan *plan) {
    varnResetCounts();
    int i = 0;
    for (; i < plan->draw_count && plan->draws[i].layer == LAYER_MAIN_SCENE; i++) draw_planned(plan->draws[i]);
    phase_done(PHASE_SCENE);
    for (; i < plan->draw_count; i++) draw_planned(plan->draws[i]);
    phase_done(PHASE_OVERLAYS);
    draw_frame_glow(plan->glow);
    FilmGrain grain = {0, 0};
    int folded = 0;
    if (timeline_fast_path) {
        grain = film_grain_offsets();
        folded = draw_letterbox_folded(plan, &grain);
    }
    if (!folded) varnDrawChain(rt_chain, 1.0f, 0);
    phase_done(PHASE_COMPOSITE);
    if (!folded)
        for (i = 0; i < plan->finish_count; i++) draw_planned(plan->finish[i]);
    phase_done(PHASE_FINISH);
    if (!timeline_fast_path)
        draw_film_grain();
    else if (!folded)
        draw_film_grain_at(&grain);
    phase_done(PHASE_GRAIN);
}

// The copy of the picture a cut fades from: the letterbox's size, made when
// first needed (the show as made never needs it), copied from the frame.
static Texture *cut_fade_frame;

static Texture *capture_fade_frame() {
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    if (!cut_fade_frame) cut_fade_frame = varnCreateFrameTexture(box.width, box.height);
    varnCaptureRect(cut_fade_frame, box.x, box.y, box.width, box.height);
    return cut_fade_frame;
}

void draw_cut_fade(const FramePlan *plan, CutFade fade) {
    // The outgoing picture, then the incoming one from the same generator
    // state (the same grain), so that the frame holds nothing but the two.
    uint32_t seed = random_seed;
    FramePlan outgoing;
    plan_frame(fade.from, &outgoing, plan->steady);
    draw_frame_plan(&outgoing);
    if (fade.weight <= 0) return;
    Texture *before = capture_fade_frame();
    random_seed = seed;
    draw_frame_plan(plan);
    varnDrawFrameOver(before, 1 - fade.weight, 0);
}

void timeline_prepare() {
    // Chain steps: the ring and the zoom glow, the first level squared.
    varnBlurChain(rt_chain, 1, 1.0f, colour_white);
    varnZoomChain(rt_chain, 1, 1.0f, colour_white);
    // The finale's plan with the end card has all four finish layers; the
    // frames meet the grain under none, some or all of them (a colour layer
    // too faint to count is left out).
    FramePlan plan;
    plan_frame(37.6f, &plan);
    const FilmGrain grain = {0, 0};
    for (int end_card = 0; end_card <= 1; end_card++) {
        for (int colours = 0; colours < plan.finish_count; colours++) {
            ScreenLayer layers[PLAN_MAX_FINISH + 1];
            int n = 0;
            for (int i = 1 - end_card; i <= colours; i++) {
                const PlanDraw &d = plan.finish[i];
                varnPictureLayer(&layers[n++], *d.tex, d.x, d.y, d.zoom, d.sx, d.sy, d.angle, 0.5f, d.flags);
            }
            film_grain_layer(&grain, &layers[n++]);
            varnDrawChainFolded(rt_chain, 0, layers, n);
        }
    }
    // The cut fades' copy and its pass over the frame.
    if (reduce_flashing) varnDrawFrameOver(capture_fade_frame(), 0.5f, 0);
    glFinish();
}

void show_timeline_at(float t) {
    varnAnalyse();
    FramePlan plan;
    plan_frame(t, &plan, reduce_flashing);
    CutFade fade = plan_cut_fade(t, reduce_flashing);
    if (fade.weight < 1)
        draw_cut_fade(&plan, fade);
    else
        draw_frame_plan(&plan);
}

// The flash limiter on the finished frame (a video's frames are limited in
// the order they are encoded instead): the show time passed since the last
// frame, in seconds.
static void limit_flashing(float t) {
    static float last_t = 0.0f;
    float seconds = (t - last_t) * 16 * 60 / SHOW_TEMPO;
    last_t = t;
    if (capture_mode != CAPTURE_VIDEO) varnFlashLimitFrame(seconds);
}

void show_timeline() {
    float t = timeline_time();
    show_timeline_at(t);
    if (reduce_flashing) limit_flashing(t);
    if (capture_mode) varnDumpFrame();
}
