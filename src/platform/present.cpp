// The show's frame on a window of any size: the surface it is drawn on, and
// the scaling pass at the swap.
#include "platform/present.h"

#include <cstdio>

#include "core/fatal.h"
#include "platform/capabilities.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/window.h"

int present_framebuffers = 1;
int present_opaque = -1;

PresentSurface varnPresentSurfaceFor(int render_w, int render_h, int drawable_w, int drawable_h, int have_target,
                                     int multisampled) {
    if (drawable_w == render_w && drawable_h == render_h) return PRESENT_WINDOW;
    if (!have_target) return PRESENT_WINDOW;
    // A multisampled back buffer that holds the whole frame keeps FSAA.
    if (multisampled && drawable_w >= render_w && drawable_h >= render_h) return PRESENT_WINDOW;
    return PRESENT_TARGET;
}

int varnPresentNeedsPass(PresentSurface surface, int render_w, int render_h, int drawable_w, int drawable_h) {
    if (drawable_w <= 0 || drawable_h <= 0) return 0;
    if (surface == PRESENT_TARGET) return 1;
    return drawable_w != render_w || drawable_h != render_h;
}

ViewRect varnFitRect(int shape_w, int shape_h, int frame_w, int frame_h) {
    ViewRect r = {0, 0, frame_w, frame_h};
    if (shape_w <= 0 || shape_h <= 0 || frame_w <= 0 || frame_h <= 0) return r;
    long long wide = (long long)frame_w * shape_h, tall = (long long)frame_h * shape_w;
    if (wide <= tall) {
        r.height = (int)(wide / shape_w);  // full width
        r.y = (frame_h - r.height) / 2;
    } else {
        r.width = (int)(tall / shape_h);  // full height
        r.x = (frame_w - r.width) / 2;
    }
    return r;
}

ViewRect varnPresentSourceRect(int render_w, int render_h, int whole_frame) {
    if (whole_frame) return ViewRect{0, 0, render_w, render_h};
    return varnLetterboxRect(render_w, render_h);
}

ViewRect varnPresentDestRect(int render_w, int render_h, int drawable_w, int drawable_h, int whole_frame) {
    if (whole_frame) return varnFitRect(render_w, render_h, drawable_w, drawable_h);
    return varnLetterboxRect(drawable_w, drawable_h);
}

FramebufferApi varnFramebufferApiFor(const char *version, const char *extensions) {
    if (varnGLVersionAtLeast(version, 3, 0) || varnHasToken(extensions, "GL_ARB_framebuffer_object"))
        return FRAMEBUFFER_CORE;
    if (varnHasToken(extensions, "GL_EXT_framebuffer_object")) return FRAMEBUFFER_EXT;
    return FRAMEBUFFER_NONE;
}

namespace {

// The framebuffer-object entry points: the core and the EXT ones share their
// signatures and enumerants.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture;
    PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
    PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status;
    PFNGLFRAMEBUFFERPARAMETERIPROC flip_y;  // where GL_MESA_framebuffer_flip_y can be set, or null
};

// A texture the picture is read from: its name, its allocated size and the
// frame size it was made for.
struct SourceTexture {
    GLuint id;
    int width, height;
    int frame_width, frame_height;
    int flipped;  // rows stored top down
};

struct PresentState {
    FramebufferCalls fbo;
    int have_fbo;          // the entry points were found
    int target_failed;     // the driver refused the target: the back buffer from now on
    int npot;              // textures of any size
    int fragment_program;  // GL_ARB_fragment_program: switched off for the pass
    int texture_units;
    int multisampled;      // the window's back buffer
    GLenum wrap;
    GLuint framebuffer, depth_buffer;
    SourceTexture target;  // the target's colour texture
    SourceTexture copy;    // the back buffer's picture, on that path
    PresentSurface surface;
    unsigned context;      // the context serial these belong to (0: none yet)
};

PresentState state;

const char *gl_text(GLenum name) { return reinterpret_cast<const char *>(glGetString(name)); }

template <typename T>
int fetch(T *entry, const char *name, int ext) {
    char full[64];
    snprintf(full, sizeof full, "%s%s", name, ext ? "EXT" : "");
    *entry = reinterpret_cast<T>(varnGetProc(full));
    return *entry != nullptr;
}

int fetch_framebuffer_calls(FramebufferApi api) {
    if (api == FRAMEBUFFER_NONE) return 0;
    int ext = api == FRAMEBUFFER_EXT;
    FramebufferCalls &f = state.fbo;
    return fetch(&f.gen_framebuffers, "glGenFramebuffers", ext) &
           fetch(&f.delete_framebuffers, "glDeleteFramebuffers", ext) &
           fetch(&f.bind_framebuffer, "glBindFramebuffer", ext) &
           fetch(&f.framebuffer_texture, "glFramebufferTexture2D", ext) &
           fetch(&f.gen_renderbuffers, "glGenRenderbuffers", ext) &
           fetch(&f.delete_renderbuffers, "glDeleteRenderbuffers", ext) &
           fetch(&f.bind_renderbuffer, "glBindRenderbuffer", ext) &
           fetch(&f.renderbuffer_storage, "glRenderbufferStorage", ext) &
           fetch(&f.framebuffer_renderbuffer, "glFramebufferRenderbuffer", ext) &
           fetch(&f.check_status, "glCheckFramebufferStatus", ext);
}

int texture_size(int n) {
    if (state.npot) return n;
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// An RGBA8 texture of at least w x h with linear filtering, made without
// disturbing the show's bindings.
SourceTexture make_texture(int w, int h) {
    SourceTexture t = {0, texture_size(w), texture_size(h), w, h, 0};
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, state.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, state.wrap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPopAttrib();
    return t;
}

GLenum depth_format() {
    if (depth_bits >= 32) return GL_DEPTH_COMPONENT32;
    if (depth_bits > 16) return GL_DEPTH_COMPONENT24;
    return GL_DEPTH_COMPONENT16;
}

int fits_frame(const SourceTexture &t) { return t.frame_width == screen_width && t.frame_height == screen_height; }

void drop_target() {
    FramebufferCalls &f = state.fbo;
    f.delete_framebuffers(1, &state.framebuffer);
    f.delete_renderbuffers(1, &state.depth_buffer);
    glDeleteTextures(1, &state.target.id);
    state.framebuffer = state.depth_buffer = 0;
    state.target = SourceTexture{};
}

// The target at the show's size: colour texture and depth buffer, made when
// first needed (again only if the show's size changes). 0 when the driver
// will not complete it: the back buffer serves from then on.
int make_target() {
    if (state.framebuffer && fits_frame(state.target)) return 1;
    if (!state.have_fbo || !present_framebuffers || state.target_failed) return 0;
    FramebufferCalls &f = state.fbo;
    if (state.framebuffer) drop_target();
    state.target = make_texture(screen_width, screen_height);
    f.gen_renderbuffers(1, &state.depth_buffer);
    f.bind_renderbuffer(GL_RENDERBUFFER, state.depth_buffer);
    f.renderbuffer_storage(GL_RENDERBUFFER, depth_format(), state.target.width, state.target.height);
    f.bind_renderbuffer(GL_RENDERBUFFER, 0);
    f.gen_framebuffers(1, &state.framebuffer);
    f.bind_framebuffer(GL_FRAMEBUFFER, state.framebuffer);
    f.framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, state.target.id, 0);
    f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, state.depth_buffer);
    // Mesa keeps a window's rows top down and rasterises it flipped; a target
    // kept the same way gets the same pixels on every polygon edge, so the
    // frame does not change with the surface it is drawn on.
    if (f.flip_y) {
        f.flip_y(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
        state.target.flipped = 1;
    }
    GLenum status = f.check_status(GL_FRAMEBUFFER);
    f.bind_framebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE) return 1;
    varnNotef("the driver refused an off-screen target of %dx%d (status 0x%x); the window's back buffer is used "
              "instead",
              screen_width, screen_height, status);
    drop_target();
    state.target_failed = 1;
    return 0;
}

void bind_surface(PresentSurface surface) {
    if (surface == PRESENT_TARGET && !make_target()) surface = PRESENT_WINDOW;
    if (state.have_fbo && (surface == PRESENT_TARGET || state.surface == PRESENT_TARGET))
        state.fbo.bind_framebuffer(GL_FRAMEBUFFER, surface == PRESENT_TARGET ? state.framebuffer : 0);
    state.surface = surface;
}

// One axis of the pass: dest positions (pixels) and source coordinates
// (texels) at the four edges of three bands. The outer bands hold the
// outermost texel's centre, so the filter never reaches past the picture; the
// middle band maps dest pixel centre p to source position (p - d0) * sl / dl.
struct Bands {
    float pos[4], coord[4];
};

Bands bands(int s0, int sl, int d0, int dl) {
    float half = 0.5f * dl / sl;  // half a texel, in dest pixels
    Bands b = {{(float)d0, d0 + half, d0 + dl - half, (float)(d0 + dl)},
               {s0 + 0.5f, s0 + 0.5f, s0 + sl - 0.5f, s0 + sl - 0.5f}};
    return b;
}

// Draws texels `src` of texture `tex` onto `dst` of the drawable, black
// around it, and puts back every piece of state it touches.
void draw_scaled(const SourceTexture &tex, ViewRect src, ViewRect dst) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    GLfloat projection[16], modelview[16], texture[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    if (glActiveTextureARB) {
        for (int u = state.texture_units - 1; u >= 1; u--) {
            glActiveTextureARB(GL_TEXTURE0_ARB + u);
            glDisable(GL_TEXTURE_1D);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glGetFloatv(GL_TEXTURE_MATRIX, texture);

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window_width, window_height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Black bars where the picture leaves any.
    if (dst.x > 0 || dst.y > 0 || dst.width < window_width || dst.height < window_height) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (state.fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_COLOR_MATERIAL);
    for (int i = 0; i < 6; i++) glDisable(GL_CLIP_PLANE0 + i);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(1.0f / tex.width, 1.0f / tex.height, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, window_width, 0, window_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    Bands bx = bands(src.x, src.width, dst.x, dst.width), by = bands(src.y, src.height, dst.y, dst.height);
    if (tex.flipped)
        for (float &t : by.coord) t = tex.height - t;
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    for (int j = 0; j < 3; j++) {
        for (int i = 0; i < 3; i++) {
            glTexCoord2f(bx.coord[i], by.coord[j]);
            glVertex2f(bx.pos[i], by.pos[j]);
            glTexCoord2f(bx.coord[i + 1], by.coord[j]);
            glVertex2f(bx.pos[i + 1], by.pos[j]);
            glTexCoord2f(bx.coord[i + 1], by.coord[j + 1]);
            glVertex2f(bx.pos[i + 1], by.pos[j + 1]);
            glTexCoord2f(bx.coord[i], by.coord[j + 1]);
            glVertex2f(bx.pos[i], by.pos[j + 1]);
        }
    }
    glEnd();

    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(texture);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    glPopAttrib();  // the matrix mode, active unit and bindings too
}

// Reads the drawable's size and binds the surface of the next frame.
void bind_next_surface() {
    varnRefreshDrawableSize();
    int have_target = state.have_fbo && present_framebuffers && !state.target_failed;
    bind_surface(varnPresentSurfaceFor(screen_width, screen_height, window_width, window_height, have_target,
                                       state.multisampled));
}

}  // namespace

// A new context is current on a new window: forgets the GL objects of the
// last one, reads what the driver offers and chooses the first frame's surface.
static void start_on_context() {
    state = PresentState{};
    state.context = varnContextSerial();
    const char *version = gl_text(GL_VERSION), *extensions = gl_text(GL_EXTENSIONS);
    state.have_fbo = fetch_framebuffer_calls(varnFramebufferApiFor(version, extensions));
    state.npot = varnHasNpotTextures(version, extensions);
    state.fragment_program = varnHasToken(extensions, "GL_ARB_fragment_program");
    state.wrap = varnClampModeForVersion(version);
    // Set through glFramebufferParameteri (GL 4.3): the extension's own
    // entry point belongs to OpenGL ES.
    if (state.have_fbo && varnHasToken(extensions, "GL_MESA_framebuffer_flip_y") &&
        (varnGLVersionAtLeast(version, 4, 3) || varnHasToken(extensions, "GL_ARB_framebuffer_no_attachments")))
        state.fbo.flip_y = reinterpret_cast<PFNGLFRAMEBUFFERPARAMETERIPROC>(varnGetProc("glFramebufferParameteri"));
    GLint units = 1, samples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    state.texture_units = units;
    state.multisampled = samples > 0;
    state.surface = PRESENT_WINDOW;
    bind_next_surface();
}

// Follows the window: a new context (the multisample window's, or after a
// close) starts presenting anew, before anything of the old one is touched.
static void follow_context() {
    if (state.context == varnContextSerial()) return;
    if (varnCurrentWindow()) start_on_context();
    else state = PresentState{};
}

// The frame onto the drawable, scaled where their sizes differ.
static void present_scaled() {
    if (!varnPresentNeedsPass(state.surface, screen_width, screen_height, window_width, window_height)) return;
    int whole = !loading_done;
    ViewRect src = varnPresentSourceRect(screen_width, screen_height, whole);
    ViewRect dst = varnPresentDestRect(screen_width, screen_height, window_width, window_height, whole);
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;
    if (state.surface == PRESENT_TARGET) {
        bind_surface(PRESENT_WINDOW);
        draw_scaled(state.target, src, dst);
        return;
    }
    // The back buffer's picture into a texture of its own, then drawn back.
    if (state.copy.id && !fits_frame(state.copy)) glDeleteTextures(1, &state.copy.id);
    if (!state.copy.id || !fits_frame(state.copy)) state.copy = make_texture(screen_width, screen_height);
    glPushAttrib(GL_TEXTURE_BIT | GL_PIXEL_MODE_BIT);
    glBindTexture(GL_TEXTURE_2D, state.copy.id);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, src.x, src.y, src.width, src.height);
    glPopAttrib();
    draw_scaled(state.copy, ViewRect{0, 0, src.width, src.height}, dst);
}

// Alpha 1 in every pixel of the back buffer, the colours left as they are:
// the show clears with alpha 0 and blends, and a compositor that takes the
// window's alpha would show the desktop through the bars and tint the
// picture. Only where one could (platform/window.h): a masked clear costs
// several plain ones on a software renderer.
static void make_opaque() {
    if (present_opaque == 0 || (present_opaque < 0 && !varnWindowShowsAlpha())) return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void varnPresentFrame() {
    follow_context();
    present_scaled();
    make_opaque();
}

void varnPresentNext() {
    follow_context();
    bind_next_surface();
}

void varnSwapBuffers() {
    varnPresentFrame();
    varnSwapWindow();
    // The frame goes to the rasteriser now. A window's swap flushes by
    // itself; an offscreen surface's does not, and Mesa's software renderer
    // would keep the frames queued until something waits for them (the
    // loader's 151 frames then all at its end, instead of beside its work).
    glFlush();
    varnPresentNext();
}

PresentSurface varnPresentSurface() {
    follow_context();
    return state.surface;
}

int varnPresentScales() {
    follow_context();
    return varnPresentNeedsPass(state.surface, screen_width, screen_height, window_width, window_height);
}

int varnPresentUseTarget() {
    follow_context();
    bind_surface(PRESENT_TARGET);
    return state.surface == PRESENT_TARGET;
}
