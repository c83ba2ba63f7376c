// Pulse cloud scene: the grown point cloud lit by the music, with the four
// credit portraits sliding through.
//
// scene_pulse_cloud draws a complete frame from the scene time t and level
// alone, plus the two lowest spectrum bands of this frame (music_bands[0] and
// [1]): two additive wobbling layers of tex_a8tf, the cloud's particles seen
// by an orbiting camera with an off-centre projection (the camera values it
// sets, camera_up, proj_shift_x / _y and the planes, last until the next
// varnResetState), and two passes of draw_credit_cards, the second one
// flickering over the particles. With silence the music energy is 0, so the
// layers and the portraits add nothing and the particles are black.
//
// Per-frame sizes: every particle is drawn at about a thousandth of the batch
// size, so nearly all of them stay far below a pixel; twenty runners step
// through the cloud at four thousand times that size. Sprites that cannot
// light a pixel centre are dropped before the particle renderer
// (pulse_cloud_cull_subpixel); the survivors keep their order, so the picture
// is the one the whole batch gives, short of sub-pixel sprites that would
// only have touched multisample positions.
//
// The decisions (energy, sizes and runners, camera, portrait and its fade,
// sprite coverage) are plain functions below; only the two drawing routines
// and sprite_screen_read talk to GL. scene_pulse_cloud needs cloud_count <=
// CLOUD_CAPACITY, which the loader guarantees.
#pragma once

#include "core/vecmath.h"
#include "gfx/render_state.h"

struct Texture;

enum {
    PULSE_RUNNERS = 20,       // large particles travelling through the cloud
    CREDIT_PORTRAITS = 4,     // one per pattern from scene time 10.5
};

// Music energy of a frame and what follows from it.
struct PulseEnergy {
    float energy;  // E = clamp01(0.66 (b0/2)^3 + 0.33 (b1/2)^3)
    float level;   // M = level * E
    float glow;    // g = 1 - (1 - M)^2
};
PulseEnergy pulse_cloud_energy(float band0, float band1, float level);

// Particle number of runner j (0..PULSE_RUNNERS-1) at time t, or -1 when the
// runner sits on particle 0 or before it and is skipped. Each runner advances
// 0.0375 of the cloud per pattern; neighbours are 0.01875 of the cloud apart.
int pulse_cloud_runner(float t, int j);
// Fills sizes[0 .. CLOUD_CAPACITY-1]: 0.001 (1.2 + 0.5 sin((8 pi t + 0.3 i) / 4))
// for every particle, then the runners' particles at 4000 times that.
void pulse_cloud_sizes(float t, float *sizes);

// The orbiting camera: eye (field of view 120) and a target on the line from
// the eye to the origin that jumps towards the eye on every half pattern.
void pulse_cloud_camera(float t, CameraEye *eye, Vec3 *target);
// The sprite atlas of the particles: tex_cface in 22.5 <= t < 23, else tex_face.
const Texture *pulse_cloud_atlas(float t);

// The credit portrait of time t: which one (0 rowan, 1 alder, 2 birch,
// 3 hazel; -1 outside 10.5 < t < 14.5), its sideways texture offset and its
// fade (0 at the pattern boundaries, full around the middle of its pattern).
struct CreditCard {
    int portrait;
    float offset;
    float fade;
};
CreditCard credit_card_at(float t);
// The portrait textures in order.
const Texture *credit_portrait(int portrait);

// The screen a particle batch lands on, from the camera GL holds: the
// combined projection * modelview (column-major), how far a sprite's corner
// reaches from its centre in clip x, y and w per unit of size (from the
// renderer's billboard axes), the viewport, and the eye and view vector of
// the renderer's depth keys.
struct SpriteScreen {
    float clip[16];
    float reach[3];
    int viewport[4];
    Vec3 eye;
    Vec3 view;
};
void sprite_screen_from(const float modelview[16], const float projection[16], const int viewport[4],
                        const Vec3 *eye, const Vec3 *target, SpriteScreen *screen);
void sprite_screen_read(const Vec3 *eye, const Vec3 *target, SpriteScreen *screen);
// 0 when the renderer would leave the sprite at p (world) with corner
// distance `size` (its size_scale * sizes[i]) out, or when its quad covers no
// pixel centre of the viewport and so can give no fragment; 1 otherwise, also
// whenever it cannot tell (a corner at or behind the eye plane). Out means a
// depth key not above 0 (without PS_KEEP_BEHIND) or a size below PS_MIN_SIZE.
// Pixel centres within 1/16 pixel of an edge count as covered.
int sprite_covers_pixel(const SpriteScreen *screen, const float p[3], float size);
// Copies the particles that cover a pixel centre, in input order, into
// positions_out, sizes_out and brightness_out (each room for `count`) and
// returns how many; *in_front gets how many the renderer would keep by their
// depth key (above 0), covering a pixel centre or not. size_scale is the
// renderer's.
int sprite_keep_visible(const SpriteScreen *screen, const float *positions, const float *sizes,
                        const float *brightness, int count, float size_scale, float *positions_out,
                        float *sizes_out, float *brightness_out, int *in_front);

// 1 (the default): the particle batch gets only the sprites that cover a pixel
// centre. 0: the whole cloud goes to the renderer, the plain path kept to prove
// the picture. Either way the frame's counters count the whole cloud in front
// of the eye, as the renderer counts it.
extern int pulse_cloud_cull_subpixel;
// Sprites the last frame handed to the particle renderer.
extern int pulse_cloud_sprites_drawn;

void scene_pulse_cloud(float t, float level);
// One portrait, or nothing outside 10.5 < t < 14.5: an additive, clamped
// picture layer in the render-target viewport at brightness level * fade
// (not drawn at all when that is 0, which would add nothing).
void draw_credit_cards(float t, float level);
