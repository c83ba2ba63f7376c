/* A driver that lacks what Mesa always offers, for end-to-end tests of the
 * capability checks. Preloaded into the program (LD_PRELOAD), it wraps two GL
 * queries:
 *   QUARRYMOTH_SHIM_HIDE_EXTENSIONS  space-separated extension names removed
 *                                    from glGetString(GL_EXTENSIONS)
 *   QUARRYMOTH_SHIM_GL_VERSION       the string glGetString(GL_VERSION) returns
 *                                    (an older driver's: "1.5 Mesa")
 *   QUARRYMOTH_SHIM_TEXTURE_UNITS    the value GL_MAX_TEXTURE_UNITS_ARB reads
 *   QUARRYMOTH_SHIM_NO_MULTISAMPLE   set: EGL offers no multisampled config
 *                                    (as Mesa 25's software GLX has none)
 * (Mesa refuses to switch its always-on extensions off through
 * MESA_EXTENSION_OVERRIDE, so the tests hide them here.)
 * It also counts the windows' EGL surfaces made and destroyed and, with
 *   QUARRYMOTH_SHIM_COUNT_WINDOWS    set,
 * writes "gl_driver_shim: N windows open at exit" on stderr when the process
 * ends, through exit or _Exit: a window left open there is a display the
 * program did not restore. With
 *   QUARRYMOTH_SHIM_LOG_SWAPS        set,
 * it writes "gl_driver_shim: swap interval N" for every swap interval the
 * program sets and "gl_driver_shim: swap" for every buffer swap.
 * SDL (linked into the program) reaches EGL through the library its hint
 * SDL_EGL_LIBRARY names, looking every entry up in that library: the shim
 * names itself there, and what it does not wrap is found in libEGL, which it
 * links. So it sees the windows and swaps of EGL's drivers (the offscreen
 * driver's, Wayland's). */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int hidden(const char *token, size_t len, const char *list) {
    const char *p = list;
    while (*p) {
        while (*p == ' ') p++;
        const char *end = p;
        while (*end && *end != ' ') end++;
        if ((size_t)(end - p) == len && len && strncmp(p, token, len) == 0) return 1;
        p = end;
    }
    return 0;
}

const GLubyte *glGetString(GLenum name) {
    static const GLubyte *(*real)(GLenum);
    static char filtered[65536];
    if (!real) real = (const GLubyte *(*)(GLenum))dlsym(RTLD_NEXT, "glGetString");
    const GLubyte *s = real(name);
    const char *version = getenv("QUARRYMOTH_SHIM_GL_VERSION");
    if (name == GL_VERSION && s && version) return (const GLubyte *)version;
    const char *hide = getenv("QUARRYMOTH_SHIM_HIDE_EXTENSIONS");
    if (name != GL_EXTENSIONS || !s || !hide) return s;
    size_t out = 0;
    const char *p = (const char *)s;
    while (*p) {
        const char *end = strchr(p, ' ');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        if (len && !hidden(p, len, hide) && out + len + 2 < sizeof filtered) {
            if (out) filtered[out++] = ' ';
            memcpy(filtered + out, p, len);
            out += len;
        }
        p += len;
        while (*p == ' ') p++;
    }
    filtered[out] = 0;
    return (const GLubyte *)filtered;
}

void glGetIntegerv(GLenum name, GLint *value) {
    static void (*real)(GLenum, GLint *);
    if (!real) real = (void (*)(GLenum, GLint *))dlsym(RTLD_NEXT, "glGetIntegerv");
    const char *units = getenv("QUARRYMOTH_SHIM_TEXTURE_UNITS");
    if (name == GL_MAX_TEXTURE_UNITS_ARB && units) {
        *value = atoi(units);
        return;
    }
    real(name, value);
}

/* EGL's surface and swap calls, by their C signatures (no EGL headers). */
typedef void *EGLDisplay, *EGLConfig, *EGLSurface;
typedef int EGLint;
typedef unsigned int EGLBoolean;
static int open_windows;

static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }

static EGLSurface count_made(EGLSurface surface) {
    if (surface) open_windows++;
    return surface;
}

EGLSurface eglCreatePbufferSurface(EGLDisplay display, EGLConfig config, const EGLint *attributes) {
    static EGLSurface (*real)(EGLDisplay, EGLConfig, const EGLint *);
    if (!real) real = (EGLSurface(*)(EGLDisplay, EGLConfig, const EGLint *))next("eglCreatePbufferSurface");
    return count_made(real(display, config, attributes));
}

EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, void *window, const EGLint *attributes) {
    static EGLSurface (*real)(EGLDisplay, EGLConfig, void *, const EGLint *);
    if (!real) real = (EGLSurface(*)(EGLDisplay, EGLConfig, void *, const EGLint *))next("eglCreateWindowSurface");
    return count_made(real(display, config, window, attributes));
}

EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))next("eglDestroySurface");
    EGLBoolean done = real(display, surface);
    if (done) open_windows--;
    return done;
}

EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint *attributes, EGLConfig *configs, EGLint size,
                           EGLint *count) {
    static EGLBoolean (*real)(EGLDisplay, const EGLint *, EGLConfig *, EGLint, EGLint *);
    static EGLBoolean (*attribute)(EGLDisplay, EGLConfig, EGLint, EGLint *);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, const EGLint *, EGLConfig *, EGLint, EGLint *))next("eglChooseConfig");
    if (!attribute) attribute = (EGLBoolean(*)(EGLDisplay, EGLConfig, EGLint, EGLint *))next("eglGetConfigAttrib");
    if (!getenv("QUARRYMOTH_SHIM_NO_MULTISAMPLE")) return real(display, attributes, configs, size, count);
    EGLint all = 0, kept = 0;
    if (!real(display, attributes, NULL, 0, &all)) return 0;
    EGLConfig *found = malloc(sizeof(EGLConfig) * (all > 0 ? all : 1));
    if (!found || !real(display, attributes, found, all, &all)) {
        free(found);
        return 0;
    }
    const EGLint egl_samples = 0x3031;
    for (EGLint i = 0; i < all; i++) {
        EGLint samples = 0;
        attribute(display, found[i], egl_samples, &samples);
        if (samples > 0) continue;
        if (configs && kept < size) configs[kept] = found[i];
        if (!configs || kept < size) kept++;
    }
    free(found);
    *count = kept;
    return 1;
}

static int log_swaps(void) { return getenv("QUARRYMOTH_SHIM_LOG_SWAPS") != NULL; }

EGLBoolean eglSwapInterval(EGLDisplay display, EGLint interval) {
    static EGLBoolean (*real)(EGLDisplay, EGLint);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLint))next("eglSwapInterval");
    if (log_swaps()) fprintf(stderr, "gl_driver_shim: swap interval %d\n", interval);
    return real(display, interval);
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    static EGLBoolean (*real)(EGLDisplay, EGLSurface);
    if (!real) real = (EGLBoolean(*)(EGLDisplay, EGLSurface))next("eglSwapBuffers");
    if (log_swaps()) fputs("gl_driver_shim: swap\n", stderr);
    return real(display, surface);
}

/* Before the program (and SDL's copy of the environment) starts. */
__attribute__((constructor)) static void name_as_egl(void) {
    Dl_info self;
    if (dladdr((void *)name_as_egl, &self) && self.dli_fname) setenv("SDL_EGL_LIBRARY", self.dli_fname, 0);
}

static void report_windows(void) {
    if (getenv("QUARRYMOTH_SHIM_COUNT_WINDOWS"))
        fprintf(stderr, "gl_driver_shim: %d windows open at exit\n", open_windows);
}

/* The program's fatal path ends with _Exit, which runs no exit handlers. */
void _Exit(int status) {
    static void (*real)(int);
    if (!real) real = (void (*)(int))dlsym(RTLD_NEXT, "_Exit");
    report_windows();
    fflush(stderr);
    real(status);
    __builtin_unreachable();
}

__attribute__((destructor)) static void report_at_exit(void) { report_windows(); }
