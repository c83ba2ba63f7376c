/* A driver that lacks what Mesa always offers, for end-to-end tests of the
 * capability checks. Preloaded into the program (LD_PRELOAD), it wraps two GL
 * queries:
 *   QUARRYMOTH_SHIM_HIDE_EXTENSIONS  space-separated extension names removed
 *                                    from glGetString(GL_EXTENSIONS)
 *   QUARRYMOTH_SHIM_TEXTURE_UNITS    the value GL_MAX_TEXTURE_UNITS_ARB reads
 * (Mesa refuses to switch its always-on extensions off through
 * MESA_EXTENSION_OVERRIDE, so the tests hide them here.) */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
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
