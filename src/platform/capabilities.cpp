// Capability checks, extension lookup and the end-of-frame GL error check.
#include "platform/capabilities.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "core/fatal.h"
#include "platform/display.h"
#include "platform/window.h"

// Probes the current OpenGL context at start-up and records what later drawing relies on: the
// multitexture entry points, the clamp mode and whether the swap interval can be set. The string
// helpers take version and extension text as arguments, so they need no context; the checks feed
// them the driver's own strings. A context must be current before the checks run, and the entry
// points are fetched again when multisampling opens another window.
PFNGLMULTITEXCOORD2FARBPROC varn_glMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC varn_glActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC varn_glClientActiveTextureARB = nullptr;

GLenum clamp_mode = GL_CLAMP;
int swap_control = 0;

// Compares whole tokens, since a plain substring search would find "GL_EXT_texture" inside
// "GL_EXT_texture3D". A null list or name gives 0, so a failed glGetString reads as an absent
// extension.
int varnHasToken(const char *list, const char *name) {
    if (!list || !name) return 0;
    size_t len = strlen(name);
    const char *p = list;
    while (*p) {
        const char *end = strchr(p, ' ');
        size_t token = end ? static_cast<size_t>(end - p) : strlen(p);
        if (token == len && strncmp(p, name, len) == 0) return 1;
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

int varnHasExtension(const char *name) {
    return varnHasToken(reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS)), name);
}

void *varnGetProc(const char *name) { return reinterpret_cast<void *>(SDL_GL_GetProcAddress(name)); }

// The client-side entry is fetched but left out of the result, so a caller that needs it must test
// it for null.
int varnFetchMultitexture() {
    varn_glMultiTexCoord2fARB =
        reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(varnGetProc("glMultiTexCoord2fARB"));
    varn_glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(varnGetProc("glActiveTextureARB"));
    varn_glClientActiveTextureARB =
        reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(varnGetProc("glClientActiveTextureARB"));
    return varn_glMultiTexCoord2fARB && varn_glActiveTextureARB;
}

void varnCheckExtensions() {
    if (!varnHasExtension("GL_ARB_multitexture"))
        varnFatal("Your shitty 3d card doesnt support GL_ARB_multitexture!");
    if (!varnHasExtension("GL_ARB_texture_env_combine"))
        varnFatal("Your shitty 3d card doesnt support GL_ARB_texture_env_combine!");

    // Starts at 0 so that a query that writes nothing counts as too few units.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 2)
        varnFatalFixedf("Your shitty 3d card has only %i multitexturing units, and 2 is required to view this demo!",
                        units);

    // Comes after the extension test because a non-null address alone does not prove that the
    // driver supports the function.
    if (!varnFetchMultitexture()) varnFatal("wglGetProcAddress error on multitexture!");

    // Swap control goes through SDL; a refusal leaves the driver's default.
    swap_control = varnSetSwapInterval(vsync ? 1 : 0) == 0;
    if (!swap_control)
        varnWarn("Your shitty 3d card doesnt support WGL_EXT_swap_control, using the driver defaults");

    if (fsaa != 1) return;
    if (!varnHasExtension("GL_ARB_multisample")) {
        // Clearing the shared setting also skips the window switch below.
        fsaa = 0;
        varnWarn("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    }
    // The multisample pixel-format chooser is SDL's and always present; a
    // driver without multisampled formats gets a plain window again.
    if (fsaa == 1) {
        if (!varnOpenMultisampleWindow(fullscreen, 16, SHOW_TITLE_SHORT, 0, 0, varnCurrentWindowProc()))
            varnFatal("Multisample init failed!");
        varnFetchMultitexture();  // entries belong to the new context
    }
}

void varnUseSwapInterval(int interval) {
    if (swap_control) varnSetSwapInterval(interval);
}

int varnGLVersionAtLeast(const char *version, int major, int minor) {
    int a = 0, b = 0;
    if (!version || sscanf(version, "%d.%d", &a, &b) != 2) return 0;
    // The minor number counts only when the majors are equal: against 1.2, "2.0" passes although 0
    // < 2, and "1.1" fails.
    return a > major || (a == major && b >= minor);
}

GLenum varnClampModeForVersion(const char *version) {
    return varnGLVersionAtLeast(version, 1, 2) ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

int varnHasNpotTextures(const char *version, const char *extensions) {
    // Either condition is enough, so a 1.5 driver that lists the extension passes. With both
    // strings null the result is 0.
    return varnGLVersionAtLeast(version, 2, 0) || varnHasToken(extensions, "GL_ARB_texture_non_power_of_two");
}

void varnCheckFramebuffer() {
    GLint r = 0, g = 0, b = 0;
    glGetIntegerv(GL_RED_BITS, &r);
    glGetIntegerv(GL_GREEN_BITS, &g);
    glGetIntegerv(GL_BLUE_BITS, &b);
    // Alpha bits are not counted: 8+8+8 passes, 5+6+5 = 16 ends the program.
    if (r + g + b < 24) varnFatal("Failed to initialize 24bpp mode, buy some decent hardware asshole!");
    clamp_mode = varnClampModeForVersion(reinterpret_cast<const char *>(glGetString(GL_VERSION)));
}

const char *varnGLErrorName(GLenum error) {
    switch (error) {
        case 0x0500: return "GL_INVALID_ENUM";
        case 0x0501: return "GL_INVALID_VALUE";
        case 0x0502: return "GL_INVALID_OPERATION";
        case 0x0503: return "GL_STACK_OVERFLOW";
        case 0x0504: return "GL_STACK_UNDERFLOW";
        case 0x0505: return "GL_OUT_OF_MEMORY";
        default: return "UNKNOWN GL_ERROR";
    }
}

void varnCheckGLError() {
    // Reading an error also clears it, so this must run where ending the program is acceptable.
    GLenum error = glGetError();  // only the first pending error is looked at
    if (error != GL_NO_ERROR) varnFatal(varnGLErrorName(error));
}
