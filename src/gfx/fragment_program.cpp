// ARB fragment programs: compiled once per text and kept.
#include "gfx/fragment_program.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/capabilities.h"

namespace {

// All four stay null until varnFragmentProgramsAvailable has found the extension, so the functions
// that call through them may only run after a check that gave 1; a nonzero name from
// varnFragmentProgram implies that.
PFNGLGENPROGRAMSARBPROC gen_programs;
PFNGLBINDPROGRAMARBPROC bind_program;
PFNGLPROGRAMSTRINGARBPROC program_string;
PFNGLPROGRAMLOCALPARAMETER4FARBPROC program_local;

// The programs compiled so far: a copy of the text and the name, 0 for a
// text the driver refused.
struct CompiledProgram {
    char *text;
    GLuint name;
};
// Entries are only appended, never dropped or replaced, so a name handed out stays valid.
CompiledProgram compiled[FRAGMENT_PROGRAM_MAX];
int compiled_count = 0;

}  // namespace

int fragment_programs_enabled = 1;

int varnFragmentProgramsAvailable() {
    // -1 means not asked yet; a failed lookup is kept as 0 and not repeated.
    static int available = -1;
    if (available < 0) {
        available = 0;
        if (varnHasExtension("GL_ARB_fragment_program")) {
            gen_programs = (PFNGLGENPROGRAMSARBPROC)varnGetProc("glGenProgramsARB");
            bind_program = (PFNGLBINDPROGRAMARBPROC)varnGetProc("glBindProgramARB");
            program_string = (PFNGLPROGRAMSTRINGARBPROC)varnGetProc("glProgramStringARB");
            program_local = (PFNGLPROGRAMLOCALPARAMETER4FARBPROC)varnGetProc("glProgramLocalParameter4fARB");
            available = gen_programs && bind_program && program_string && program_local;
        }
    }
    return available;
}

// A hit returns the name without binding it, while a compile leaves the new program bound, so
// callers bind through varnUseFragmentProgram either way.
GLuint varnFragmentProgram(const char *text) {
    if (!fragment_programs_enabled || !varnFragmentProgramsAvailable()) return 0;
    for (int i = 0; i < compiled_count; i++)
        if (strcmp(compiled[i].text, text) == 0) return compiled[i].name;
    // Checked after the search: a full table still serves the texts it holds, and only new ones
    // get 0.
    if (compiled_count == FRAGMENT_PROGRAM_MAX) return 0;

    GLuint name = 0;
    gen_programs(1, &name);
    bind_program(GL_FRAGMENT_PROGRAM_ARB, name);
    program_string(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)strlen(text), text);
    GLint error_at = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &error_at);
    // GL reports -1 here when the text was accepted, otherwise the offset of the error.
    if (error_at != -1) {
        // The refusal's GL_INVALID_OPERATION is ours: the end-of-frame check must not see it.
        glGetError();
        name = 0;
    }
    // Refused texts are stored too, so asking again costs a comparison, not another compile. The
    // text is copied because the caller may reuse its buffer.
    compiled[compiled_count++] = {strdup(text), name};
    return name;
}

void varnUseFragmentProgram(GLuint program) {
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    bind_program(GL_FRAGMENT_PROGRAM_ARB, program);
}

// Local parameters belong to the program object, so bind the program first; the values stay with
// it until set again.
void varnFragmentProgramLocal(int index, float x, float y, float z, float w) {
    program_local(GL_FRAGMENT_PROGRAM_ARB, (GLuint)index, x, y, z, w);
}

void varnProgramBegin(ProgramText *p) {
    p->text[0] = 0;
    p->length = 0;
}

void varnProgramLine(ProgramText *p, const char *format, ...) {
    int room = (int)sizeof p->text - p->length;
    if (room <= 1) return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(p->text + p->length, room, format, args);
    va_end(args);
    // vsnprintf returns the uncut length. With room 10 and a line of 25, length grows by 9, room
    // becomes 1 and later lines are dropped.
    p->length += n < room ? n : room - 1;
}

void varnProgramToEightBits(ProgramText *p, const char *r, const char *s, const char *t) {
    varnProgramLine(p, "MUL %s, %s, 255.0;\n", r, r);
    varnProgramLine(p, "ADD %s, %s, 0.5;\n", s, r);
    varnProgramLine(p, "FLR %s, %s;\n", s, s);
    // A half (s - r = 0.5) that went up to an odd number goes back down.
    varnProgramLine(p, "SUB %s, %s, %s;\n", t, s, r);
    // t becomes 1 for an exact half, else 0. For 2.5: s = 3, t = 1, the odd s leaves r = 0.5, and
    // the result is 3 - 1 = 2. For 3.5, s = 4 is even, r = 0, and 4 stays.
    varnProgramLine(p, "SGE %s, %s, 0.5;\n", t, t);
    varnProgramLine(p, "MUL %s, %s, 0.5;\n", r, s);
    varnProgramLine(p, "FRC %s, %s;\n", r, r);
    varnProgramLine(p, "MUL %s, %s, %s;\n", t, t, r);
    varnProgramLine(p, "MAD %s, %s, -2.0, %s;\n", r, t, s);
}

void varnProgramMul8(ProgramText *p, const char *d, const char *a, const char *b, const char *z,
                     const char *w) {
    // For 255 * 255, z = 65025 and w = 254; the sum with 128 is 65407, which gives 255. Without
    // the w term it would give 254.
    varnProgramLine(p, "MUL %s, %s, %s;\n", z, a, b);
    varnProgramLine(p, "MUL %s, %s, 0.00390625;\n", w, z);
    varnProgramLine(p, "FLR %s, %s;\n", w, w);
    varnProgramLine(p, "ADD %s, %s, %s;\n", z, z, w);
    varnProgramLine(p, "ADD %s, %s, 128.0;\n", z, z);
    varnProgramLine(p, "MUL %s, %s, 0.00390625;\n", z, z);
    varnProgramLine(p, "FLR %s, %s;\n", d, z);
}
