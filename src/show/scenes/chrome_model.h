// Chrome model scene: the eleven-part hall flying through its moves over
// three parallax star layers, lit by a flickering positional light, with 251
// picture satellites, glow halos, a photo screen and, in some stretches, the
// beat word.
//
// scene_chrome_model owns the frame (background, star layers, camera, which
// pieces are shown when); draw_chrome_model draws the model with its
// satellites and halos into the current camera; draw_model_satellite draws one
// satellite. Every frame is a function of the scene time t (patterns) and the
// level alone; t is never negative where the timeline calls the scene.
//
// The decisions (star roll, field of view, the move of each window and its
// transform steps, the light, which pieces are drawn, satellite placement and
// pictures) are plain functions below; only the draw routines talk to GL.
// The moves are not blended: at a window boundary the transform jumps.
//
// Two shortcuts keep the picture and are on by default (chrome_fast_path = 1):
// the satellites are drawn in batches, one triangle array per picture with
// each tile's corners transformed on the CPU by its own transform (pixel
// differences only from rounding); and parts 1 to 9, whose second texture
// unit only passes the map through, are drawn with that unit switched off.
// chrome_fast_path = 0 draws exactly the straightforward way: one
// draw_model_satellite per satellite and both units on.
#pragma once

#include "core/vecmath.h"
#include "gfx/render_state.h"

struct Texture;

enum { CHROME_SATELLITE_COUNT = 251, CHROME_GLOW_COUNT = 48 };

// The four moves, chosen by window.
enum ChromeMoveKind {
    CHROME_CRUISE,  // any other time
    CHROME_ENTER,   // 16.5 < t < 18.5: slides in, then rises
    CHROME_SWOOP,   // 18.5 < t < 20.5
    CHROME_FINALE,  // 28.5 <= t < 30.5: the parts fly apart and fade in its last half pattern
};

enum { MOVE_TRANSLATE, MOVE_ROTATE, MOVE_SCALE };

// One model-view step: translate by (x, y, z), rotate by angle degrees about
// the axis (x, y, z), or scale by (x, y, z).
struct MoveStep {
    int op;
    float angle;
    float x, y, z;
};

enum { CHROME_MOVE_MAX_STEPS = 6 };

// The move of the current window and what it switches.
struct ChromeMove {
    int kind;        // ChromeMoveKind
    int satellites;  // satellites, photo screen (and halo sets 2 and 3 when glow is off)
    int glow;        // glow set 1 on the vertices of the ribs
    float sep;       // separation of the parts (finale)
    float spread;    // satellite spread e (finale)
    float fade;      // factor on the light colour: 1, falling to 0 in the finale's last half pattern
    float burst;     // E = (2(t - 30))^5 in the finale's last half pattern, else 0
    float spin;      // factor on the model's turn about its axis: 1, steady less
    int step_count;
    MoveStep steps[CHROME_MOVE_MAX_STEPS];
};

// The flickering positional light.
struct ChromeLight {
    float flicker;    // P = (1 - fmod(64t, 1))^4, four sharp pulses per beat
    float colour[4];
    Vec3 position;
    float range;      // 10P + 5
};

// One satellite's place in the satellite frame, its turn (fraction of a full
// turn about y) and its kind 0..17.
struct SatellitePlacement {
    Vec3 pos;
    float turn;
    int kind;
};

// Picture families of the satellites.
enum { SAT_F, SAT_FF, SAT_ANI0, SAT_ALIEN };

struct SatellitePicture {
    int family;  // SAT_*
    int index;   // into tex_f, tex_ff, tex_ani0, or 0 c64 / 1 pc / 2 amiga
};

// 1 (default): the shortcuts above; 0: the straightforward drawing.
extern int chrome_fast_path;

// --- the frame -------------------------------------------------------------
void scene_chrome_model(float t, float level);
// Draws into the current camera; eye and target are handed to the particle
// renderer for its depth keys. Leaves the model-view matrix as it found it.
void draw_chrome_model(const CameraEye *eye, const Vec3 *target, float t, float level);
// One picture tile at pos, scaled, turned `turn` of a full turn about y.
void draw_model_satellite(const Vec3 *pos, float scale, float turn, int kind, float brightness,
                          float t);
// Two pieces of draw_chrome_model, drawn in the model's frame (z up): all 251
// satellites at spread e and brightness (batched or one call each, as
// chrome_fast_path says), and the screen panel showing the current
// photograph, black on every other 1/128 pattern, moved by the separation.
void draw_chrome_satellites(float t, float spread, float brightness);
void draw_chrome_photo_screen(float t, float level, float sep);

// --- decisions ---------------------------------------------------------------
// Roll of the star layers in degrees: rolls during 8.25..10 and 16.75..18.5,
// rests at 90 during 18.5..20.5, 0 elsewhere.
float chrome_star_roll(float t);
// 90, closing to 0 during 20.25 < t < 20.5; 90 again from 20.5.
float chrome_camera_fov(float t);
// 1 during 16.5 <= t < 26.5 and from 28.5.
int chrome_shows_model(float t);
// 1 before 18.5, during 24.5 <= t < 28.5 and from 30.5.
int chrome_shows_word(float t);
// steady: the model turns about its axis at CHROME_STEADY_SPIN of the speed
// (its sphere-mapped highlights sweep past a point slower).
ChromeMove chrome_move(float t, int steady = 0);
const float CHROME_STEADY_SPIN = 0.3f;
// Steady, the hall's star layers drift at this share of their speed.
const float CHROME_STEADY_STAR_DRIFT = 0.15f;
// Light colour scaled by `fade` (of the move), position and range.
// steady: the flicker held at a quarter (its mean as made), the colour's
// slow swings half as deep.
ChromeLight chrome_light(float t, float level, float fade, int steady = 0);
// Brightness of halo sets 2 (screen panel, 2 pulses per beat) and 3 (slab,
// 1.5 per beat), before the flicker; both fall with the finale's burst.
// steady: both held at about their mean light.
void chrome_halo_levels(float t, float burst, float *a, float *b, int steady = 0);
// 1 when the photo screen is lit: every other 1/128 pattern; always when steady.
int chrome_photo_lit(float t, int steady = 0);
// The photograph shown: a new one every quarter beat (steady: every two beats), 0..47.
int chrome_photo_index(float t, int steady = 0);
// Satellite b (0..250) with spread e.
SatellitePlacement chrome_satellite_placement(int b, float spread);
// Picture of a satellite of this kind at time t (frames step 64 times per
// pattern; steady: 8 times).
SatellitePicture satellite_picture(int kind, float t, int steady = 0);
const Texture *satellite_texture(SatellitePicture picture);
// The satellite's model matrix (column-major): translate pos, scale, turn
// about y, a quarter turn about x, and for the alien pictures (kind % 6 = 0)
// the extra shift and enlargement.
void satellite_matrix(const Vec3 *pos, float scale, float turn, int kind, float m[16]);
