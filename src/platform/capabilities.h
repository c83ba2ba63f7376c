// OpenGL capabilities: what the driver must offer before the show can run.
//
// varnCheckExtensions (right after the first context is current) requires
// GL_ARB_multitexture with two units and GL_ARB_texture_env_combine, fetches
// the multitexture entries, tries the VSync setting (swap_control tells
// whether the driver took it) and switches to a multisampled window when
// FSAA is asked for and possible. varnCheckFramebuffer
// requires 24 colour bits and picks the clamp mode from the GL version.
// varnCheckGLError ends the program on any GL error left at the end of a frame.
// Missing capabilities end the program through varnFatal; the fallbacks (no
// swap control, no multisampling) warn through varnWarn: a line on stderr and,
// where somebody can answer it, a message box.
#pragma once

#include "platform/gl_api.h"

extern GLenum clamp_mode;  // GL_CLAMP_TO_EDGE from GL 1.2 on, else GL_CLAMP
// 1 when the driver let varnCheckExtensions set the swap interval; 0 leaves
// the driver's default (after one warning).
extern int swap_control;

// 1 if name is one whole space-separated token of the extension list.
int varnHasToken(const char *list, const char *name);
// The same against the driver's GL_EXTENSIONS string.
int varnHasExtension(const char *name);
// A GL entry point of the current context's driver, or null.
void *varnGetProc(const char *name);
// Fetches the three multitexture entries; 1 if the first two were found.
int varnFetchMultitexture();
void varnCheckExtensions();
// Sets the swap interval of the current context (0: no wait for the
// display's refresh, 1: VSync) where the driver has swap control; nothing
// otherwise. Start-up loads with 0 and shows with the chosen one.
void varnUseSwapInterval(int interval);
void varnCheckFramebuffer();
// 1 if a GL_VERSION string starts with major.minor at or above the given one
// (0 for a string that does not start with two numbers, or none).
int varnGLVersionAtLeast(const char *version, int major, int minor);
// GL_CLAMP_TO_EDGE if the version string starts with major.minor >= 1.2.
GLenum varnClampModeForVersion(const char *version);
// Textures of any size: core from GL 2.0, or GL_ARB_texture_non_power_of_two,
// by the driver's GL_VERSION and GL_EXTENSIONS strings.
int varnHasNpotTextures(const char *version, const char *extensions);
// "GL_INVALID_ENUM" ... "GL_OUT_OF_MEMORY", "UNKNOWN GL_ERROR" otherwise.
const char *varnGLErrorName(GLenum error);
void varnCheckGLError();
