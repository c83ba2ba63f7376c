// Chrome model scene: decisions first, then the GL routines.
#include "show/scenes/chrome_model.h"

#include <cmath>

#include "core/arena.h"
#include "core/vecmath.h"
#include "geom/builtin_models.h"
#include "geom/mesh.h"
#include "geom/model_data.h"
#include "geom/particles.h"
#include "gfx/binding.h"
#include "gfx/effects.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scenes/beat_words.h"
#include "show/scenes/scene_helpers.h"

// Nonzero draws the satellites as one vertex array per picture and switches off texture unit 1 for
// the map-only parts. Zero draws satellites one by one and samples both units. A change to
// satellite placement has to be made in both paths.
int chrome_fast_path = 1;

// Picture frame tables of the satellites (1-based entries): only tex_f[0..4],
// tex_ff[0..6] and both tex_ani0 pictures are ever shown.
static const int satellite_frames_f[8] = {3, 1, 4, 5, 2, 1, 4, 1};
static const int satellite_frames_ff[8] = {1, 2, 3, 4, 5, 6, 7, 5};
static const int satellite_frames_ani0[2] = {1, 2};

// Satellites, glow and halos are additive tiles that neither write depth nor
// get culled; the halos only skip depth writes.
static const int SATELLITE_FLAGS = RF_ADD | RF_NO_DEPTH_WRITE | RF_NO_CULL;
static const int HALO_FLAGS = RF_ADD | RF_NO_DEPTH_WRITE;
static const int HALO_PARTICLES = PS_SORT | PS_KEEP_BEHIND;
static const int STAR_FLAGS = RF_RT_VIEWPORT | RF_ADD | RF_NO_DEPTH | RF_NO_CULL;
// Neither RF_ADD nor RF_MULTIPLY: unit 1 passes unit 0's map through.
static const int MAP_ONLY = RF_SCREEN;

// The ten textured parts, in drawing order. `shift` times the separation
// is each part's translation when the hall flies apart.
struct ChromePart {
    // The table holds the addresses of the global pointers, not their values, so each draw uses
    // whatever mesh and textures the globals hold at that moment.
    Mesh **mesh;
    Texture **map;
    int map_flags;
    Texture **second;
    int second_flags;
    int mode;
    int mesh_flags;
    float shift[3];
};

// The additive shell comes last because it blends over the solid parts already drawn.
// mesh_chrome_6, the photo panel, is absent: draw_chrome_photo_screen draws it with its own shift.
static const ChromePart chrome_parts[10] = {
    {&mesh_chrome_1, &tex_cylmap1, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {-0.65f, 0, 0}},
    {&mesh_chrome_2, &tex_cylmap3, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0, 0, 0.65f}},
    {&mesh_chrome_3, &tex_cylmap3, 0, &tex_hilite, 0, MAP_ONLY, 0, {0, 0, 0.75f}},
    {&mesh_chrome_5, &tex_cylmap3, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0.65f, 0, 0}},
    {&mesh_chrome_11, &tex_cylmap1, 0, &tex_lightballs, 0, MAP_ONLY, 0, {0, 0, -0.45f}},
    {&mesh_chrome_7, &tex_cylmap3, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0, 0, -0.5f}},
    {&mesh_chrome_4, &tex_cylmap2, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0, 0, 1}},
    {&mesh_chrome_8, &tex_cylmap1, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0, 0, -0.7f}},
    {&mesh_chrome_10, &tex_cylmap2, 0, &tex_hilite, TEX_SPHERE_MAP, MAP_ONLY, 0, {0, 0, 0.6f}},
    // The glowing additive shell: highlight plus light balls, both sphere-mapped.
    {&mesh_chrome_9, &tex_hilite, TEX_SPHERE_MAP, &tex_lightballs, TEX_SPHERE_MAP, RF_ADD,
     RF_ADD | RF_NO_DEPTH_WRITE | RF_NO_CULL, {0, 0, 0.35f}},
};

static float cube(float x) { return x * x * x; }

// --- decisions ---------------------------------------------------------------

float chrome_star_roll(float t) {
    // The second roll (16.75..18.5) is the first one (8.25..10) shifted by 8.5.
    float h = (t >= 16.5f && t < 18.5f) ? 8.5f : 0.0f;
    float u = t - h;
    if (u >= 8.25f && u < 9.0f) return 90 * cube(1.5f * (u - 8.25f));
    // The roll slows down from 90 to 270 degrees as w falls from 1 to 0. At t = 17.75, u is 9.25
    // and w is 0.5, which gives 90 + 180 * 0.75 = 225.
    if (u >= 9.0f && u < 9.5f) {
        float w = 1 - 2 * (u - 9);
        return 90 + 180 * (1 - w * w);
    }
    if (u >= 9.5f && u < 10.0f) return 270;
    return (t >= 18.5f && t < 20.5f) ? 90.0f : 0.0f;
}

// Closes the view over the last quarter unit before t = 20.5, slowly at first: at t = 20.375, z is
// 0.5 and the angle is still 84.4 degrees. Both bounds are strict, so z stays below 1 and the
// angle above 0.
float chrome_camera_fov(float t) {
    if (t > 20.25f && t < 20.5f) {
        float z = 4 * (t - 20.25f);
        return 90 * (1 - z * z * z * z);
    }
    return 90;
}

// The two gaps in the model, before 16.5 and from 26.5 to 28.5, both fall in windows where
// chrome_shows_word is true. Keep that when moving a boundary, or the scene shows only stars.
int chrome_shows_model(float t) { return (t >= 16.5f && t < 26.5f) || t >= 28.5f; }

int chrome_shows_word(float t) { return t < 18.5f || (t >= 24.5f && t < 28.5f) || t >= 30.5f; }

// Appends in the order the GL calls will be made. The caller must leave room in steps; the longest
// move here, the swoop before t = 19, adds five.
static void add_step(ChromeMove *m, int op, float angle, float x, float y, float z) {
    MoveStep &s = m->steps[m->step_count++];
    s.op = op;
    s.angle = angle;
    s.x = x, s.y = y, s.z = z;
}
static void translate(ChromeMove *m, float x, float y, float z) {
    add_step(m, MOVE_TRANSLATE, 0, x, y, z);
}
static void rotate(ChromeMove *m, float a, float x, float y, float z) {
    add_step(m, MOVE_ROTATE, a, x, y, z);
}
static void scale(ChromeMove *m, float x, float y, float z) {
    add_step(m, MOVE_SCALE, 0, x, y, z);
}

static void move_enter(ChromeMove *m, float t) {
    m->satellites = 0, m->glow = 1;
    // The first unit slides the model in from x = -60 to 0 while its tilt unwinds from 38 degrees;
    // the second lifts it by up to 45. At t = 17, f is 0.5, so x is -30 and the tilt is 38 *
    // 0.875, about 33 degrees.
    float f = t - 16.5f;
    float w = t <= 17.5f ? 1 - cube(f) : 0.0f;
    float r = t - 17.5f;
    if (r > 0.001f)
        translate(m, 0, 45 * cube(r), -25);  // rises
    else
        translate(m, -120 * (0.5f - std::fmod(f / 2, 1.0f)), 0, -25);  // slides in
    rotate(m, 38 * w, 0, 0, -1);
    scale(m, 0.75f, 0.75f, 0.75f);
    rotate(m, 720 * m->spin * t, 0, 1, 0);
}

static void move_swoop(ChromeMove *m, float t) {
    // draw_chrome_model holds the halos back while the glow is on, so clearing glow at 19.2 also
    // brings the halos in.
    m->satellites = 1, m->glow = t < 19.2f;
    float g = (t - 17.5f) * VARN_PI_F / 2;
    float s = 0.5f * std::sin(g) + 0.5f;
    // s falls from 1 to 0 and carries the model from 25 units away up to the camera. The seventh
    // power keeps r near 0 until the very end: at t = 19.5, s is 0.5 and r only about 0.008. The
    // sideways drift, the drop and the half turn that depend on r therefore happen in the last
    // moments.
    float r = std::pow(1 - s, 7.0f);
    // An extra drop from 25 units up that brakes to 0 exactly at t = 19, so ending the step there
    // causes no jump.
    if (t < 19) {
        float d = 1 - 2 * (t - 18.5f);
        translate(m, 0, 25 * d * d, 0);
    }
    translate(m, 6 * std::sin(g) - 3 * (1 - r),
              -(0.2f + 0.05f * std::sin(12 * VARN_PI_F * (t - 17.5f)) + 2 * r), -25 * s);
    rotate(m, -184 * r, 0, 1, 0);
    rotate(m, 10 * std::sin(VARN_PI_F * (t - 18)) * (1 - r), 0, 0, 1);
    rotate(m, 130, 0, 1, 0);
}

static void move_finale(ChromeMove *m, float t) {
    m->satellites = 1, m->glow = 0;
    float swing = 25 * std::sin(1.5f * VARN_PI_F * (t - 30));
    if (t < 30) {
        rotate(m, swing, 0, 0, 1);
        translate(m, 0.5f, -0.5f, 0);
        rotate(m, -720 * m->spin * (t - 30), 0, 1, 0);
        return;
    }
    // At t = 30 the swing, the spin and e are all 0 and fade is 1, so this branch joins the one
    // above smoothly although the swing changes sign. At t = 30.25, d is 0.5 and e is 0.03125: sep
    // is about 2.4, spread 0.6 and fade 0.5. Most of the flight comes just before 30.5, when the
    // light has nearly gone out.
    float d = 2 * (t - 30);
    float e = d * d * d * d * d;
    m->burst = e;
    m->fade = 1 - 2 * std::fmod(t - 30, 1.0f);
    m->sep = 76 * e;
    m->spread = 20 * e;
    rotate(m, -(swing + 165 * e), 0, 0, 1);
    translate(m, 0.5f, -0.5f, 0);
    rotate(m, 1440 * (t - 30) * (t - 30), 0, 1, 0);
}

static void move_cruise(ChromeMove *m, float t) {
    m->satellites = 1, m->glow = 0;
    float sway = 15 * std::sin(1.5f * VARN_PI_F * t);
    // GL applies the last step to the model first: it spins about its own axis, is set aside, and
    // then the whole offset turns about z. Before 30.5 that makes it circle the view axis, half a
    // turn per unit of t. Afterwards the offset is larger and only sways by 15 degrees.
    if (t < 30.5f) {
        rotate(m, sway + 180 * t, 0, 0, 1);
        translate(m, 6.2f, -(2.25f - 0.35f * std::sin(2.5f * VARN_PI_F * t)), 0);
        rotate(m, 450 * m->spin * t, 0, -1, 0);
    } else {
        rotate(m, sway, 0, 0, 1);
        translate(m, 13.2f, -(3.95f - 1.05f * std::sin(2.5f * VARN_PI_F * t)), 0);
        rotate(m, 450 * m->spin * t, 0, 1, 0);
    }
}

ChromeMove chrome_move(float t, int steady) {
    ChromeMove m = {};
    // The zeroed struct means no steps, separation, spread or burst, which only the finale sets.
    // Fade has to start at 1 or the light would be black in the other moves, and spin must be set
    // before a move function reads it.
    m.fade = 1;
    m.spin = steady ? CHROME_STEADY_SPIN : 1;
    if (t > 16.5f && t < 18.5f) {
        m.kind = CHROME_ENTER;
        move_enter(&m, t);
    } else if (t > 18.5f && t < 20.5f) {
        m.kind = CHROME_SWOOP;
        move_swoop(&m, t);
    } else if (t >= 28.5f && t < 30.5f) {
        m.kind = CHROME_FINALE;
        move_finale(&m, t);
    } else {
        m.kind = CHROME_CRUISE;
        move_cruise(&m, t);
    }
    return m;
}

ChromeLight chrome_light(float t, float level, float fade, int steady) {
    ChromeLight l;
    // A sawtooth falling from 1 to 0, 64 times per unit of t; the fourth power turns it into a
    // short spike. Halfway down, 0.5 becomes 0.0625 and the range is 5.6 instead of 15.
    // draw_chrome_model also uses the result as the brightness of satellites and halos. The steady
    // value is close to the spike's mean of 0.2.
    float p = 1 - std::fmod(64 * t, 1.0f);
    p = steady ? 0.25f : p * p * p * p;
    l.flicker = p;
    // The light's colour swings by a quarter each way; steady, by an eighth.
    const float swing = steady ? 0.125f : 0.25f, mean = 1 - swing;
    // Mean plus swing is 1 in both modes, so steady light has the same peak and only dips less.
    l.colour[0] = (0.972f + 0.5f * p) * level * (mean + swing * std::sin(24 * VARN_PI_F * t)) * fade;
    l.colour[1] = (0.85f + 0.5f * p) * level * (mean - swing * std::cos(16 * VARN_PI_F * t)) * fade;
    l.colour[2] = (0.75f + 0.5f * p) * level * (mean - swing * std::sin(10 * VARN_PI_F * t)) * fade;
    l.colour[3] = 1;
    varnVec3Set(&l.position, 0, 1 + std::sin(2 * VARN_PI_F * t), 0);
    l.range = 10 * p + 5;
    return l;
}

void chrome_halo_levels(float t, float burst, float *a, float *b, int steady) {
    if (steady) {  // both held at about their mean
        *a = *b = 0.3f * (1 - burst);
        return;
    }
    // The level drops below zero once u is under about 0.41, and the clamp turns that into a dark
    // gap before the next flash. The two halos run at 32 and 24 flashes per unit of t, so they
    // coincide every 1/8, which is two beats.
    float u = 1 - std::fmod(32 * t, 1.0f);
    float v = 1 - std::fmod(24 * t, 1.0f);
    *a = varnClamp01(1.2f * u * u - 0.2f) * (1 - burst);
    *b = varnClamp01(1.2f * v * v - 0.2f) * (1 - burst);
}

// Gives exactly 0 or 1, because the caller multiplies the colour by it. The odd step is the second
// half of each 1/64 picture step, so a new photograph is chosen while the panel is dark.
int chrome_photo_lit(float t, int steady) { return steady || static_cast<int>(128 * t) % 2; }

int chrome_photo_index(float t, int steady) { return static_cast<int>((steady ? 8 : 64) * t) % 48; }

SatellitePlacement chrome_satellite_placement(int b, float spread) {
    const float *v = chrome_satellite_verts.vertices + 3 * b;
    SatellitePlacement s;
    // The vertex axes are rotated, y, z, x into x, y, z. The spread acts fully on x and y but by a
    // tenth on z: at 20 they grow 21 times and z only 3 times.
    varnVec3Set(&s.pos, (1 + spread) * v[1], (1 + spread) * v[2], (1 + 0.1f * spread) * v[0]);
    // A fixed, irregular angle in whole turns that depends on b alone, so a tile keeps its heading
    // from frame to frame and both drawing paths agree.
    s.turn = std::sin(0.75421f * b + 0.2f * (b % 3));
    s.kind = b % 18;
    return s;
}

// The animated families depend on t and not on the kind, so all kinds of one family show the same
// picture at once. With the three aliens that leaves at most six textures for 18 kinds, which is
// what makes batching pay. At t = 0.5 the F step is 32 % 8 = 0, entry 3, so tex_f[2]; steady, it
// is step 4 and tex_f[1]. Kind must be below 18, or the alien index passes 2.
SatellitePicture satellite_picture(int kind, float t, int steady) {
    SatellitePicture p;
    const float rate = steady ? 8 : 64;
    switch (kind % 6) {
    case 2:
    case 5:
        p.family = SAT_F, p.index = satellite_frames_f[static_cast<int>(rate * t) % 8] - 1;
        break;
    case 1:
    case 3:
        p.family = SAT_FF, p.index = satellite_frames_ff[static_cast<int>(rate * t) % 8] - 1;
        break;
    case 4:
        p.family = SAT_ANI0, p.index = satellite_frames_ani0[static_cast<int>(rate / 2 * t) % 2] - 1;
        break;
    default:
        p.family = SAT_ALIEN, p.index = kind / 6;
        break;
    }
    return p;
}

const Texture *satellite_texture(SatellitePicture picture) {
    switch (picture.family) {
    case SAT_F: return tex_f[picture.index];
    case SAT_FF: return tex_ff[picture.index];
    case SAT_ANI0: return tex_ani0[picture.index];
    default: {
        Texture *const aliens[3] = {tex_alien_c64, tex_alien_pc, tex_alien_amiga};
        return aliens[picture.index];
    }
    }
}

// Column-major 4x4 products in the order GL applies them: m = m * step.
static void matrix_multiply(float m[16], const float s[16]) {
    // m is both input and output, so the product is built aside; writing into m directly would
    // spoil entries later columns still need.
    float r[16];
    for (int c = 0; c < 4; c++)
        for (int row = 0; row < 4; row++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += m[k * 4 + row] * s[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    for (int i = 0; i < 16; i++) m[i] = r[i];
}

static void matrix_translate(float m[16], float x, float y, float z) {
    const float s[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    matrix_multiply(m, s);
}

static void matrix_scale(float m[16], float k) {
    const float s[16] = {k, 0, 0, 0, 0, k, 0, 0, 0, 0, k, 0, 0, 0, 0, 1};
    matrix_multiply(m, s);
}

// Rotations about the y axis (by an angle) and the x axis (a quarter turn)
// are the only ones a satellite needs.
static void matrix_rotate_y(float m[16], float degrees) {
    float a = degrees * VARN_PI_F / 180;
    float c = std::cos(a), s = std::sin(a);
    const float r[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    matrix_multiply(m, r);
}

static void matrix_quarter_x(float m[16]) {
    const float r[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    matrix_multiply(m, r);
}

// Repeats on the CPU the GL calls of draw_model_satellite, step for step; change the two together.
// Indices divisible by 5 are the diagonal, which makes the identity.
void satellite_matrix(const Vec3 *pos, float scale_factor, float turn, int kind, float m[16]) {
    for (int i = 0; i < 16; i++) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    matrix_translate(m, pos->x, pos->y, pos->z);
    matrix_scale(m, scale_factor);
    matrix_rotate_y(m, 360 * turn);
    matrix_quarter_x(m);
    // The quarter turn sends local z to -y, so the -0.3 shift raises an alien tile by 0.3 times
    // the scale, 0.36 at the usual 1.2.
    if (kind % 6 == 0) {
        matrix_translate(m, 0, 0, -0.3f);
        matrix_scale(m, 1.3f);
    }
}

// --- drawing -----------------------------------------------------------------

static void apply_move(const ChromeMove *m) {
    for (int i = 0; i < m->step_count; i++) {
        const MoveStep &s = m->steps[i];
        if (s.op == MOVE_TRANSLATE)
            glTranslatef(s.x, s.y, s.z);
        else if (s.op == MOVE_ROTATE)
            glRotatef(s.angle, s.x, s.y, s.z);
        else
            glScalef(s.x, s.y, s.z);
    }
}

void draw_model_satellite(const Vec3 *pos, float scale_factor, float turn, int kind, float brightness,
                          float t) {
    glColor4f(brightness, brightness, brightness, 1);
    glPushMatrix();
    glTranslatef(pos->x, pos->y, pos->z);
    glScalef(scale_factor, scale_factor, scale_factor);
    glRotatef(360 * turn, 0, 1, 0);
    glRotatef(90, 1, 0, 0);
    if (kind % 6 == 0) {
        glTranslatef(0, 0, -0.3f);
        glScalef(1.3f, 1.3f, 1.3f);
    }
    varnBindTexture(satellite_texture(satellite_picture(kind, t, scene_steady)), 0);
    varnMeshDraw(mesh_quad, SATELLITE_FLAGS);
    glPopMatrix();
}

// Scale of every satellite tile.
static const float SATELLITE_SCALE = 1.2f;

// All satellites as one triangle array per picture: each tile's corners are
// mesh_quad's, moved by the tile's own transform on the CPU. Additive
// blending without depth writes makes the drawing order irrelevant.
static void draw_satellites_batched(float t, float spread, float brightness) {
    const Mesh *quad = mesh_quad;
    int corners = quad->face_count * 3;
    // The zero-sized allocation marks the arena's position; tmpfree with that mark at the end
    // releases both arrays together.
    void *mark = tempmalloc(0);
    float *xyz = static_cast<float *>(tempmalloc(sizeof(float) * 3 * corners * CHROME_SATELLITE_COUNT));
    float *uv = static_cast<float *>(tempmalloc(sizeof(float) * 2 * corners * CHROME_SATELLITE_COUNT));

    const Texture *kind_texture[18];
    for (int k = 0; k < 18; k++) kind_texture[k] = satellite_texture(satellite_picture(k, t, scene_steady));

    glColor4f(brightness, brightness, brightness, 1);
    varnPushState();
    varnSetRenderFlags(SATELLITE_FLAGS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The pointers are set once and the arrays refilled for each picture. That works because
    // glDrawArrays has read client memory by the time it returns.
    glVertexPointer(3, GL_FLOAT, 0, xyz);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);

    int drawn[18] = {};
    for (int k = 0; k < 18; k++) {
        // Each pass takes the first kind not yet drawn and claims every later kind with the same
        // texture, so no tile is drawn twice. The arrays have room for all satellites in case one
        // texture claims them all.
        if (drawn[k]) continue;
        const Texture *tex = kind_texture[k];
        for (int j = k; j < 18; j++)
            if (kind_texture[j] == tex) drawn[j] = 1;
        int n = 0;
        for (int b = 0; b < CHROME_SATELLITE_COUNT; b++) {
            SatellitePlacement s = chrome_satellite_placement(b, spread);
            if (kind_texture[s.kind] != tex) continue;
            float m[16];
            satellite_matrix(&s.pos, SATELLITE_SCALE, s.turn, s.kind, m);
            for (int c = 0; c < corners; c++) {
                int v = quad->indices[c];
                const float *p = quad->vertices + 3 * v;
                float *o = xyz + 3 * (n * corners + c);
                for (int row = 0; row < 3; row++)
                    o[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
                uv[2 * (n * corners + c)] = quad->texcoords[3 * v];
                uv[2 * (n * corners + c) + 1] = quad->texcoords[3 * v + 1];
            }
            n++;
        }
        varnBindTexture(tex, 0);
        glDrawArrays(GL_TRIANGLES, 0, n * corners);
        poly_count += n * quad->face_count;
        vertex_count += n * quad->vertex_count;
    }
    // Restores the caller's array setup before the arena memory behind these pointers is released.
    glPopClientAttrib();
    varnPopState();
    tmpfree(mark);
}

void draw_chrome_satellites(float t, float spread, float brightness) {
    glPushMatrix();
    glRotatef(90, 0, 0, 1);
    glTranslatef(0, 0, 0.55f);
    glRotatef(90, 1, 0, 0);
    if (chrome_fast_path) {
        draw_satellites_batched(t, spread, brightness);
    } else {
        for (int b = 0; b < CHROME_SATELLITE_COUNT; b++) {
            SatellitePlacement s = chrome_satellite_placement(b, spread);
            draw_model_satellite(&s.pos, SATELLITE_SCALE, s.turn, s.kind, brightness, t);
        }
    }
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
}

static void draw_parts(float sep) {
    for (const ChromePart &part : chrome_parts) {
        glPushMatrix();
        glTranslatef(part.shift[0] * sep, part.shift[1] * sep, part.shift[2] * sep);
        varnBindTwoTextures(*part.map, part.map_flags, *part.second, part.second_flags, part.mode);
        // The additive shell needs both of its maps and keeps unit 1. Unit 0 is made active again
        // because later texture calls expect it.
        if (chrome_fast_path && !(part.mode & (RF_ADD | RF_MULTIPLY))) {
            // The second unit only passes the map through: not sampling it
            // leaves the colour as it is (the alpha is neither blended nor tested).
            glActiveTextureARB(GL_TEXTURE1_ARB);
            glDisable(GL_TEXTURE_2D);
            glActiveTextureARB(GL_TEXTURE0_ARB);
        }
        varnMeshDraw(*part.mesh, part.mesh_flags);
        glPopMatrix();
    }
}

void draw_chrome_photo_screen(float t, float level, float sep) {
    glPushMatrix();
    glTranslatef(0, 0, -0.75f * sep);
    float q = static_cast<float>(chrome_photo_lit(t, scene_steady));
    // On an unlit step q is 0 and the panel is still drawn, with colour and alpha 0, instead of
    // being skipped.
    glColor4f(level * q, level * q, level * q, q);
    varnBindTexture(tex_photo[chrome_photo_index(t, scene_steady)], 0);
    // The panel's coordinates run upwards; the photographs' rows downwards.
    glMatrixMode(GL_TEXTURE);
    glScalef(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    varnMeshDraw(mesh_chrome_6, 0);
    glPopMatrix();
}

void draw_chrome_model(const CameraEye *eye, const Vec3 *target, float t, float level) {
    ChromeMove move = chrome_move(t, scene_steady);
    ChromeLight light = chrome_light(t, level, move.fade, scene_steady);
    float p = light.flicker;
    Vec3 eye_pos;
    varnVec3Set(&eye_pos, eye->x, eye->y, eye->z);

    glPushMatrix();
    apply_move(&move);
    glPushMatrix();
    varnLight(&light.position, light.colour, light.range);
    glRotatef(90, -1, 0, 0);
    glColor4f(level, level, level, 1);
    draw_parts(move.sep);
    // From here on the photographs, satellites and sprites show their own colours; only the parts
    // above are lit. The satellites get the flicker alone, without level.
    glDisable(GL_LIGHTING);
    if (move.satellites) draw_chrome_photo_screen(t, level, move.sep);
    glColor4f(1, 1, 1, 1);
    if (move.satellites) draw_chrome_satellites(t, move.spread, p);

    if (move.glow) {
        // The ribs' glow, switching between two sprites every beat.
        // Steady, one sprite held at the beat's mean light.
        const Texture *sprite = !scene_steady && static_cast<int>(16 * t) % 2 ? tex_balls4 : tex_balls2;
        float beat = scene_steady ? 0.5f : 1 - std::fmod(16 * t, 1.0f);
        glPushMatrix();
        glScalef(1.025f, 1.025f, 1.0125f);
        varnDrawParticles(chrome_glow_verts.vertices, nullptr, nullptr, CHROME_GLOW_COUNT, &eye_pos,
                          target, sprite, 1.0f, 2 * (0.85f + 0.1f * level),
                          beat * (0.75f + 0.25f * level), HALO_PARTICLES,
                          HALO_FLAGS);
        glPopMatrix();
    }
    // The halos sit on the vertices of the panel and of one part and do not follow sep. As the
    // hall flies apart, burst fades them out instead. The tiny enlargement lifts them just off
    // those surfaces.
    if (move.satellites && !move.glow) {
        float a, b;
        chrome_halo_levels(t, move.burst, &a, &b, scene_steady);
        glPushMatrix();
        glScalef(1.0005f, 1.0005f, 1.0005f);
        varnDrawParticles(mesh_chrome_6->vertices, nullptr, nullptr, mesh_chrome_6->vertex_count,
                          &eye_pos, target, tex_balls2, 1.0f, 1.85f, a * p, HALO_PARTICLES, HALO_FLAGS);
        varnDrawParticles(mesh_chrome_3->vertices, nullptr, nullptr, mesh_chrome_3->vertex_count,
                          &eye_pos, target, tex_balls4, 1.0f, 1.85f, b * p, HALO_PARTICLES, HALO_FLAGS);
        glPopMatrix();
    }
    glPopMatrix();
    glPopMatrix();
    // draw_beat_word may follow, and its cubes take the current colour, so it must be white again.
    glColor4f(1, 1, 1, 1);
}

// The three star layers: wider ones scroll slower and shine less.
struct StarLayer {
    float speed, size, level;
};
static const StarLayer star_layers[3] = {{0.75f, 0.85f, 0.5f}, {1.25f, 0.65f, 0.75f}, {1.75f, 0.45f, 1.0f}};

void scene_chrome_model(float t, float level) {
    float roll = chrome_star_roll(t);
    varnResetState(colour_black);
    const float background[4] = {0, 0, 0, 1};
    fill_screen_color(background, RF_RT_VIEWPORT);
    // Steady, the stars drift past slower: a star that crosses a point of
    // the screen in a frame or two is a flash there.
    const float drift = scene_steady ? CHROME_STEADY_STAR_DRIFT : 1.0f;
    for (const StarLayer &layer : star_layers) {
        // The offset runs from -1 to 1 and wraps; speed and drift set how often. The stars are
        // drawn before the camera is set, so neither its narrowing view nor the model's moves
        // affect them.
        float ds = 2 * std::fmod(drift * layer.speed * VARN_PI_F * t, 1.0f) - 1;
        varnDrawPicture(tex_stars, ds, 0, 1, layer.size, layer.size, roll, layer.level * level, STAR_FLAGS);
    }
    CameraEye eye = {0, 0, 0.35f, chrome_camera_fov(t)};
    Vec3 target = {0, 0, -1};
    // varnCamera takes no clip distances as arguments, so these globals are set ahead of the call.
    clip_near = 0.1f;
    clip_far = 200;
    varnCamera(&eye, &target, RF_RT_VIEWPORT);
    // The model darkens over every beat; steady, it breathes every two, a little.
    float beat = scene_steady ? 0.8f + 0.15f * steady_pulse(t) : 1 - std::fmod(16 * t, 1.0f);
    if (chrome_shows_model(t)) draw_chrome_model(&eye, &target, t, level * beat);
    if (chrome_shows_word(t)) draw_beat_word(t);
}
