// Shared GL set-up of the geometry tests: the offscreen context with loading
// frames off, GL feedback capture of what a draw submits, and a texture made
// straight from pixels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gl_api.h"
#include "platform/display.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "support/gl_context.h"

struct FbVertex {
    float x, y, z;    // window coordinates
    float rgba[4];    // colour after lighting
    float tex[4];     // unit 0 coordinates after the texture matrix
};
typedef std::vector<FbVertex> FbPolygon;

// Runs draw in GL_FEEDBACK mode (GL_3D_COLOR_TEXTURE) and returns the polygons.
inline std::vector<FbPolygon> capture_feedback(const std::function<void()> &draw) {
    static std::vector<GLfloat> buffer(4 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    std::vector<FbPolygon> polygons;
    for (GLint k = 0; k < n;) {
        GLint token = static_cast<GLint>(buffer[k++]);
        if (token == GL_PASS_THROUGH_TOKEN) {
            k++;
            continue;
        }
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN) break;
        int count = static_cast<int>(buffer[k++]);
        FbPolygon poly(count);
        for (FbVertex &v : poly) {
            v.x = buffer[k], v.y = buffer[k + 1], v.z = buffer[k + 2];
            for (int c = 0; c < 4; c++) v.rgba[c] = buffer[k + 3 + c], v.tex[c] = buffer[k + 7 + c];
            k += 11;
        }
        polygons.push_back(poly);
    }
    return polygons;
}

// A texture record over pixels uploaded as level 0 only (TEX_NO_MIPMAP).
inline Texture *texture_from_pixels(int w, int h, const std::vector<unsigned char> &rgba) {
    Texture *tex = new Texture();
    glGenTextures(1, &tex->id);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    tex->scale_s = tex->scale_t = tex->scale_r = 1.0f;
    tex->width = w;
    tex->height = h;
    tex->flags = TEX_NO_MIPMAP;
    return tex;
}

struct GeomGL : ::testing::Test {
    int saved_loading_done = 0;
    void SetUp() override {
        varnTestOpenContext(640, 480);
        saved_loading_done = loading_done;
        loading_done = 1;  // no loading frames between the steps of a test
        while (glGetError() != GL_NO_ERROR) {
        }
        varnResetState(nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        loading_done = saved_loading_done;
    }
};
