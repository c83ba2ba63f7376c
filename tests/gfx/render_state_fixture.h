// Shared set-up for the render-state, binder, render-target and loading-screen
// tests: the offscreen context, settings globals saved and restored around
// each test, small textures made straight from pixels, and pixel read-back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/gl_api.h"
#include "app/settings.h"
#include "platform/display.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "support/gl_context.h"

struct RenderFixture : ::testing::Test {
    int saved_screen_width = 0, saved_screen_height = 0;
    int saved_rt_width = 0, saved_rt_height = 0;
    int saved_rt_tex_width = 0, saved_rt_tex_height = 0;
    int saved_loading_done = 0;

    void SetUp() override {
        varnTestOpenContext();
        saved_screen_width = screen_width, saved_screen_height = screen_height;
        saved_rt_width = rt_width, saved_rt_height = rt_height;
        saved_rt_tex_width = rt_tex_width, saved_rt_tex_height = rt_tex_height;
        saved_loading_done = loading_done;
        while (glGetError() != GL_NO_ERROR) {
        }
        varnResetState(nullptr);
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        screen_width = saved_screen_width, screen_height = saved_screen_height;
        rt_width = saved_rt_width, rt_height = saved_rt_height;
        rt_tex_width = saved_rt_tex_width, rt_tex_height = saved_rt_tex_height;
        loading_done = saved_loading_done;
    }

    static GLint get_int(GLenum name) {
        GLint v[4] = {};
        glGetIntegerv(name, v);
        return v[0];
    }
    static std::array<GLint, 4> get_int4(GLenum name) {
        std::array<GLint, 4> v{};
        glGetIntegerv(name, v.data());
        return v;
    }
    static std::array<GLfloat, 16> get_matrix(GLenum name) {
        std::array<GLfloat, 16> m{};
        glGetFloatv(name, m.data());
        return m;
    }

    // The whole window in one colour (bytes), whatever the viewport.
    static void fill_window(int r, int g, int b) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, screen_width, screen_height);
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // One pixel of the back buffer as RGBA bytes (x, y from the lower left).
    static std::array<int, 4> pixel(int x, int y) {
        unsigned char p[4] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    // A texture made straight from w x h RGBA bytes (level 0 only), bypassing
    // the JPEG creators so these tests depend on the binders alone.
    static Texture *make_texture(int w, int h, const std::vector<unsigned char> &rgba, int flags,
                                 float sx = 1, float sy = 1, float sz = 1) {
        Texture *tex = new Texture();
        glGenTextures(1, &tex->id);
        glBindTexture(GL_TEXTURE_2D, tex->id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        tex->width = w, tex->height = h;
        tex->scale_s = sx, tex->scale_t = sy, tex->scale_r = sz;
        tex->flags = flags;
        return tex;
    }
    static Texture *solid_texture(int r, int g, int b, int a, int flags = TEX_NO_MIPMAP) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < 4 * 4; i++) rgba.insert(rgba.end(), {(unsigned char)r, (unsigned char)g, (unsigned char)b, (unsigned char)a});
        return make_texture(4, 4, rgba, flags);
    }
};
