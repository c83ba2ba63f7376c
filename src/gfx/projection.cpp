// Viewports, orthographic and perspective projections, the look-at camera.
#include "platform/gl_api.h"
#include "platform/display.h"
#include "platform/letterbox.h"
#include "gfx/render_state.h"

#include <cmath>

// The perspective aspect of the whole show: neither the letterbox's 16:9 nor
// the render target's ratio.
static const double show_aspect = 1.6;
// The orthographic planes when a frame has none yet.
static const float ortho_near = 0.1f, ortho_far = 10.0f;

void varnSetViewport(int flags) {
    if (flags & RF_RT_VIEWPORT) {
        glViewport(0, 0, rt_width, rt_height);
        return;
    }
    // The largest centred 16:9 area: for 4:3 frames the full width and the
    // middle three quarters of the height.
    ViewRect box = varnLetterboxRect(screen_width, screen_height);
    glViewport(box.x, box.y, box.width, box.height);
}

// The start of every projection set-up: identity texture matrix on the
// active unit, identity projection matrix left current.
static void begin_projection() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}

// The end of every projection set-up: identity modelview left current.
static void end_projection() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void varnLoadOrtho(double left, double right, double bottom, double top, double near_plane,
                   double far_plane) {
    begin_projection();
    glOrtho(left, right, bottom, top, near_plane, far_plane);
    end_projection();
}

void varnOrtho(int flags) {
    if (!(clip_near > 0) && !(clip_far > 0)) {
        clip_near = ortho_near;
        clip_far = ortho_far;
    }
    varnSetViewport(flags);
    varnLoadOrtho(-1, 1, -1, 1, -clip_near, -clip_far);
}

void varnPerspective(float fov_deg, int flags) {
    varnSetViewport(flags);
    begin_projection();
    glTranslatef(proj_shift_x, proj_shift_y, 0);
    gluPerspective(fov_deg, show_aspect, clip_near, clip_far);
    end_projection();
}

void varnCamera(const CameraEye *eye, const Vec3 *target, int flags) {
    // The first camera after a reset fixes the planes for the whole frame.
    if (!(clip_near > 0) && !(clip_far > 0)) {
        float dx = target->x - eye->x, dy = target->y - eye->y, dz = target->z - eye->z;
        float d = sqrtf(dx * dx + dy * dy + dz * dz);
        clip_far = 2 * d;
        clip_near = 0.001f * 2 * d;
    }
    float fov = fabsf(eye->fov) > 0 ? eye->fov : 90.0f;
    varnPerspective(fov, flags);
    gluLookAt(eye->x, eye->y, eye->z, target->x, target->y, target->z, camera_up[0], camera_up[1],
              camera_up[2]);
}
