// Particle billboards: keys, walk, sort, batches, depth blur and the GL draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/arena.h"
#include "geom/geom_gl.h"
#include "geom/particles.h"
#include "gfx/render_state.h"
#include "core/fatal.h"
#include "core/timer.h"
#include "gfx/texture.h"

namespace {

// Checks the particle path stage by stage, then whole through GL. Positions become depth keys in
// the shared sort_keys array, a walk from the last record down picks the indices to draw, and the
// quad builder packs corners, texture coordinates and colours for them. The later tests run
// varnDrawParticles under a real camera and read the result back as feedback polygons, pixels,
// counters or timer lines. sort_keys, poly_count, vertex_count and timer_reports are globals, so a
// test sets the ones it relies on before it draws.
int count_lines(const std::string &text, const std::string &prefix) {
    int n = 0;
    // The search resumes one character past each hit, and a hit counts just when it starts the
    // text or follows a newline, so the same words in mid-line are passed over.
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
        if (at == 0 || text[at - 1] == '\n') n++;
    return n;
}

TEST(ParticleKeys, OneAtTheTargetZeroAtTheEyeNegativeBehind) {
    struct {
        const char *name;
        Vec3 eye, target, p;
        // Distance along the view direction as a fraction of the eye-to-target distance: dot(p -
        // eye, target - eye) over the squared length of target - eye. For the last row that is (6,
        // 0, 1) . (0, 0, 2) / 4 = 0.5; the 6 units sideways add nothing.
        float key;
    } cases[] = {
        {"at the target", {0, 0, 10}, {0, 0, 0}, {0, 0, 0}, 1.0f},
        {"in the target's plane", {0, 0, 10}, {0, 0, 0}, {3, 4, 0}, 1.0f},
        {"at the eye", {0, 0, 10}, {0, 0, 0}, {0, 0, 10}, 0.0f},
        {"halfway", {0, 0, 10}, {0, 0, 0}, {0, 0, 5}, 0.5f},
        {"twice as far", {0, 0, 10}, {0, 0, 0}, {0, 0, -10}, 2.0f},
        {"behind the eye", {0, 0, 10}, {0, 0, 0}, {0, 0, 15}, -0.5f},
        {"another camera", {1, 2, 3}, {1, 2, 5}, {7, 2, 4}, 0.5f},
    };
    for (const auto &c : cases) {
        // The tested point is the second record, behind a dummy (9, 9, 9), which checks the stride
        // of three floats and that the stored index is the particle's own number.
        const float pos[6] = {9, 9, 9, c.p.x, c.p.y, c.p.z};
        varnParticleKeys(pos, 2, &c.eye, &c.target);
        EXPECT_FLOAT_EQ(sort_keys[1].key, c.key) << c.name;
        EXPECT_EQ(sort_keys[1].index, 1) << c.name;
    }
}

TEST(ParticleWalk, LastRecordFirstDroppingKeysNotAboveZero) {
    // The comparison is strictly above zero, so 0.0f and -0.0f are dropped along with -1.0f,
    // leaving records 4, 3 and 0 when walked from the end.
    const float keys[] = {0.5f, -1.0f, 0.0f, 2.0f, 0.1f, -0.0f};
    struct {
        const char *name;
        int flags;
        std::vector<int> order;
    } cases[] = {
        {"keys above zero", 0, {4, 3, 0}},
        {"sort flag alone changes nothing here", PS_SORT, {4, 3, 0}},
        {"keep behind", PS_KEEP_BEHIND, {5, 4, 3, 2, 1, 0}},
    };
    for (const auto &c : cases) {
        // The walk takes sort_keys as it stands and does no sorting, so the records are written
        // directly and no positions or camera are needed.
        for (int i = 0; i < 6; i++) sort_keys[i] = {keys[i], i};
        int indices[6];
        float walked[6];
        int kept = varnParticleWalk(6, c.flags, indices, walked);
        ASSERT_EQ(kept, static_cast<int>(c.order.size())) << c.name;
        for (int k = 0; k < kept; k++) {
            EXPECT_EQ(indices[k], c.order[k]) << c.name;
            EXPECT_EQ(walked[k], keys[c.order[k]]) << c.name;
        }
    }
}

TEST(ParticleDepthBlur, LevelsAndWeightsWithFocusOneTenth) {
    struct {
        const char *name;
        float key, brightness;
        int level;
        // The blur amount is |key - 1| / focus; its whole part is the level and one minus its
        // fraction the weight, so key 1.25 gives 2.5, level 2, weight 0.5. Alpha is 1 - brightness
        // * (1 - weight) and grey is brightness * weight / alpha: at brightness 0.8 these are 0.6
        // and 0.4 / 0.6.
        float weight, grey, alpha;
    } cases[] = {
        {"in focus", 1.0f, 0.8f, 0, 1.0f, 0.8f, 1.0f},
        {"key 1.25", 1.25f, 1.0f, 2, 0.5f, 1.0f, 0.5f},
        {"key 1.25, dimmer", 1.25f, 0.8f, 2, 0.5f, 0.4f / 0.6f, 0.6f},
        {"key 0.75 mirrors 1.25", 0.75f, 1.0f, 2, 0.5f, 1.0f, 0.5f},
        {"key 3.0 clamps to the last level", 3.0f, 1.0f, 9, 1.0f, 1.0f, 1.0f},
        {"key 1.05", 1.05f, 1.0f, 0, 0.5f, 1.0f, 0.5f},
        {"behind the eye", -0.5f, 0.7f, 0, 1.0f, 0.7f, 1.0f},
        {"at the eye", 0.0f, 0.7f, 0, 1.0f, 0.7f, 1.0f},
    };
    for (const auto &c : cases) {
        // Grey and alpha suit a fade of the form first * grey * alpha + second * (1 - alpha). The
        // factors come to brightness * weight and brightness * (1 - weight), so both cells are
        // dimmed although alpha also carries the fade.
        ParticleShade s = varnDepthBlurShade(c.key, 0.1f, c.brightness);
        EXPECT_EQ(s.level, c.level) << c.name;
        EXPECT_NEAR(s.weight, c.weight, 1e-4) << c.name;
        EXPECT_NEAR(s.grey, c.grey, 1e-4) << c.name;
        EXPECT_NEAR(s.alpha, c.alpha, 1e-4) << c.name;
    }
}

TEST(ParticleDepthBlur, EleventhAtlasEntryIsAllZero) {
    for (int e = 0; e < 10; e++)
        for (int k = 0; k < 8; k++) EXPECT_EQ(varnParticleAtlasEntry(e)[k], blur_atlas_rects[e][k]);
    // A quad at level 9 still asks for entry L + 1 = 10, so the lookup must accept one index past
    // the ten real cells. A clamped key such as 3.0 has weight 1 there, and the zero entry adds
    // nothing to the colour.
    for (int k = 0; k < 8; k++) EXPECT_EQ(varnParticleAtlasEntry(10)[k], 0.0f);
}

// Owns the buffers for n quads of four vertices: 3 floats a corner, 2 a texture coordinate, 4 a
// colour. quads holds raw pointers into the vectors, so they must not be resized, and a copied
// QuadArrays would still point into its source.
struct QuadArrays {
    std::vector<float> corners, tex0, tex1, colours;
    ParticleQuads quads;
    explicit QuadArrays(int n) : corners(12 * n), tex0(8 * n), tex1(8 * n), colours(16 * n) {
        quads = {corners.data(), tex0.data(), tex1.data(), colours.data(), 0};
    }
};

TEST(ParticleQuads, SquaresColoursAndPackingWithoutBlur) {
    const float positions[] = {0, 0, 0, 5, 0, 0, 0, 5, 0};
    const float sizes[] = {1.0f, 0.00009f, 2.0f};
    const float bright[] = {0.5f, 1.0f, 0.25f};
    ParticleCall call = {positions, sizes, bright, nullptr, 0.1f, 2.0f, 1.5f, 0, 0, {1, 0, 0}, {0, 1, 0}};
    // The builder follows this list, not the input order, so particle 2 comes first. The tiny
    // particle 1 sits in the middle to show that the next quad closes the gap.
    const int indices[] = {2, 1, 0};
    const float keys[] = {1, 1, 1};
    QuadArrays q(3);
    // size_scale 2 lifts the second particle only to 0.00018 -- still drawn;
    // at scale 1 it falls under 0.0001 and leaves no quad.
    EXPECT_EQ(varnBuildParticleQuads(&call, indices, keys, 3, &q.quads), 3);
    call.size_scale = 1.0f;
    // The second call reuses the arrays: count starts afresh instead of going on from 3, and
    // whatever lies past the new count is left over.
    EXPECT_EQ(varnBuildParticleQuads(&call, indices, keys, 3, &q.quads), 2);
    EXPECT_EQ(q.quads.count, 2);
    // Packed: quad 0 is particle 2 (size 2 at (0, 5, 0)), quad 1 particle 0.
    const float h2 = 2.0f * 0.70710678f, h1 = 0.70710678f;
    // Half an edge is size * sqrt(1/2), which puts each corner at distance size from the centre:
    // size 2 gives offsets of 1.41421. Corners run top-left, top-right, bottom-right, bottom-left
    // along the call's right and up vectors.
    const float expected[2][4][2] = {{{-h2, 5 + h2}, {h2, 5 + h2}, {h2, 5 - h2}, {-h2, 5 - h2}},
                                     {{-h1, h1}, {h1, h1}, {h1, -h1}, {-h1, -h1}}};
    for (int quad = 0; quad < 2; quad++)
        for (int v = 0; v < 4; v++) {
            EXPECT_NEAR(q.corners[quad * 12 + v * 3 + 0], expected[quad][v][0], 1e-5) << quad << "/" << v;
            EXPECT_NEAR(q.corners[quad * 12 + v * 3 + 1], expected[quad][v][1], 1e-5) << quad << "/" << v;
            EXPECT_NEAR(q.corners[quad * 12 + v * 3 + 2], 0.0f, 1e-5) << quad << "/" << v;
        }
    // Brightness times the call's factor 1.5, in packed order: 0.375 for particle 2, then 0.75 for
    // particle 0.
    const float grey[2] = {1.5f * 0.25f, 1.5f * 0.5f};
    const float plain[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int quad = 0; quad < 2; quad++) {
        for (int v = 0; v < 4; v++) {
            EXPECT_FLOAT_EQ(q.colours[quad * 16 + v * 4 + 0], grey[quad]);
            EXPECT_FLOAT_EQ(q.colours[quad * 16 + v * 4 + 2], grey[quad]);
            EXPECT_FLOAT_EQ(q.colours[quad * 16 + v * 4 + 3], 1.0f);
        }
        for (int k = 0; k < 8; k++) EXPECT_EQ(q.tex0[quad * 8 + k], plain[k]);
    }
}

TEST(ParticleQuads, DepthBlurTakesCellLOnUnitZeroAndLPlusOneOnUnitOne) {
    const float positions[] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Null sizes and brightness are accepted; the shades compared below take a missing brightness
    // as 1.
    ParticleCall call = {positions, nullptr, nullptr, nullptr, 0.1f, 1.0f, 1.0f, PS_DEPTH_BLUR, 0, {1, 0, 0}, {0, 1, 0}};
    const int indices[] = {0, 1, 2};
    // With focus 0.1 the blur amounts are 0, 2.5 and 20, hence levels 0, 2 and, clamped, 9.
    const float keys[] = {1.0f, 1.25f, 3.0f};
    const int levels[] = {0, 2, 9};
    QuadArrays q(3);
    ASSERT_EQ(varnBuildParticleQuads(&call, indices, keys, 3, &q.quads), 3);
    for (int quad = 0; quad < 3; quad++) {
        for (int k = 0; k < 8; k++) {
            EXPECT_EQ(q.tex0[quad * 8 + k], varnParticleAtlasEntry(levels[quad])[k]) << "key " << keys[quad];
            EXPECT_EQ(q.tex1[quad * 8 + k], varnParticleAtlasEntry(levels[quad] + 1)[k]) << "key " << keys[quad];
        }
        // Comparing with varnDepthBlurShade itself checks that the builder hands on the right key,
        // focus and brightness; the shade's own numbers are pinned by its separate test.
        ParticleShade s = varnDepthBlurShade(keys[quad], 0.1f, 1.0f);
        EXPECT_FLOAT_EQ(q.colours[quad * 16 + 0], s.grey);
        EXPECT_FLOAT_EQ(q.colours[quad * 16 + 3], s.alpha);
    }
}

TEST(ParticleDeathTest, MoreThanTheKeyArrayHoldsIsFatalBeforeAnyKeyIsWritten) {
    // No positions at all: computing a single key would crash instead.
    const Vec3 eye = {0, 0, 10}, target = {0, 0, 0};
    // EXPECT_EXIT runs the call in a child process and matches the text against its stderr, so the
    // fatal exit does not end the test run.
    EXPECT_EXIT(varnDrawParticles(nullptr, nullptr, nullptr, PS_MAX_PARTICLES + 1, &eye, &target, nullptr,
                                  0.1f, 1.0f, 1.0f, PS_SORT, 0),
                ::testing::ExitedWithCode(VARN_EXIT_FATAL), "dumbass");
}

// --- drawing -----------------------------------------------------------------

struct ParticleDraw : GeomGL {
    // Opaque white, so that a plain quad shows its vertex colour unchanged.
    Texture *white = nullptr;
    // draw passes these on for the keys, so they must agree with the view last set in GL; camera()
    // updates both together.
    Vec3 eye = {0, 0, 10}, target = {0, 0, 0};

    void SetUp() override {
        GeomGL::SetUp();
        white = texture_from_pixels(4, 4, std::vector<unsigned char>(64, 255));
        camera(eye);
    }
    void camera(Vec3 at) {
        eye = at;
        varnResetState(colour_black);
        clip_near = 0.1f;
        clip_far = 100.0f;
        CameraEye ce = {eye.x, eye.y, eye.z, 0};
        varnCamera(&ce, &target, 0);
    }
    void draw(const std::vector<float> &pos, const float *sizes, const float *bright, int flags,
              int render_flags = RF_NO_DEPTH, const Texture *tex = nullptr, float size_scale = 0.5f) {
        // The particle count comes from pos, so sizes and bright, when not null, must hold at
        // least pos.size() / 3 values.
        varnDrawParticles(pos.data(), sizes, bright, static_cast<int>(pos.size() / 3), &eye, &target,
                          tex ? tex : white, 0.1f, size_scale, 1.0f, flags, render_flags);
    }
    std::vector<FbPolygon> feedback(const std::vector<float> &pos, const float *bright, int flags) {
        return capture_feedback([&] { draw(pos, nullptr, bright, flags); });
    }
};

// Particles on the view axis at the given keys (eye at z = 10, target at 0),
// told apart by their brightness (i + 1) / 16.
std::vector<float> on_axis(const std::vector<float> &keys) {
    std::vector<float> pos;
    // This inverts the key formula for the default camera: key 1.5 gives z = -5, which is 15 units
    // from the eye against 10 for the target. The step in x runs across the view and leaves the
    // key alone.
    for (size_t i = 0; i < keys.size(); i++) pos.insert(pos.end(), {0.1f * i, 0.0f, 10.0f - 10.0f * keys[i]});
    return pos;
}
std::vector<float> numbered(size_t n) {
    std::vector<float> b(n);
    // Sixteenths are exact in a float, and starting at one keeps particle 0 from being black.
    // Beyond 16 particles the brightness would pass 1.
    for (size_t i = 0; i < n; i++) b[i] = (i + 1) / 16.0f;
    return b;
}
// Feedback returns each quad as two triangles.
std::vector<int> drawn_order(const std::vector<FbPolygon> &polys) {
    std::vector<int> order;
    // Undoes numbered(): red 0.25 * 16 - 1 is particle 3. Taking polygons in pairs needs unclipped
    // quads, since a quad cut by the frustum can yield another number of triangles.
    for (size_t k = 0; k < polys.size(); k += 2) order.push_back(static_cast<int>(lroundf(polys[k][0].rgba[0] * 16)) - 1);
    return order;
}

TEST_F(ParticleDraw, OrderOfTheQuads) {
    struct {
        const char *name;
        std::vector<float> keys;
        int flags;
        // Back to front comes from an ascending sort walked from its end. Keys {1, 1.5, 1, 1} sort
        // stably to particles 0, 2, 3, 1 and are drawn 1, 3, 2, 0, so ties come out in reverse
        // input order, just as without sorting.
        std::vector<int> order;
    } cases[] = {
        {"unsorted: reverse input order", {1.0f, 2.0f, 0.5f, 1.5f}, 0, {3, 2, 1, 0}},
        {"unsorted: keys not above zero dropped", {1.0f, -0.5f, 0.0f, 2.0f}, 0, {3, 0}},
        {"sorted: back to front", {1.0f, 2.0f, 0.5f, 1.5f}, PS_SORT, {1, 3, 0, 2}},
        {"sorted: equal keys in reverse input order", {1.0f, 1.5f, 1.0f, 1.0f}, PS_SORT, {1, 3, 2, 0}},
        {"sorted: behind the eye dropped", {-0.5f, 1.0f, -0.25f, 2.0f}, PS_SORT, {3, 1}},
    };
    for (const auto &c : cases) {
        std::vector<float> bright = numbered(c.keys.size());
        std::vector<FbPolygon> polys = feedback(on_axis(c.keys), bright.data(), c.flags);
        EXPECT_EQ(drawn_order(polys), c.order) << c.name;
    }
}

TEST_F(ParticleDraw, KeepBehindDrawsEveryParticle) {
    // Quads behind the eye are clipped away, but every one is submitted.
    struct {
        int flags;
        int submitted;
    } cases[] = {{0, 2}, {PS_KEEP_BEHIND, 5}, {PS_KEEP_BEHIND | PS_SORT, 5}};
    for (const auto &c : cases) {
        // The counters add up over draws, so they are cleared for each case. Two of the five keys
        // are above zero, which gives 4 polygons without PS_KEEP_BEHIND and 10 with it.
        poly_count = vertex_count = 0;
        draw(on_axis({-0.5f, 1.0f, 0.0f, -0.25f, 2.0f}), nullptr, nullptr, c.flags);
        EXPECT_EQ(poly_count, 2 * c.submitted) << c.flags;
        EXPECT_EQ(vertex_count, 4 * c.submitted) << c.flags;
    }
}

TEST_F(ParticleDraw, BatchesOf1024) {
    // The batches and sorts are counted by their profiling lines (--timers).
    struct TimerLines {
        // The ASSERT further down can leave the test early; the destructor still switches the
        // reports off for the tests that follow.
        TimerLines() { timer_reports = 1; }
        ~TimerLines() { timer_reports = 0; }
    } lines;
    const int count = 2500;
    std::vector<float> pos;
    // A 50 by 50 grid from -5 to 4.8 at seven depths from 0 to -3. Keys run from 1 to 1.3, so no
    // particle is dropped, and the whole grid must stay in view for the polygon count to hold.
    for (int i = 0; i < count; i++) pos.insert(pos.end(), {(i % 50) * 0.2f - 5, (i / 50) * 0.2f - 5, -(i % 7) * 0.5f});
    // The identity array outlives a draw and may already have been grown by an earlier test, in
    // which case its exact new length can't be predicted.
    int identity_before = particle_identity_length;
    poly_count = vertex_count = 0;
    // A request for zero bytes yields the arena's current position, so getting the same pointer
    // after the draw shows that its scratch memory was given back.
    void *mark = tempmalloc(0);
    std::string log;
    std::vector<FbPolygon> polys = capture_feedback([&] {
        testing::internal::CaptureStderr();
        draw(pos, nullptr, nullptr, PS_SORT);
        log = testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(tempmalloc(0), mark) << "arena released";
    EXPECT_EQ(polys.size(), static_cast<size_t>(2 * count));  // two triangles a quad
    EXPECT_EQ(poly_count, 2 * count);
    EXPECT_EQ(vertex_count, 4 * count);
    // 2500 particles split into 1024 + 1024 + 452, with one line of each kind per batch, while the
    // sort runs once over the whole set.
    EXPECT_EQ(count_lines(log, "glDrawElements in "), 3) << log;
    EXPECT_EQ(count_lines(log, "wtf in "), 3) << log;
    EXPECT_EQ(count_lines(log, "varnRadixsort in "), 1) << log;
    // The largest batch was 1024 particles: the identity array grew to 4096.
    if (identity_before <= 4 * PS_BATCH) {
        EXPECT_EQ(particle_identity_length, 4 * PS_BATCH);
    }
    for (int i = 0; i < particle_identity_length; i++) ASSERT_EQ(particle_identity[i], i);

    // 452 in the last batch: one more particle still makes three batches,
    // 572 fewer makes two.
    struct {
        int count, batches;
    } more[] = {{count + 1, 3}, {count - 452, 2}, {count - 453, 2}, {1024, 1}, {1025, 2}};
    for (const auto &m : more) {
        // Takes a prefix of the points; min keeps the end iterator inside pos when 2501 are
        // wanted, and the loop below pads with the origin, whose key 1 gets it drawn too.
        std::vector<float> p(pos.begin(), pos.begin() + 3 * std::min(m.count, count));
        while (static_cast<int>(p.size()) < 3 * m.count) p.insert(p.end(), {0, 0, 0});
        testing::internal::CaptureStderr();
        draw(p, nullptr, nullptr, 0);
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_lines(out, "glDrawElements in "), m.batches) << m.count << " particles";
        EXPECT_EQ(count_lines(out, "varnRadixsort in "), 0) << m.count << " particles";
    }
}

TEST_F(ParticleDraw, TinyParticleLeavesNoQuadButCountsInTheFrame) {
    std::vector<float> pos = on_axis({1.0f, 1.0f, 1.0f});
    const float sizes[] = {1.0f, 0.00005f, 1.0f};
    poly_count = vertex_count = 0;
    std::vector<FbPolygon> polys = capture_feedback([&] { draw(pos, sizes, nullptr, 0, RF_NO_DEPTH, nullptr, 1.0f); });
    EXPECT_EQ(polys.size(), 4u);  // two quads of two triangles
    // The counters follow the three particles submitted, 2 * 3 and 4 * 3, although GL received two
    // quads.
    EXPECT_EQ(poly_count, 6);
    EXPECT_EQ(vertex_count, 12);
}

TEST_F(ParticleDraw, QuadsAreScreenAlignedSquaresFromAnyCamera) {
    const Vec3 eyes[] = {{0, 0, 10}, {10, 0, 0}, {6, 3, -8}};
    for (const Vec3 &e : eyes) {
        camera(e);
        std::vector<FbPolygon> polys = capture_feedback([&] { draw({0, 0, 0}, nullptr, nullptr, 0); });
        ASSERT_EQ(polys.size(), 2u);
        // Feedback splits the quad in two triangles; find its corners by
        // their texture coordinates (0,0) (1,0) (1,1) (0,1): c0 top-left,
        // c1 top-right, c2 bottom-right, c3 bottom-left.
        FbVertex q[4];
        // One bit per corner, so 15 means that all four turned up. The two corners shared by both
        // triangles are simply stored twice.
        int found = 0;
        const float corner_tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; c++)
            for (const FbPolygon &p : polys)
                for (const FbVertex &v : p)
                    if (v.tex[0] == corner_tex[c][0] && v.tex[1] == corner_tex[c][1]) q[c] = v, found |= 1 << c;
        ASSERT_EQ(found, 15) << e.x;
        EXPECT_NEAR(q[0].y, q[1].y, 0.01) << e.x;
        EXPECT_NEAR(q[2].y, q[3].y, 0.01) << e.x;
        EXPECT_NEAR(q[1].x, q[2].x, 0.01) << e.x;
        EXPECT_NEAR(q[0].x, q[3].x, 0.01) << e.x;
        EXPECT_LT(q[0].x, q[1].x) << e.x;
        // Window y grows upwards, so the top corner has the larger y. Together with the check in x
        // this rules out a mirrored or upside-down quad.
        EXPECT_GT(q[0].y, q[3].y) << e.x;
        // Square in the view: on the 16:9 letterbox the perspective's 1.6
        // aspect widens it by (640 / 360) / 1.6.
        EXPECT_NEAR((q[1].x - q[0].x) / (q[0].y - q[3].y), (640.0f / 360.0f) / 1.6f, 1e-3) << e.x;
    }
}

// A blur atlas whose ten cells are flat colours, so that the cross-fade of
// two levels shows in the pixel at the centre of a particle.
const unsigned char cell_colours[10][3] = {
    {255, 0, 0},   {0, 255, 0},   {200, 0, 0},   {0, 0, 200},   {40, 80, 120},
    {120, 80, 40}, {10, 20, 30},  {30, 20, 10},  {100, 100, 0}, {0, 100, 220},
};

Texture *colour_atlas() {
    const int size = 256;
    std::vector<unsigned char> px(size * size * 4, 0);
    for (int level = 0; level < 10; level++) {
        // A rect lists four (s, t) pairs in corner order, so r[0], r[1] is the first corner and
        // r[2], r[5] are the far s and t. Texels outside the ten cells stay transparent black.
        const float *r = blur_atlas_rects[level];
        for (int y = static_cast<int>(r[1] * size); y < static_cast<int>(r[5] * size); y++)
            for (int x = static_cast<int>(r[0] * size); x < static_cast<int>(r[2] * size); x++) {
                unsigned char *p = &px[(y * size + x) * 4];
                p[0] = cell_colours[level][0], p[1] = cell_colours[level][1], p[2] = cell_colours[level][2];
                p[3] = 255;
            }
    }
    return texture_from_pixels(size, size, px);
}

TEST_F(ParticleDraw, DepthBlurCrossFadesTwoAtlasCells) {
    Texture *atlas = colour_atlas();
    struct {
        const char *name;
        float key, brightness;
        // Key 1.25 mixes halves of (200, 0, 0) and (0, 0, 200) into (100, 0, 100); key 3.0 clamps
        // to level 9 and shows that cell's colour unchanged.
        float rgb[3];
    } cases[] = {
        {"in focus: level 0", 1.0f, 1.0f, {255, 0, 0}},
        {"in focus, half bright", 1.0f, 0.5f, {127.5f, 0, 0}},
        {"key 1.25: levels 2 and 3 half and half", 1.25f, 1.0f, {100, 0, 100}},
        {"key 3.0: level 9 alone", 3.0f, 1.0f, {0, 100, 220}},
    };
    for (const auto &c : cases) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::vector<float> pos = {0, 0, 10 - 10 * c.key};
        const float bright[1] = {c.brightness};
        // The particle lies 10 * key from the eye, so scaling its size by key as well keeps the
        // quad equally large on screen around the sampled pixel.
        draw(pos, nullptr, bright, PS_DEPTH_BLUR, RF_NO_DEPTH, atlas, 0.5f * c.key);
        unsigned char pixel[4];
        glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(pixel[k], c.rgb[k], 3) << c.name << ", channel " << k;
    }
    // The binders' state is undone: one unit, no blending, no client arrays.
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0_ARB);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0_ARB);
    // The GL_TEXTURE_2D switch is read for the active unit, so each unit is selected in turn,
    // ending on unit 0 as the draw left it.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(ParticleDraw, PlainParticlesModulateTheTextureByBrightness) {
    struct {
        int render_flags;
        int draws;
        // Two layers at 0.25 add up to 127.5 with RF_ADD; without it the second replaces the first
        // and 63.75 remains.
        float brightness, expected;
    } cases[] = {{RF_NO_DEPTH, 1, 0.5f, 127.5f}, {RF_NO_DEPTH | RF_ADD, 2, 0.25f, 127.5f}, {RF_NO_DEPTH, 2, 0.25f, 63.75f}};
    for (const auto &c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const float bright[1] = {c.brightness};
        for (int k = 0; k < c.draws; k++) draw({0, 0, 0}, nullptr, bright, 0, c.render_flags);
        unsigned char pixel[4];
        glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_NEAR(pixel[1], c.expected, 2) << c.render_flags << " x " << c.draws;
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
}

}  // namespace
