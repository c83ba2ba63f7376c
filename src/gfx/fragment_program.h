// ARB fragment programs: how the effects fold several full-screen passes
// into one.
//
// A fold is worth it on a software renderer, where every pass pays for every
// pixel again. The programs are the engine's own texts; each is compiled the
// first time it is asked for and kept (at most FRAGMENT_PROGRAM_MAX of them).
// Where the driver lacks GL_ARB_fragment_program, or refuses a text, there is
// no program and the callers draw their passes one by one.
//
// Separate passes round every fragment and every blend to the framebuffer's
// eight bits; the programs do the same arithmetic on whole numbers in their
// float registers (varnProgramToEightBits, varnProgramMul8), so a fold gives
// the very pixels of its passes wherever its texture coordinates do.
#pragma once

#include "platform/gl_api.h"

enum { FRAGMENT_PROGRAM_MAX = 32 };

// 1 (the default): programs are used where the driver has them; 0: never
// (varnFragmentProgram gives 0), so the folds fall back to their passes.
extern int fragment_programs_enabled;

// 1 when the driver offers GL_ARB_fragment_program (asked once per process,
// with its entry points).
int varnFragmentProgramsAvailable();
// The compiled program of `text` (the same text gives the same name), or 0
// when there are no programs, they are not enabled, or the driver refuses it.
GLuint varnFragmentProgram(const char *text);
// Enables fragment programs and binds `program` (the enable is part of the
// enable attributes that varnPushState saves).
void varnUseFragmentProgram(GLuint program);
// Sets program.local[index] of the bound program.
void varnFragmentProgramLocal(int index, float x, float y, float z, float w);

// Program texts are written line by line into a ProgramText; a text that
// would overflow is cut and fails to compile (no program, the passes then).
struct ProgramText {
    char text[16384];
    int length;
};
void varnProgramBegin(ProgramText *p);
void varnProgramLine(ProgramText *p, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The eight-bit arithmetic of the framebuffer, in registers that hold whole
// numbers 0..255:
// - r = the eight-bit value a pass writes for the colour r (0..1): r * 255
//   rounded to the nearest whole number, a half to the even one (s and t are
//   scratch registers);
void varnProgramToEightBits(ProgramText *p, const char *r, const char *s, const char *t);
// - d = a * b / 255 as the blender computes it: with z = a * b,
//   (z + (z >> 8) + 128) >> 8 (z and w scratch; d may be a or b).
void varnProgramMul8(ProgramText *p, const char *d, const char *a, const char *b, const char *z,
                     const char *w);
