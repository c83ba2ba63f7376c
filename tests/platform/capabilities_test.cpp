// Capability logic: extension tokens, version parsing, error names, and the
// checks on a real offscreen Mesa context.
#include <gtest/gtest.h>

#include <string>

#include "platform/capabilities.h"
#include "platform/display.h"
#include "core/fatal.h"
#include "support/gl_context.h"

namespace {

TEST(ExtensionTokens, WholeTokensOnly) {
    const char *list = "GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_abgr";
    // The misses are chosen against simpler searches. A plain substring search would accept
    // GL_ARB_multi, ARB_multitexture and the empty name; a comparison that stops at the token's
    // end would accept GL_ARB_texture_env_combine4.
    struct Case { const char *name; int found; const char *why; } cases[] = {
        {"GL_ARB_multitexture", 1, "first token"},
        {"GL_ARB_texture_env_combine", 1, "middle token"},
        {"GL_EXT_abgr", 1, "last token, no trailing space"},
        {"GL_ARB_multi", 0, "a prefix of a token"},
        {"GL_ARB_texture_env_combine4", 0, "a token is a prefix of the name"},
        {"ARB_multitexture", 0, "a suffix of a token"},
        {"", 0, "empty name"},
        {nullptr, 0, "no name"},
    };
    for (const Case &c : cases) EXPECT_EQ(varnHasToken(list, c.name), c.found) << c.why;
    EXPECT_EQ(varnHasToken(nullptr, "GL_EXT_abgr"), 0) << "no extension string";
    // The empty stretch between the two spaces must not end the search before GL_B is reached.
    EXPECT_EQ(varnHasToken("GL_A  GL_B", "GL_B"), 1) << "double space";
}

TEST(ClampMode, FromVersionString) {
    // Edge clamping entered core OpenGL in 1.2, so the cases sit on both sides of that version. A
    // string that does not begin with major.minor, such as "OpenGL 1.4" or "3", falls back to
    // GL_CLAMP, as do the empty string and null.
    struct Case { const char *version; GLenum mode; } cases[] = {
        {"1.1 Mesa", GL_CLAMP},        {"1.1.0", GL_CLAMP},
        {"1.2", GL_CLAMP_TO_EDGE},     {"2.0 Some Driver", GL_CLAMP_TO_EDGE},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CLAMP_TO_EDGE},
        {"OpenGL 1.4", GL_CLAMP},      {"3", GL_CLAMP},
        {"", GL_CLAMP},                {nullptr, GL_CLAMP},
    };
    for (const Case &c : cases)
        EXPECT_EQ(varnClampModeForVersion(c.version), c.mode) << (c.version ? c.version : "(null)");
}

TEST(GLVersion, AtLeast) {
    // Major and minor compare as separate whole numbers. 3.0 is at least 2.1 although its minor is
    // smaller, and 1.10 is at least 1.2 because 10 > 2, where reading them as decimals would say
    // otherwise. Text that does not parse gives 0 even when only 1.0 is asked for.
    struct Case { const char *version; int major, minor, at_least; } cases[] = {
        {"2.0", 2, 0, 1},          {"1.5 Mesa", 2, 0, 0},        {"2.1 Mesa 9.0", 2, 0, 1},
        {"3.0", 2, 1, 1},          {"4.2", 4, 3, 0},             {"4.5 (Compatibility Profile) Mesa", 4, 3, 1},
        {"1.10", 1, 2, 1},         {"OpenGL ES 3.2", 1, 0, 0},   {"4", 1, 0, 0},
        {"", 1, 0, 0},             {nullptr, 1, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(varnGLVersionAtLeast(c.version, c.major, c.minor), c.at_least)
            << (c.version ? c.version : "(null)") << " >= " << c.major << "." << c.minor;
}

// Textures of any size are core from GL 2.0; before, only with the extension.
TEST(GLVersion, NpotTexturesFromGl2OrTheExtension) {
    struct Case { const char *version, *extensions; int npot; } cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", 1},
        {"2.0", nullptr, 1},
        {"1.5 Mesa", "GL_ARB_multitexture GL_ARB_texture_non_power_of_two", 1},
        {"1.5 Mesa", "GL_ARB_multitexture GL_ARB_texture_non_power_of_two_x", 0},  // whole names only
        {"1.5 Mesa", "GL_ARB_multitexture", 0},
        {nullptr, nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(varnHasNpotTextures(c.version, c.extensions), c.npot) << (c.version ? c.version : "(null)");
}

TEST(GLErrors, Names) {
    // The codes are written as numbers, so the names are checked against the values the driver
    // returns and not against the header's constants. 0x0506 lies just past the last named code.
    struct Case { GLenum code; const char *name; } cases[] = {
        {0x0500, "GL_INVALID_ENUM"},     {0x0501, "GL_INVALID_VALUE"},
        {0x0502, "GL_INVALID_OPERATION"}, {0x0503, "GL_STACK_OVERFLOW"},
        {0x0504, "GL_STACK_UNDERFLOW"},  {0x0505, "GL_OUT_OF_MEMORY"},
        {0x0506, "UNKNOWN GL_ERROR"},    {0x1234, "UNKNOWN GL_ERROR"},
    };
    for (const Case &c : cases) EXPECT_STREQ(varnGLErrorName(c.code), c.name);
}

struct GLContext : ::testing::Test {
    // Runs once before the first test of this fixture, so its tests share one context and whatever
    // GL state an earlier one leaves behind.
    static void SetUpTestSuite() { varnTestOpenContext(); }
};

TEST_F(GLContext, DriverListsTheRequiredExtensions) {
    EXPECT_EQ(varnHasExtension("GL_ARB_multitexture"), 1);
    EXPECT_EQ(varnHasExtension("GL_ARB_texture_env_combine"), 1);
    EXPECT_EQ(varnHasExtension("GL_ARB_multitextur"), 0);
    EXPECT_EQ(varnHasExtension(nullptr), 0);
}

TEST_F(GLContext, FramebufferCheckPicksClampToEdgeAndEntriesAreFetched) {
    // Starts from the other value, so that finding GL_CLAMP_TO_EDGE afterwards proves the check
    // wrote it.
    clamp_mode = GL_CLAMP;
    varnCheckFramebuffer();
    EXPECT_EQ(clamp_mode, static_cast<GLenum>(GL_CLAMP_TO_EDGE));
    ASSERT_NE(varn_glActiveTextureARB, nullptr);
    ASSERT_NE(varn_glMultiTexCoord2fARB, nullptr);
    // Selecting unit 1 and reading it back from the driver shows that the entry works, which a
    // non-null pointer alone would not.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    // Back to unit 0, because the later tests use the same context.
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(GLContext, ExtensionChecksPassOnMesa) {
    fsaa = 0;
    varnCheckExtensions();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLContext, NoErrorPendingIsNotFatal) {
    // glGetError returns and clears one recorded error per call, so it is repeated until none is
    // left. An error from an earlier test would otherwise make the check below end the program.
    while (glGetError() != GL_NO_ERROR) {
    }
    varnCheckGLError();
    SUCCEED();
}

TEST(GLContextDeathTest, PendingErrorEndsTheProgramWithItsName) {
    // Each case re-runs the binary: a forked GL context is not to be trusted.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case { void (*provoke)(); const char *name; } cases[] = {
        {[] { glEnable(0xFFFF); }, "GL_INVALID_ENUM"},
        {[] { glLineWidth(-1.0f); }, "GL_INVALID_VALUE"},
        {[] { glEndList(); }, "GL_INVALID_OPERATION"},
        {[] { for (int i = 0; i < 64; i++) glPopMatrix(); }, "GL_STACK_UNDERFLOW"},
    };
    for (const Case &c : cases) {
        // The child process runs this test again from its start, so the context is opened inside
        // the statement and belongs to the child alone. A case passes only if the check exits with
        // VARN_EXIT_FATAL and the error's name appears on stderr; a check that merely returned
        // would fail it.
        EXPECT_EXIT(
            {
                varnTestOpenContext();
                c.provoke();
                varnCheckGLError();
            },
            ::testing::ExitedWithCode(VARN_EXIT_FATAL), c.name);
    }
}

}  // namespace
