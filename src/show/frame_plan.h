// The frame plan: what the show draws at one show time, decided apart from
// the drawing.
//
// plan_frame turns a show time t (in patterns) into a FramePlan: the main
// scene with its arguments, the overlay layers the beat switches on, the
// values of the frame warp and the glow, the end card and the three colour
// layers. It is a pure function of t (no state, no GL, no clock), so a frame
// reached by playing and the same frame reached by a seek are planned alike,
// and the script can be checked as tables. The timeline (show/timeline.h)
// draws a plan.
//
// The script is written for t from 0 to 39.5: intro cards, tunnel, chrome
// hall and beat words, pulse cloud, ... and the party-name finale with the
// end card. Later times keep the finale. Times before 0 are planned as 0.
//
// With `steady` set (the reduced-flashing show) the plan chooses the safe
// form of everything the script flashes, as an edit for broadcast would:
// strobes held on their picture or slowed to a smooth pulse every two beats,
// sawtooth chops and flickers made smooth, light flashes with a soft rise
// and a capped glow, the burn-out a slower rise that stops short of white,
// the red strobe a steady red under the slowed pulse, picture and frame
// changes at most once every two beats where they were faster, the record
// laid over the hall rising over a beat. Motion, scenes, words and the
// beat's accents (a rise and fall of light or size) stay. The opening (to
// pattern 1) and the credits cloud, within the limits as made, are planned
// as made. Unset, the plan is the show as made.
//
// Textures are named by the address of their asset global (&tex_photo[34]),
// so a plan can be made and compared before any texture exists.
#pragma once

struct Texture;

// The routine a planned draw calls.
enum PlanCall {
    DRAW_SCENE,       // a scene routine (PlanScene) with t, level and, where it has them, zoom and option
    DRAW_PICTURE,     // varnDrawPicture: (x, y) is the texture-space offset (ds, dt)
    DRAW_PICTURE_AT,  // varnDrawPictureAt: (x, y) moves the quad
    DRAW_WARP_GRID    // varnWarpGrid of tex through the 16 x 9 drifting wobble grid (amplitude and
                      // extra 1) at time t, with alpha testing off and the colour (level, level, level, level)
};

// The scene routines the script calls.
enum PlanScene {
    PLAN_CARD_ZOOM,     // scene_card_zoom(t, level, zoom, option = with_background)
    PLAN_TUNNEL_LOGO,   // scene_tunnel_logo(t, level)
    PLAN_PARTY_NAME,    // scene_party_name(t, level, option = full)
    PLAN_WORDS_LIGHTS,  // scene_words_lights(t, level)
    PLAN_WORDS_BALLS,   // scene_words_balls(t, level)
    PLAN_CHROME_MODEL,  // scene_chrome_model(t, level)
    PLAN_PULSE_CLOUD,   // scene_pulse_cloud(t, level)
    PLAN_LOGO           // scene_logo(t, level): the logo over the picture
};

// Which part of the script a draw belongs to: the main scene, the fourteen
// overlay layers in their drawing order, the end card and the colour layers.
enum PlanLayer {
    LAYER_MAIN_SCENE,
    LAYER_WARPED_TEXTURES,
    LAYER_PHOTO_STROBE,
    LAYER_PLATFORM_STROBE,
    LAYER_PLATFORMS_IN_TURN,
    LAYER_SPIRAL_FLASH,
    LAYER_ZOOM_TRAIL,
    LAYER_PHOTO_FLASHES,
    LAYER_SIDE_PICTURES,
    LAYER_BALL_MASK,
    LAYER_PHOTO_PAIR,
    LAYER_BALL_WOBBLE,
    LAYER_CARD_ZOOM_OVERLAY,
    LAYER_LONG_FLASH,
    LAYER_LOGO_HITS,
    LAYER_END_CARD,
    LAYER_COLOUR_LAYERS
};

// One call of the frame. Fields a call does not use are 0.
struct PlanDraw {
    int layer;            // PlanLayer
    int call;             // PlanCall
    int scene;            // PlanScene, for DRAW_SCENE
    Texture *const *tex;  // the asset global's slot, for pictures and grids
    float t;              // scene time, or the grid's time
    float x, y;           // picture offset or position
    float zoom;           // picture zoom; the card-zoom scene's record size
    float sx, sy, angle;  // picture scale and rotation (degrees)
    float level;          // brightness (a grid's colour)
    int option;           // scene_card_zoom's with_background, scene_party_name's full
    int flags;            // render and texture flags of pictures and grids
    int steady;           // scenes: draw the steady form (scene_steady)
};

// The frame warp and the glow over the captured frame.
struct PlanGlow {
    float level;      // glow_level after the main scene, the overlays and the fade from 38
    int zoom;         // zoom_glow: 1 selects the radial zoom glow instead of the ring blur
    float warp_amp;   // warp_amp_a = warp_amp_b: the frame warp's amplitude and bend
    float warp_time;  // time of the frame warp (4 x warp_time is handed to the grid)
    float pulse;      // glow_pulse
    float colour[4];  // the glow's tint, its RGB already scaled by pulse x level x 0.875
};

enum {
    PLAN_MAX_DRAWS = 32,  // main scene and overlays: 19 at most (30 if every layer were on at once)
    PLAN_MAX_FINISH = 4   // end card and the three colour layers
};

struct FramePlan {
    float t;
    int steady;  // planned in the safe forms
    PlanDraw draws[PLAN_MAX_DRAWS];  // drawn in order, then captured and warped
    int draw_count;
    PlanGlow glow;
    PlanDraw finish[PLAN_MAX_FINISH];  // drawn over the glow, before the film grain
    int finish_count;
};

// Plans the frame at show time t; steady: in the safe forms.
void plan_frame(float t, FramePlan *plan, int steady = 0);

// 1 when drawing d cannot change the picture: a picture or grid layer that
// adds (RF_ADD), screens (RF_SCREEN) or lays over (RF_ALPHA) its texture, the
// first of those its flags choose, at a level below half a step of eight bits
// (PLAN_LEVEL_NOTHING): its fragments round to 0, and adding or screening 0,
// or laying something over at alpha 0, keeps the picture. Scenes clear and
// always draw; multiplying layers always count.
int plan_draw_adds_nothing(const PlanDraw *d);
#define PLAN_LEVEL_NOTHING (0.5f / 255)

// Cuts softened in the safe forms. Every change of the main scene falls on
// a beat; in the steady plan, a hard one (another scene routine, or the
// same one with its light jumping by half or more)
// passes through a short cross-fade, as an edit for broadcast would: from
// the picture at the cut's last moment, held, to the picture planned now,
// over CUT_FADE_SPAN after the cut. Cuts where the plan is as made (the
// opening, the credits cloud) stay cuts, and so does every change of the
// overlay layers: their safe forms are planned with them.
struct CutFade {
    float from;    // show time of the outgoing picture (the cut's last moment); t itself when not fading
    float weight;  // the picture planned at t: 0 at the cut, rising smoothly to 1 at the end of the fade
};
#define CUT_FADE_SPAN (1.0f / 48)  // a third of a beat: 0.145 s at 138 beats a minute
// The moment before a cut that stands for its last frame.
#define CUT_LAST_MOMENT (1.0f / 4096)
// 1 when the beat at show time c starts with a hard cut in the steady plan.
int plan_hard_cut(float c);
// The fade at show time t (weight 1: none); steady 0: never a fade.
CutFade plan_cut_fade(float t, int steady);

// The show's sections as the main scenes lay them out, for captions and
// per-section figures. The last one runs on past the end of the script.
struct ShowSection {
    float from, to;
    const char *name;
};
extern const ShowSection show_sections[];
extern const int show_section_count;
// The section that holds t (the first for t below 0).
const ShowSection *show_section_at(float t);

// The end of the script in patterns: the end card has faded out.
#define SHOW_SCRIPT_END 39.5f
// The soundtrack the script plays over: SHOW_SOUNDTRACK_END patterns of 16
// beats at SHOW_TEMPO beats per minute (278.26 s: the show's length, 4:38),
// silent after the script's end. Whole numbers: the build reads them too,
// for the length the manual page gives.
#define SHOW_SOUNDTRACK_END 40
#define SHOW_TEMPO 138
