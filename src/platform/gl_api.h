// The OpenGL 1.1 and GLU headers of the engine, with the multitexture entry
// points that the capability checks fetch at start-up.
//
// Include this instead of <GL/gl.h>: the system header declares the ARB
// multitexture functions itself, so the fetched entries live under varn_*
// names and the macros below route the usual names to them. The entries are
// defined and fetched in capabilities.cpp (varnFetchMultitexture).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

// Enumerants newer than some systems' glext.h (mingw-w64's among them).
#ifndef GL_FRAMEBUFFER_FLIP_Y_MESA
#define GL_FRAMEBUFFER_FLIP_Y_MESA 0x8BBB
#endif

extern PFNGLMULTITEXCOORD2FARBPROC varn_glMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC varn_glActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC varn_glClientActiveTextureARB;

#define glMultiTexCoord2fARB varn_glMultiTexCoord2fARB
#define glActiveTextureARB varn_glActiveTextureARB
#define glClientActiveTextureARB varn_glClientActiveTextureARB
