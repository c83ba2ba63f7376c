// Tunnel and logo scenes.
#include "show/scenes/tunnel_logo.h"

#include <cmath>

#include "core/vecmath.h"
#include "geom/mesh.h"
#include "geom/particles.h"
#include "gfx/binding.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scenes/scene_helpers.h"

StarField tunnel_stars;

// -----------------------------------------------------------------------------
// Decisions

float tunnel_flicker(float t, float level, int steady) {
    if (steady) return 0.75f * level;
    return (0.2f + 0.8f * (1 - fmodf(32 * t, 1))) * level;
}

void tunnel_camera(float t, CameraEye *eye, Vec3 *target) {
    eye->x = (float)(0.1 * sin(1.4 * VARN_PI * t));
    eye->y = (float)(0.1 * cos(1.3 * VARN_PI * t));
    eye->z = 0.35f;
    eye->fov = 60;
    varnVec3Set(target, 0, 0, 0);
}

const Texture *tunnel_texture(float t, int steady) {
    if (steady) return tex_lightballs;
    return ((int)(4 * t) % 2) ? tex_stars : tex_lightballs;
}

int tunnel_logo_visible(float t, int steady) {
    return steady || (t >= 4 && t < 14.5f) || (int)(128 * t) % 2 == 0;
}

// -----------------------------------------------------------------------------
// Drawing

// The camera of both scenes, with its planes.
static void set_camera(float t, Vec3 *eye3) {
    CameraEye eye;
    Vec3 target;
    tunnel_camera(t, &eye, &target);
    clip_near = 0.1f;
    clip_far = 200;
    varnCamera(&eye, &target, RF_RT_VIEWPORT);
    varnVec3Set(eye3, eye.x, eye.y, eye.z);
}

void scene_tunnel_logo(float t, float level) {
    float p = tunnel_flicker(t, level, scene_steady);
    const float bg[4] = {0.65f * p, 0.65f * p * p, 0.65f * p * p * p, 1};

    star_field_use(&tunnel_stars);
    // Steady, the stars fly past slower (TUNNEL_STEADY_PACE).
    star_field_stream(&tunnel_stars, scene_steady ? TUNNEL_STEADY_PACE * t : t);

    varnResetState(colour_black);
    fill_screen_color(bg, RF_RT_VIEWPORT);

    Vec3 eye;
    set_camera(t, &eye);
    varnFog(bg, clip_near, 40);

    // The tube around the view, turning a quarter turn a pattern, its
    // texture scrolling along it.
    glPushMatrix();
    glRotatef(90 * t, 0, 0, 1);
    glScalef(3, 3, 8);
    glTranslatef(0, 0, -2);
    glRotatef(90, 1, 0, 0);
    varnBindTexture(tunnel_texture(t, scene_steady), 0);
    glColor4f(level, level, level, level);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(-90, 0, 0, 1);
    // Steady, the texture streams past slower: fewer lights a second cross a point.
    glTranslatef(0, 10 * (scene_steady ? TUNNEL_STEADY_PACE : 1) * t, 0);
    glMatrixMode(GL_MODELVIEW);
    varnFog(bg, clip_near, 20);
    varnMeshDraw(mesh_tube, RF_CULL_FRONT);
    glPopMatrix();

    // The logo, two turns a pattern (steady, half a turn).
    glPushMatrix();
    glRotatef(720 * (scene_steady ? TUNNEL_STEADY_LOGO_TURN : 1) * t, 0, 1, 0);
    if (tunnel_logo_visible(t, scene_steady)) {
        glPushMatrix();
        glColor4f(1, 1, 1, 1);
        glScalef(0.4f, 0.4f, 0.125f);
        varnBindTwoTextures(tex_balls2, TEX_SPHERE_MAP, tex_ttest1, TEX_SPHERE_MAP, RF_ADD);
        varnMeshDraw(mesh_logo, 0);
        glPopMatrix();
    }
    glPopMatrix();

    // The stream, brightest when the flicker is darkest.
    const Vec3 origin = {0, 0, 0};
    varnDrawParticles(&tunnel_stars.stream[0][0], nullptr, nullptr, STAR_COUNT, &eye, &origin,
                      tex_face, 0.1f, 0.15f, level * level * (1 - p), PS_SORT | PS_DEPTH_BLUR,
                      RF_ALPHA | RF_NO_DEPTH_WRITE);
}

void scene_logo(float t, float level) {
    Vec3 eye;
    set_camera(t, &eye);

    glPushMatrix();
    glRotatef(720 * t, 0, 1, 0);
    glPushMatrix();
    glDisable(GL_ALPHA_TEST);
    // No fog: the scene drawn before may have left its fog on, which would
    // tint the logo with the fog colour even at level 0.
    glDisable(GL_FOG);
    glColor4f(level, level, level, level);
    glScalef(0.4f, 0.4f, 0.125f);
    // Sphere-mapped; the RF_ADD bit in the word means nothing to the binder.
    varnBindTexture(tex_balls2, RF_ADD | TEX_SPHERE_MAP);
    varnMeshDraw(mesh_logo, RF_ADD | RF_NO_DEPTH | RF_NO_CULL);
    glPopMatrix();
    glPopMatrix();
    glColor4f(1, 1, 1, 1);
}
