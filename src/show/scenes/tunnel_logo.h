// Tunnel and logo scenes: the spinning party logo, in a fogged tunnel with a
// stream of glowing particles, or alone over the current frame.
//
// scene_tunnel_logo draws a complete frame: a flickering warm background and
// fog, a star-textured tube turning around the view, the sphere-mapped logo
// spinning two turns a pattern (strobing on every other 1/128 pattern outside
// 4 <= t < 14.5) and 500 depth-blurred particles streaming towards the viewer.
// Its star field is its own (tunnel_stars), built on the scene's first
// call and kept to the end; the party-name scene's field is a separate one.
// scene_logo adds only the logo, additively and without clearing, under the
// same camera and without fog (switched off, whatever the scene before left);
// at level 0 it adds nothing.
//
// The decisions (flicker, camera, tunnel texture, logo strobe, star stream)
// are plain functions below; the scene times are never negative where the
// timeline calls these scenes (the integer remainders assume t >= 0).
#pragma once

#include "core/vecmath.h"
#include "gfx/render_state.h"
#include "show/scenes/star_field.h"

struct Texture;

// The tunnel scene's star field (calls counts the scene's calls).
extern StarField tunnel_stars;

// p = (0.2 + 0.8 (1 - fmod(32 t, 1))) * level: two deep flickers per beat;
// steady: held at 0.75 * level (about the flicker's mean light).
float tunnel_flicker(float t, float level, int steady = 0);
// Eye (0.1 sin(1.4 pi t), 0.1 cos(1.3 pi t), 0.35), field of view 60, looking
// at the origin: the camera of both scenes.
void tunnel_camera(float t, CameraEye *eye, Vec3 *target);
// tex_stars when (int)(4 t) is odd, tex_lightballs when it is even; steady,
// tex_lightballs throughout (no change of the whole tube at once).
const Texture *tunnel_texture(float t, int steady = 0);
// Steady, the tube's lights and the stars stream past at this share of their
// speed and the logo turns at TUNNEL_STEADY_LOGO_TURN of its own: a light
// crossing a point of the screen in a frame or two is a flash there.
const float TUNNEL_STEADY_PACE = 0.125f;
const float TUNNEL_STEADY_LOGO_TURN = 0.25f;
// 1 when the logo is drawn: always in 4 <= t < 14.5, else when (int)(128 t)
// is even; always when steady.
int tunnel_logo_visible(float t, int steady = 0);

void scene_tunnel_logo(float t, float level);
void scene_logo(float t, float level);
