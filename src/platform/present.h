// Presenting the show's frame on a window of any size.
//
// The show renders at its own size, screen_width x screen_height; the
// window's drawable (window_width x window_height, in pixels) may be any
// size. When the two are equal the show draws straight into the window's
// back buffer and the swap shows it: nothing else is drawn. When they differ
// the show draws into an off-screen target of its own size (a framebuffer
// object with a colour texture and a depth buffer like the window's, where
// the driver has framebuffer objects; on Mesa kept top down and rasterised
// flipped as its windows are, so that every pixel of the frame is the one the
// window would get), which is what its captures, read-backs and overlays then
// see; at the swap its picture is drawn, scaled with linear
// filtering, onto the largest area of the same shape in the middle of the
// drawable, black around it. The picture is the show's 16:9 letterbox area,
// or the whole frame while the loading screen (whose bar lies below the
// letterbox) is up. Linear filtering reads no texel outside that area: the
// outermost half texel of every edge is held, as a clamp to the edge would.
//
// Without framebuffer objects the show draws into the lower left of the
// window's back buffer as it always did, and the swap copies its picture into
// a texture and draws that back scaled: complete where the drawable is at
// least the show's size, cut where it is smaller. With FSAA the window is
// multisampled and a framebuffer object would not be (the show's captures
// cannot read a multisampled target), so there the back buffer serves as long
// as the drawable holds the whole frame, and the single-sampled target (no
// FSAA) only while the window is smaller than the show.
//
// The drawable is read again at every swap, so a resized window or a switch
// to or from full screen re-scales from the next frame on; the target depends
// on the show's size alone and is made once, when first needed.
#pragma once

#include "platform/letterbox.h"

// Where the show draws a frame.
enum PresentSurface {
    PRESENT_WINDOW,  // the window's back buffer, at its lower left
    PRESENT_TARGET,  // the off-screen target
};

// The surface for a frame of render_w x render_h on a drawable of
// drawable_w x drawable_h: the window when the sizes match (or when there is
// no off-screen target, or when the window is multisampled and holds the
// whole frame), the target otherwise.
PresentSurface varnPresentSurfaceFor(int render_w, int render_h, int drawable_w, int drawable_h, int have_target,
                                     int multisampled);
// 1 when a frame finished on `surface` must be drawn scaled onto the drawable
// before the swap: always from the target (unless the drawable is empty),
// from the window's back buffer when the sizes differ.
int varnPresentNeedsPass(PresentSurface surface, int render_w, int render_h, int drawable_w, int drawable_h);
// The area of the frame that is shown: its letterbox, or with `whole_frame`
// (the loading screen) all of it.
ViewRect varnPresentSourceRect(int render_w, int render_h, int whole_frame);
// Where it goes on the drawable: the largest centred area of the source's shape.
ViewRect varnPresentDestRect(int render_w, int render_h, int drawable_w, int drawable_h, int whole_frame);
// The largest centred rectangle of the shape shape_w : shape_h in a frame.
ViewRect varnFitRect(int shape_w, int shape_h, int frame_w, int frame_h);

// How the driver offers framebuffer objects.
enum FramebufferApi {
    FRAMEBUFFER_NONE,
    FRAMEBUFFER_EXT,   // GL_EXT_framebuffer_object: the *EXT entry points
    FRAMEBUFFER_CORE,  // GL 3.0 or GL_ARB_framebuffer_object: the core names
};
FramebufferApi varnFramebufferApiFor(const char *version, const char *extensions);

// 0 keeps the show off framebuffer objects (the back-buffer path everywhere);
// tests and benchmarks compare the two paths with it. Read at every swap.
extern int present_framebuffers;

// Alpha 1 written into every presented pixel (the colours untouched), so
// that no compositor shows the desktop through the picture: -1 where the
// window could show its alpha (platform/window.h), 1 always (tests), 0 never.
extern int present_opaque;

// Every call below follows the window in use: a new context (a new window)
// forgets the GL objects of the last one and reads what its driver offers.
//
// The finished frame onto the window's back buffer, scaled, where it needs
// it, then made opaque where present_opaque says; leaves the window's
// framebuffer bound. Called before the swap.
void varnPresentFrame();
// After the swap: reads the drawable's size and binds the surface of the next frame.
void varnPresentNext();
// A whole swap: the frame presented, shown, flushed, and the next frame's
// surface bound.
void varnSwapBuffers();
// The surface the show is drawing on now.
PresentSurface varnPresentSurface();
// 1 when the frame being drawn will be scaled at the swap.
int varnPresentScales();
// Draws into the off-screen target from now on even when the sizes match
// (tests that compare the two surfaces); 0 if there is no target.
int varnPresentUseTarget();
