// Tunnel and logo scenes: flicker, camera, tunnel texture, logo strobe, the
// scene's own star field and the logo overlay on the show's assets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "gfx/texture.h"
#include "platform/gl_api.h"
#include "show/assets.h"
#include "show/scene_pixels.h"
#include "show/scenes/party_name.h"
#include "show/scenes/tunnel_logo.h"
#include "support/show_assets.h"

namespace {

// tunnel_texture is compared by address, so two empty local textures stand in for the globals and
// no asset needs loading. The quarter's number picks the texture, even for the lights and odd for
// the stars: 23.1 lies in quarter 92, 35.3 in quarter 141.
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
    for (const auto &c : cases) {
        EXPECT_EQ(tunnel_texture(c.t), c.texture) << c.t;
        EXPECT_EQ(tunnel_texture(c.t, 1), &lightballs) << c.t << ": steady, the tube keeps its lights";
    }
    // The locals end with this test, so the globals must get their old pointers back. The loop
    // uses EXPECT, which doesn't return early, so a failed case still reaches this.
    tex_stars = saved_stars;
    tex_lightballs = saved_lightballs;
}

// Outside the window the parity of floor(t * 128) decides: 3.999 gives 511, hidden, and 3.99 gives
// 510, shown. The offsets of half a step keep a time clear of rounding at a step's edge. 14.5 is
// step 1856, even, so it shows whichever side of the window it counts to.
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

// A period is 1/32 pattern. At level 1 the values lie on 1 - 0.8 * phase, so phase 0.75 gives 0.4,
// and the next period starts at 1 again. The level is no plain factor: at 0.5 and half a period
// that would give 0.3, where 0 is expected.
TEST(TunnelLogo, FlickerTwiceABeatDownToAFifth) {
    struct {
        float t, level, p;
    } cases[] = {
        {0, 1, 1},  {0.5f / 32, 1, 0.6f}, {0.75f / 32, 1, 0.4f}, {1.0f / 32, 1, 1},
        {0, 0.5f, 0.5f}, {0.5f / 32, 0, 0},
    };
    for (const auto &c : cases) EXPECT_NEAR(tunnel_flicker(c.t, c.level), c.p, 1e-5) << c.t << " " << c.level;
}

// The two axes sway at different rates, 1.4 and 1.3, so the eye doesn't retrace one circle. At t =
// 0 it stands at (0, 0.1, 0.35).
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

// --- the frame, on the show's assets ------------------------------------------

namespace {

struct TunnelLogoFrame : ::testing::Test {
    void SetUp() override {
        varnTestLoadShowAssets();
        // GL hands out one error flag per call, so the loop drains them all; what TearDown finds
        // then comes from the test itself.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

// The logo overlay on the tunnel frame it follows in the show (which leaves
// its fog on): nothing at level 0, the logo at level 1.
TEST_F(TunnelLogoFrame, LogoOverlayAtLevelZeroAddsNothing) {
    for (float t : {10.3f, 22.4f}) {
        close_frame();
        scene_tunnel_logo(t, 1);
        std::vector<unsigned char> before = read_scene_pixels();
        scene_logo(t, 0);
        PixelDiff diff = compare_pixels(before, read_scene_pixels(), 0);
        EXPECT_EQ(diff.pixels, 0) << t << ", largest difference " << diff.largest;
        // Drawn over the same frame, this shows that the comparison above can fail.
        scene_logo(t, 1);
        EXPECT_GT(compare_pixels(before, read_scene_pixels(), 0).pixels, 1000) << t;
    }
}

// Compares the stars bit for bit and leaves out the call counter, so a field already drawn from
// can equal a fresh reference.
bool same_stars(const StarField &a, const StarField &b) {
    return std::memcmp(a.stars, b.stars, sizeof a.stars) == 0;
}

// Each scene builds its own field on its first call, from wherever the
// random sequence stands then, and keeps it; building one leaves the other
// as it was.
TEST_F(TunnelLogoFrame, TunnelAndPartyNameKeepSeparateStarFieldsBuiltOnce) {
    tunnel_stars.calls = 0;  // as at the start of a run
    party_stars.calls = 0;
    StarField from_a, from_b;
    // Reference fields for two known seeds. The scenes below start from the same seeds and match
    // only if nothing draws a random number before their field is built.
    random_seed = 1111;
    star_field_build(&from_a);
    random_seed = 2222;
    star_field_build(&from_b);
    ASSERT_FALSE(same_stars(from_a, from_b));

    random_seed = 1111;
    scene_tunnel_logo(4.5f, 1);
    EXPECT_EQ(tunnel_stars.calls, 1);
    EXPECT_TRUE(same_stars(tunnel_stars, from_a));

    random_seed = 2222;
    scene_party_name(1.5f, 1, 1);
    EXPECT_EQ(party_stars.calls, 1);
    EXPECT_TRUE(same_stars(party_stars, from_b));
    EXPECT_TRUE(same_stars(tunnel_stars, from_a)) << "building the party field changed the tunnel's";

    // A third seed, so that a rebuild now would match neither reference.
    random_seed = 3333;
    scene_tunnel_logo(4.6f, 1);
    scene_party_name(1.6f, 1, 0);
    EXPECT_EQ(tunnel_stars.calls, 2);
    EXPECT_EQ(party_stars.calls, 2);
    EXPECT_TRUE(same_stars(tunnel_stars, from_a)) << "tunnel field rebuilt";
    EXPECT_TRUE(same_stars(party_stars, from_b)) << "party field rebuilt";
}

}  // namespace
