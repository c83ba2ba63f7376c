// Tunnel and logo scenes: flicker, camera, tunnel texture, logo strobe, the
// scene's own star field and the logo overlay on the show's assets.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/texture.h"
#include "show/assets.h"
#include "show/scenes/tunnel_logo.h"

namespace {

TEST(TunnelLogo, TextureChangesEveryQuarterPattern) {
    Texture *saved_stars = tex_stars, *saved_lightballs = tex_lightballs;
    Texture stars = {}, lightballs = {};
    tex_stars = &stars;
    tex_lightballs = &lightballs;
    struct {
        float t;
        const Texture *texture;
    } cases[] = {
        {0.0f, &lightballs}, {0.24f, &lightballs}, {0.25f, &stars},       {0.49f, &stars},
        {0.5f, &lightballs}, {0.75f, &stars},      {23.1f, &lightballs}, {35.3f, &stars},
    };
    for (const auto &c : cases) EXPECT_EQ(tunnel_texture(c.t), c.texture) << c.t;
    tex_stars = saved_stars;
    tex_lightballs = saved_lightballs;
}

TEST(TunnelLogo, LogoInEveryFrameFrom4To14Point5AndStrobingOutside) {
    struct {
        const char *name;
        float t;
        int visible;
    } cases[] = {
        {"3.999: odd 1/128 pattern before the window", 3.999f, 0},
        {"3.99: even 1/128 pattern before the window", 3.99f, 1},
        {"window opens at 4", 4.0f, 1},
        {"odd 1/128 pattern inside", 4 + 1.5f / 128, 1},
        {"odd 1/128 pattern late inside", 14.5f - 0.5f / 128, 1},
        {"window shut at 14.5 on an even 1/128", 14.5f, 1},
        {"odd 1/128 pattern after the window", 14.5f + 1.5f / 128, 0},
        {"even 1/128 pattern after the window", 14.5f + 2.5f / 128, 1},
        {"odd 1/128 pattern in the drop", 30.5f + 1.5f / 128, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(tunnel_logo_visible(c.t), c.visible) << c.name;
}

TEST(TunnelLogo, FlickerTwiceABeatDownToAFifth) {
    struct {
        float t, level, p;
    } cases[] = {
        {0, 1, 1},  {0.5f / 32, 1, 0.6f}, {0.75f / 32, 1, 0.4f}, {1.0f / 32, 1, 1},
        {0, 0.5f, 0.5f}, {0.5f / 32, 0, 0},
    };
    for (const auto &c : cases) EXPECT_NEAR(tunnel_flicker(c.t, c.level), c.p, 1e-5) << c.t << " " << c.level;
}

TEST(TunnelLogo, CameraSwaysAroundTheAxisLookingAtTheOrigin) {
    for (float t : {0.0f, 0.3f, 5.0f, 31.7f}) {
        CameraEye eye;
        Vec3 target;
        tunnel_camera(t, &eye, &target);
        EXPECT_NEAR(eye.x, 0.1 * sin(1.4 * M_PI * t), 1e-5) << t;
        EXPECT_NEAR(eye.y, 0.1 * cos(1.3 * M_PI * t), 1e-5) << t;
        EXPECT_EQ(eye.z, 0.35f) << t;
        EXPECT_EQ(eye.fov, 60) << t;
        EXPECT_EQ(target.x, 0) << t;
        EXPECT_EQ(target.y, 0) << t;
        EXPECT_EQ(target.z, 0) << t;
    }
}

}  // namespace
