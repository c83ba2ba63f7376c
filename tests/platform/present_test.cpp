// Presenting the show's frame on a drawable of another size: which surface a
// frame is drawn on and where its picture goes (tables), and the scaling pass
// itself on the offscreen context, against the same frame scaled on the CPU.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/present.h"
#include "platform/window.h"
#include "support/gl_context.h"

namespace {

void expect_rect(ViewRect r, ViewRect e) {
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    EXPECT_EQ(r.width, e.width);
    EXPECT_EQ(r.height, e.height);
}

struct SurfaceCase {
    int rw, rh, dw, dh, have_target, multisampled;
    PresentSurface surface;
    int pass;  // the frame needs the scaling pass
};

TEST(PresentSurface, ChosenFromTheSizesTheTargetAndMultisampling) {
    const SurfaceCase cases[] = {
        {640, 480, 640, 480, 1, 0, PRESENT_WINDOW, 0},      // same size: today's frame, nothing added
        {640, 480, 640, 480, 1, 1, PRESENT_WINDOW, 0},
        {640, 480, 1920, 1080, 1, 0, PRESENT_TARGET, 1},    // full screen on a larger desktop
        {640, 480, 1920, 1080, 0, 0, PRESENT_WINDOW, 1},    // no framebuffer objects: the back buffer, copied
        {640, 480, 1920, 1080, 1, 1, PRESENT_WINDOW, 1},    // FSAA: the multisampled back buffer holds it
        {1024, 768, 800, 600, 1, 1, PRESENT_TARGET, 1},     // FSAA, but the window is too small for the frame
        {1024, 768, 1024, 600, 1, 1, PRESENT_TARGET, 1},    // too small in one direction is too small
        {1024, 768, 800, 600, 0, 0, PRESENT_WINDOW, 1},     // nothing better: what fits
        {1280, 720, 1281, 720, 1, 0, PRESENT_TARGET, 1},    // a pixel off is another size
        {640, 480, 0, 0, 1, 0, PRESENT_TARGET, 0},          // minimised: drawn, nowhere to show it
        {640, 480, 0, 0, 0, 0, PRESENT_WINDOW, 0},
    };
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rw << "x" << c.rh << " on " << c.dw << "x" << c.dh << " target "
                                        << c.have_target << " multisampled " << c.multisampled);
        PresentSurface s = varnPresentSurfaceFor(c.rw, c.rh, c.dw, c.dh, c.have_target, c.multisampled);
        EXPECT_EQ(s, c.surface);
        EXPECT_EQ(varnPresentNeedsPass(s, c.rw, c.rh, c.dw, c.dh), c.pass);
    }
}

struct RectCase {
    int rw, rh, dw, dh, whole_frame;
    ViewRect src, dst;
};

TEST(PresentRects, LetterboxOntoTheLargestCentredSixteenByNine) {
    const RectCase cases[] = {
        {640, 480, 1920, 1080, 0, {0, 60, 640, 360}, {0, 0, 1920, 1080}},      // fills a 16:9 screen
        {640, 480, 1280, 1024, 0, {0, 60, 640, 360}, {0, 152, 1280, 720}},     // bars above and below
        {1280, 720, 1000, 700, 0, {0, 0, 1280, 720}, {0, 68, 1000, 562}},      // a window dragged taller
        {1280, 720, 1400, 600, 0, {0, 0, 1280, 720}, {166, 0, 1066, 600}},     // wider: bars at the sides
        {800, 600, 3840, 2160, 0, {0, 75, 800, 450}, {0, 0, 3840, 2160}},      // a 4K desktop
        {1024, 768, 800, 450, 0, {0, 96, 1024, 576}, {0, 0, 800, 450}},        // shrunk
        // The loading screen (its bar lies below the letterbox): the whole frame, its own shape.
        {640, 480, 1920, 1080, 1, {0, 0, 640, 480}, {240, 0, 1440, 1080}},
        {640, 480, 1280, 1024, 1, {0, 0, 640, 480}, {0, 32, 1280, 960}},
        {1280, 720, 1920, 1080, 1, {0, 0, 1280, 720}, {0, 0, 1920, 1080}},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rw << "x" << c.rh << " on " << c.dw << "x" << c.dh << " whole "
                                        << c.whole_frame);
        expect_rect(varnPresentSourceRect(c.rw, c.rh, c.whole_frame), c.src);
        expect_rect(varnPresentDestRect(c.rw, c.rh, c.dw, c.dh, c.whole_frame), c.dst);
    }
}

TEST(PresentRects, FitKeepsTheShapeAndCentres) {
    for (int w = 50; w <= 2000; w += 37) {
        for (int h = 50; h <= 2000; h += 41) {
            ViewRect r = varnFitRect(4, 3, w, h);
            ASSERT_TRUE(r.width == w || r.height == h) << w << "x" << h;
            ASSERT_LE(r.x + r.width, w);
            ASSERT_LE(r.y + r.height, h);
            ASSERT_LE(std::abs((w - r.width - r.x) - r.x), 1) << w << "x" << h;
            ASSERT_LE(std::abs((h - r.height - r.y) - r.y), 1) << w << "x" << h;
            ASSERT_NEAR(r.width * 3.0, r.height * 4.0, 4.0) << w << "x" << h;
        }
    }
}

TEST(PresentFramebuffers, CoreFromGl3OrTheArbExtensionElseExt) {
    struct Case {
        const char *version, *extensions;
        FramebufferApi api;
    } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", FRAMEBUFFER_CORE},
        {"3.0 Mesa", nullptr, FRAMEBUFFER_CORE},
        {"2.1 Mesa", "GL_ARB_multitexture GL_ARB_framebuffer_object GL_EXT_framebuffer_object", FRAMEBUFFER_CORE},
        {"2.1 Mesa", "GL_ARB_multitexture GL_EXT_framebuffer_object", FRAMEBUFFER_EXT},
        {"1.4", "GL_EXT_framebuffer_objects GL_EXT_framebuffer_blit", FRAMEBUFFER_NONE},  // whole names only
        {"2.1", "", FRAMEBUFFER_NONE},
        {nullptr, nullptr, FRAMEBUFFER_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(varnFramebufferApiFor(c.version, c.extensions), c.api) << (c.version ? c.version : "(null)");
}

// --- the pass, on the offscreen context ---------------------------------------

typedef std::vector<unsigned char> Pixels;  // RGB rows, bottom up

// A frame whose letterbox cannot be mistaken: magenta bars, a green edge
// row and column all round the picture, checks and gradients inside. A pass
// that reads past the picture mixes magenta into the green edge; one that is
// off by a pixel moves the checks.
Pixels pattern(int w, int h, ViewRect pic) {
    Pixels p((size_t)w * h * 3);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *c = &p[((size_t)y * w + x) * 3];
            int px = x - pic.x, py = y - pic.y;
            if (px < 0 || py < 0 || px >= pic.width || py >= pic.height) {
                c[0] = 255, c[1] = 0, c[2] = 255;
            } else if (px == 0 || py == 0 || px == pic.width - 1 || py == pic.height - 1) {
                c[0] = 0, c[1] = 255, c[2] = 0;
            } else {
                c[0] = ((px / 3 + py / 3) & 1) ? 230 : 25;
                c[1] = (unsigned char)(px * 255 / pic.width);
                c[2] = (unsigned char)(py * 255 / pic.height);
            }
        }
    }
    return p;
}

// The frame scaled as the pass must: dest pixel centre p reads source
// position (p - d0) * sl / dl, held half a texel inside the picture, filtered
// linearly; black outside the destination.
Pixels scaled(const Pixels &src_frame, int sw, ViewRect src, ViewRect dst, int dw, int dh) {
    Pixels out((size_t)dw * dh * 3, 0);
    auto axis = [](int i, int s_len, int d_len, int *i0, int *i1, double *f) {
        double s = (i + 0.5) * s_len / d_len;
        s = std::min(std::max(s, 0.5), s_len - 0.5) - 0.5;
        *i0 = (int)std::floor(s);
        *f = s - *i0;
        *i1 = std::min(*i0 + 1, s_len - 1);
    };
    for (int y = 0; y < dst.height; y++) {
        int y0, y1;
        double fy;
        axis(y, src.height, dst.height, &y0, &y1, &fy);
        for (int x = 0; x < dst.width; x++) {
            int x0, x1;
            double fx;
            axis(x, src.width, dst.width, &x0, &x1, &fx);
            for (int k = 0; k < 3; k++) {
                auto at = [&](int sx, int sy) {
                    return (double)src_frame[((size_t)(src.y + sy) * sw + src.x + sx) * 3 + k];
                };
                double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x1, y0)) +
                           fy * ((1 - fx) * at(x0, y1) + fx * at(x1, y1));
                out[((size_t)(dst.y + y) * dw + dst.x + x) * 3 + k] = (unsigned char)std::lround(v);
            }
        }
    }
    return out;
}

Pixels read_pixels(int w, int h) {
    Pixels p((size_t)w * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// Puts `frame` (w x h) at the lower left of the surface being drawn on.
void draw_frame(const Pixels &frame, int w, int h) {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.2f, 0.4f, 0.6f, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the whole surface: the drawable too, on the window
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
}

struct Difference {
    int worst;         // largest difference of a channel
    size_t differing;  // channels that differ at all
};

Difference compare(const Pixels &a, const Pixels &b) {
    Difference d = {0, 0};
    for (size_t i = 0; i < a.size(); i++) {
        int diff = std::abs(a[i] - b[i]);
        d.worst = std::max(d.worst, diff);
        d.differing += diff != 0;
    }
    return d;
}

// The filter's weights are quantised (llvmpipe: 8 bits): a channel may be off
// by this much from the exact blend, never more.
const int FILTER_ROUNDING = 2;

class Present : public testing::Test {
  protected:
    static void SetUpTestSuite() { varnTestOpenContext(1920, 1080); }
    void SetUp() override {
        // The drawable is what the first context of the process got (1920x1080
        // when this suite opened it); the render sizes are chosen against it.
        SDL_GetWindowSizeInPixels(varnCurrentWindow(), &dw, &dh);
        saved_w = screen_width, saved_h = screen_height, saved_loading = loading_done;
    }
    void TearDown() override {
        present_framebuffers = 1;
        present_opaque = -1;
        screen_width = saved_w, screen_height = saved_h, loading_done = saved_loading;
        varnPresentNext();  // back onto the window
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    // Renders at w x h from the next frame on, as a swap would choose.
    void render_at(int w, int h) {
        screen_width = w, screen_height = h;
        varnPresentNext();
    }
    int dw = 0, dh = 0, saved_w = 0, saved_h = 0, saved_loading = 0;
};

struct PassCase {
    const char *what;
    int rw, rh;  // render size as a share of the drawable (1/n), or 0: see `scale`
    double scale;
    int framebuffers, whole_frame;
    PresentSurface surface;
};

TEST_F(Present, ScaledPictureIsTheFrameScaledLinearly) {
    const PassCase cases[] = {
        {"4:3 show frame, a third of the drawable's width", 4, 3, 1.0 / 3, 1, 0, PRESENT_TARGET},
        {"the same on the back buffer", 4, 3, 1.0 / 3, 0, 0, PRESENT_WINDOW},
        {"the loading screen: the whole frame, bars at the sides", 4, 3, 1.0 / 3, 1, 1, PRESENT_TARGET},
        {"the loading screen on the back buffer", 4, 3, 1.0 / 3, 0, 1, PRESENT_WINDOW},
        {"a 16:9 frame larger than the drawable, shrunk", 16, 9, 4.0 / 3, 1, 0, PRESENT_TARGET},
        {"an odd size", 5, 4, 0.37, 1, 0, PRESENT_TARGET},
    };
    for (const PassCase &c : cases) {
        SCOPED_TRACE(c.what);
        int rw = (int)(dw * c.scale), rh = rw * c.rh / c.rw;
        present_framebuffers = c.framebuffers;
        loading_done = !c.whole_frame;
        render_at(rw, rh);
        ASSERT_EQ(varnPresentSurface(), c.surface);

        ViewRect src = varnPresentSourceRect(rw, rh, c.whole_frame);
        ViewRect dst = varnPresentDestRect(rw, rh, dw, dh, c.whole_frame);
        Pixels frame = pattern(rw, rh, src);
        draw_frame(frame, rw, rh);
        // What the show's captures and the frame capture read: the frame itself.
        ASSERT_EQ(read_pixels(rw, rh), frame);

        varnPresentFrame();
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);  // the window's, for the swap
        glReadBuffer(GL_BACK);
        Difference d = compare(read_pixels(dw, dh), scaled(frame, rw, src, dst, dw, dh));
        EXPECT_LE(d.worst, FILTER_ROUNDING) << rw << "x" << rh << " onto " << dst.width << "x" << dst.height
                                            << ", " << d.differing << " channels differ";
    }
}

TEST_F(Present, SameSizeDrawsNothingExtra) {
    render_at(dw, dh);
    EXPECT_EQ(varnPresentSurface(), PRESENT_WINDOW);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    Pixels frame = pattern(dw, dh, varnLetterboxRect(dw, dh));
    draw_frame(frame, dw, dh);
    Pixels before = read_pixels(dw, dh);
    ASSERT_EQ(before, frame);
    varnPresentFrame();
    EXPECT_EQ(read_pixels(dw, dh), before);  // the same bytes: no pass, not even a clear
}

// Where a compositor could show the window's alpha: only on Wayland, with
// alpha bits, and without EGL's opaque presentation.
TEST(PresentAlpha, ShownOnlyByAWaylandSurfaceThatIsNotPresentedOpaque) {
    const struct {
        int alpha_bits, wayland;
        const char *egl;
        int shows;
    } cases[] = {
        {8, 1, "EGL_KHR_image EGL_EXT_present_opaque EGL_KHR_fence_sync", 0},
        {8, 1, "EGL_EXT_present_opaque", 0},
        {8, 1, "EGL_KHR_image EGL_EXT_present_opaque_not", 1},  // another name
        {8, 1, "EGL_KHR_image", 1},
        {8, 1, nullptr, 1},  // no list read: the clear, to be sure
        {0, 1, "EGL_KHR_image", 0},  // no alpha channel: opaque by itself
        {8, 0, nullptr, 0},  // X11, offscreen, Windows
    };
    for (const auto &c : cases)
        EXPECT_EQ(varnSurfaceShowsAlpha(c.alpha_bits, c.wayland, c.egl), c.shows)
            << c.alpha_bits << " " << c.wayland << " " << (c.egl ? c.egl : "(none)");
}

// The offscreen window nobody composites costs no alpha pass: the alpha the
// show's blending leaves stays in the frame.
TEST_F(Present, NoAlphaPassWhereNoCompositorShowsTheAlpha) {
    ASSERT_EQ(varnWindowShowsAlpha(), 0);
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    if (alpha_bits == 0) GTEST_SKIP() << "the window has no alpha channel";
    render_at(dw, dh);
    glClearColor(0, 0, 0, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    varnPresentFrame();
    unsigned char rgba[4] = {};
    glReadPixels(dw / 2, dh / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    EXPECT_NEAR(rgba[3], 128, 1) << "an alpha pass ran";
}

// The show clears with alpha 0 and blends; a compositor that takes the
// window's alpha would show the desktop through it. Where one could, whatever
// the surface, every presented pixel has alpha 1, and the colours stay as
// they were.
TEST_F(Present, EveryPresentedPixelIsOpaque) {
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    if (alpha_bits == 0) GTEST_SKIP() << "the window has no alpha channel: opaque by itself";
    struct Case { const char *what; int rw, rh, framebuffers; } cases[] = {
        {"the drawable's own size, no pass", dw, dh, 1},
        {"scaled from the render target", dw / 3, dw / 4, 1},
        {"scaled on the back buffer", dw / 3, dw / 4, 0},
    };
    present_opaque = 1;  // as on a surface that shows its alpha
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        present_framebuffers = c.framebuffers;
        render_at(c.rw, c.rh);
        draw_frame(pattern(c.rw, c.rh, varnLetterboxRect(c.rw, c.rh)), c.rw, c.rh);
        // The picture with the alpha the show's blending leaves in it.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        glClearColor(0, 0, 0, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_SCISSOR_TEST);  // left on by the frame: the alpha goes everywhere all the same
        glScissor(0, 0, 1, 1);
        Pixels colours_before = read_pixels(dw, dh);
        varnPresentFrame();
        glDisable(GL_SCISSOR_TEST);
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> rgba((size_t)dw * dh * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        size_t see_through = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) see_through += rgba[i] != 255;
        EXPECT_EQ(see_through, 0u) << "pixels with alpha below 1";
        if (c.rw == dw) {
            EXPECT_EQ(read_pixels(dw, dh), colours_before) << "the colours changed";
        }
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]) << "the colour mask is not put back";
    }
}

TEST_F(Present, PassPutsBackTheStateItTouches) {
    render_at(dw / 3, dw / 4);
    ASSERT_EQ(varnPresentSurface(), PRESENT_TARGET);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, tex);
    glEnable(GL_TEXTURE_2D);
    glViewport(1, 2, 3, 4);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glClearColor(0.25f, 0.5f, 0.75f, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(0.5f, 0, 0);
    glMatrixMode(GL_TEXTURE);

    varnPresentFrame();

    GLint v[4];
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, v);
    EXPECT_EQ(v[0], GL_TEXTURE1_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, v);
    EXPECT_EQ((GLuint)v[0], tex);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 4);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_BLEND_DST, v);
    EXPECT_EQ(v[0], GL_SRC_COLOR);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_FALSE(mask);
    GLfloat f[16];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, f);
    EXPECT_FLOAT_EQ(f[1], 0.5f);
    glGetIntegerv(GL_MATRIX_MODE, v);
    EXPECT_EQ(v[0], GL_TEXTURE);
    glGetFloatv(GL_PROJECTION_MATRIX, f);
    EXPECT_FLOAT_EQ(f[12], 0.5f);

    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &tex);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
}

// After the swap the next frame goes back onto the target; the target is made
// once and kept whatever the drawable does.
TEST_F(Present, TargetIsBoundForEveryFrameAndMadeOnce) {
    render_at(dw / 3, dw / 4);
    GLint first = 0, again = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &first);
    EXPECT_NE(first, 0);
    varnSwapBuffers();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &again);
    EXPECT_EQ(again, first);
    render_at(dw, dh);  // the sizes match: straight onto the window
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &again);
    EXPECT_EQ(again, 0);
    render_at(dw / 3, dw / 4);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &again);
    EXPECT_EQ(again, first);
}

}  // namespace
