/* A driver that lacks what Mesa always offers, for end-to-end tests of the
 * capability checks. Preloaded into the program (LD_PRELOAD), it wraps two GL
 * queries:
 *   QUARRYMOTH_SHIM_HIDE_EXTENSIONS  space-separated extension names removed
 *                                    from glGetString(GL_EXTENSIONS)
 *   QUARRYMOTH_SHIM_GL_VERSION       the string glGetString(GL_VERSION) returns
 *                                    (an older driver's: "1.5 Mesa")
 *   QUARRYMOTH_SHIM_TEXTURE_UNITS    the value GL_MAX_TEXTURE_UNITS_ARB reads
 * (Mesa refuses to switch its always-on extensions off through
 * MESA_EXTENSION_OVERRIDE, so the tests hide them here.)
 * It also counts the SDL windows made and destroyed and, with
 *   QUARRYMOTH_SHIM_COUNT_WINDOWS    set,
 * writes "gl_driver_shim: N windows open at exit" on stderr when the process
 * ends, through exit or _Exit: a window left open there is a display the
 * program did not restore. With
 *   QUARRYMOTH_SHIM_LOG_SWAPS        set,
 * it writes "gl_driver_shim: swap interval N" for every swap interval the
 * program sets and "gl_driver_shim: swap" for every buffer swap. */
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

/* SDL's window calls, by their C signatures (the shim does not need SDL's headers). */
typedef struct SDL_Window SDL_Window;
static int open_windows;

SDL_Window *SDL_CreateWindow(const char *title, int x, int y, int w, int h, unsigned int flags) {
    static SDL_Window *(*real)(const char *, int, int, int, int, unsigned int);
    if (!real) real = (SDL_Window * (*)(const char *, int, int, int, int, unsigned int)) dlsym(RTLD_NEXT, "SDL_CreateWindow");
    SDL_Window *window = real(title, x, y, w, h, flags);
    if (window) open_windows++;
    return window;
}

void SDL_DestroyWindow(SDL_Window *window) {
    static void (*real)(SDL_Window *);
    if (!real) real = (void (*)(SDL_Window *))dlsym(RTLD_NEXT, "SDL_DestroyWindow");
    if (window) open_windows--;
    real(window);
}

static int log_swaps(void) { return getenv("QUARRYMOTH_SHIM_LOG_SWAPS") != NULL; }

int SDL_GL_SetSwapInterval(int interval) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval");
    if (log_swaps()) fprintf(stderr, "gl_driver_shim: swap interval %d\n", interval);
    return real(interval);
}

void SDL_GL_SwapWindow(SDL_Window *window) {
    static void (*real)(SDL_Window *);
    if (!real) real = (void (*)(SDL_Window *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (log_swaps()) fputs("gl_driver_shim: swap\n", stderr);
    real(window);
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
