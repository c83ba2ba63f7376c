// The built-in models as compiled into varn: counts, bounds, winding,
// texture coordinates, the hall's two vertex sets, and that the generator
// writes the same source on every run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "geom/model_data.h"

namespace {

// Checks the model tables compiled into the program against the layout the scenes expect. Each row
// of model_cases runs through three parameterised tests, for size, winding and texture mapping,
// while the plain tests cover the hall's model order, the logo's flat faces and the two
// vertex-only sets. All of them read the ModelData arrays directly, with three floats per vertex,
// three indices per triangle and three floats per texture coordinate. The last test runs the
// generator again and compares its output with the source that was built.
const double pi = 3.14159265358979;

// `vertices` and `triangles` are targets with a 25% tolerance, except for the 8-vertex box, which
// must match exactly. `lo` and `hi` may be off by 5% of the model's extent on that axis.
struct ModelCase {
    const ModelData *model;
    const char *name;
    int vertices, triangles;
    bool texcoords;
    bool closed;  // a solid; the band arcs are a single sheet
    float lo[3], hi[3];
};

// Counts and bounds the show's scenes were laid out for.
const ModelCase model_cases[] = {
    {&model_logo, "logo", 6572, 13028, false, true, {-0.50f, -0.16f, -0.03f}, {0.50f, 0.16f, 0.03f}},
    {&model_chrome_1, "chrome_1", 115, 248, true, true, {-4.58f, 4.61f, -1.08f}, {4.31f, 10.02f, 0.37f}},
    {&model_chrome_2, "chrome_2", 304, 472, true, true, {-11.61f, 8.47f, -1.17f}, {2.29f, 14.89f, 1.89f}},
    {&model_chrome_3, "chrome_3", 210, 336, true, true, {-14.24f, -11.74f, 4.86f}, {14.10f, 12.83f, 7.90f}},
    {&model_chrome_4, "chrome_4", 514, 1008, true, true, {-14.99f, -14.99f, 7.83f}, {14.99f, 14.99f, 13.00f}},
    {&model_chrome_5, "chrome_5", 498, 1024, true, true, {-7.90f, -15.71f, 1.11f}, {15.95f, -4.01f, 4.61f}},
    {&model_chrome_6, "chrome_6", 8, 12, true, true, {-4.02f, 6.71f, 0.20f}, {2.41f, 9.44f, 4.25f}},
    {&model_chrome_7, "chrome_7", 627, 1257, true, true, {-17.58f, -17.38f, -1.13f}, {17.38f, 17.38f, 5.18f}},
    {&model_chrome_8, "chrome_8", 480, 848, true, true, {-17.89f, -17.89f, -1.01f}, {17.89f, 17.89f, 7.87f}},
    {&model_chrome_9, "chrome_9", 40, 40, true, false, {-15.71f, -16.86f, 2.62f}, {15.71f, 16.86f, 6.96f}},
    {&model_chrome_10, "chrome_10", 280, 568, true, true, {-17.42f, -17.42f, 1.17f}, {17.42f, 17.42f, 7.88f}},
    {&model_chrome_11, "chrome_11", 240, 360, true, true, {-10.03f, 5.31f, 4.72f}, {4.97f, 12.88f, 4.89f}},
};

// googletest appends this to the test name, so names must be unique and hold only letters, digits
// and underscores.
std::string case_name(const testing::TestParamInfo<ModelCase> &info) { return info.param.name; }

// googletest finds this overload by argument type and prints the name on failure instead of the
// raw bytes of the struct.
void PrintTo(const ModelCase &c, std::ostream *os) { *os << c.name; }

struct Vec {
    double x, y, z;
};

Vec vertex(const ModelData &m, int i) {
    return {m.vertices[3 * i], m.vertices[3 * i + 1], m.vertices[3 * i + 2]};
}

Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The face normal as the mesh builder computes it, in float:
// (v0 - v2) x (v1 - v2).
std::array<float, 3> float_normal(const ModelData &m, int t) {
    // The indices are used unchecked here, so they must already be within the vertex array.
    const float *a = m.vertices + 3 * m.indices[3 * t];
    const float *b = m.vertices + 3 * m.indices[3 * t + 1];
    const float *c = m.vertices + 3 * m.indices[3 * t + 2];
    float ux = a[0] - c[0], uy = a[1] - c[1], uz = a[2] - c[2];
    float vx = b[0] - c[0], vy = b[1] - c[1], vz = b[2] - c[2];
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

class BuiltInModel : public testing::TestWithParam<ModelCase> {};

TEST_P(BuiltInModel, CountsAndBoundsMatchTheLayout) {
    const ModelCase &c = GetParam();
    const ModelData &m = *c.model;
    EXPECT_STREQ(m.name, c.name);
    // The 25% tolerance below would let 6 to 10 vertices pass for a box of 8, so the box gets an
    // exact check first.
    if (c.vertices == 8) {  // the screen panel is exactly one box
        EXPECT_EQ(m.vertex_count, 8);
        EXPECT_EQ(m.face_count, 12);
    }
    // For chrome_1, 115 vertices allow a difference of 28.75, so 87 to 143 pass.
    EXPECT_NEAR(m.vertex_count, c.vertices, 0.25 * c.vertices);
    EXPECT_NEAR(m.face_count, c.triangles, 0.25 * c.triangles);
    ASSERT_NE(m.vertices, nullptr);
    ASSERT_NE(m.indices, nullptr);

    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int i = 0; i < m.vertex_count; i++)
        for (int k = 0; k < 3; k++) {
            lo[k] = std::fmin(lo[k], m.vertices[3 * i + k]);
            hi[k] = std::fmax(hi[k], m.vertices[3 * i + k]);
        }
    for (int k = 0; k < 3; k++) {
        // The tolerance scales with the axis: chrome_11 is only 0.17 high, so its z bounds may
        // move by 0.0085.
        float span = c.hi[k] - c.lo[k];
        EXPECT_NEAR(lo[k], c.lo[k], 0.05f * span) << "axis " << k;
        EXPECT_NEAR(hi[k], c.hi[k], 0.05f * span) << "axis " << k;
    }
}

TEST_P(BuiltInModel, TrianglesAreValidAndFaceOutwards) {
    const ModelCase &c = GetParam();
    const ModelData &m = *c.model;
    // Sums a . (b x c) over the triangles, which is six times the signed volume of a closed solid.
    // It is positive when the triangles run counter-clockwise seen from outside, wherever the
    // origin lies.
    double volume6 = 0;
    // Directed edges by position: in a closed, consistently wound solid each
    // edge is matched by the same edge running the other way.
    std::map<std::array<float, 6>, int> edges;
    for (int t = 0; t < m.face_count; t++) {
        int idx[3];
        for (int k = 0; k < 3; k++) {
            idx[k] = m.indices[3 * t + k];
            // These must stop the test, because the index is used to read the vertex array just
            // below.
            ASSERT_GE(idx[k], 0) << "triangle " << t;
            ASSERT_LT(idx[k], m.vertex_count) << "triangle " << t;
        }
        std::array<float, 3> n = float_normal(m, t);
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Two equal corners make the cross product zero, and so do three corners on one line, up
        // to float rounding.
        ASSERT_GT(len, 0.0f) << "degenerate triangle " << t;
        Vec a = vertex(m, idx[0]), b = vertex(m, idx[1]), cc = vertex(m, idx[2]);
        Vec bc = cross(b, cc);
        volume6 += a.x * bc.x + a.y * bc.y + a.z * bc.z;
        for (int k = 0; k < 3; k++) {
            const float *p = m.vertices + 3 * idx[k], *q = m.vertices + 3 * idx[(k + 1) % 3];
            // Keyed by position rather than index, so that faces still join where a corner is
            // stored twice, for example with different texture coordinates.
            edges[{p[0], p[1], p[2], q[0], q[1], q[2]}]++;
        }
    }
    // An open sheet has border edges without a partner, and its volume sum depends on where the
    // origin is, so neither check applies.
    if (!c.closed) return;
    EXPECT_GT(volume6, 0.0) << "triangles wound inwards";
    int unmatched = 0;
    for (const auto &e : edges) {
        const std::array<float, 6> &k = e.first;
        auto back = edges.find({k[3], k[4], k[5], k[0], k[1], k[2]});
        // The counts must agree too: an edge used twice in one direction needs two uses in the
        // other.
        if (back == edges.end() || back->second != e.second) unmatched++;
    }
    EXPECT_EQ(unmatched, 0);
}

TEST_P(BuiltInModel, TextureCoordinatesWrapAroundTheUpAxis) {
    const ModelCase &c = GetParam();
    const ModelData &m = *c.model;
    if (!c.texcoords) {
        EXPECT_EQ(m.texcoords, nullptr);
        return;
    }
    ASSERT_NE(m.texcoords, nullptr);
    for (int i = 0; i < m.vertex_count; i++) {
        const float *uv = m.texcoords + 3 * i;
        ASSERT_EQ(uv[2], 0.0f) << "vertex " << i;
        ASSERT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1])) << "vertex " << i;
        if (m.vertex_count == 8) continue;  // the screen panel maps one picture per face
        Vec p = vertex(m, i);
        // On the axis atan2 gives no meaningful angle, so any u is accepted there.
        if (std::hypot(p.x, p.y) < 1e-3) continue;
        // Maps the angle to 0..1: the +x direction gives 0.5 and +y gives 0.75.
        double u = std::atan2(p.y, p.x) / (2 * pi) + 0.5;
        // Adding 2.5 keeps the fmod argument positive and puts a match in the middle of the range,
        // so small errors of either sign stay small. With uv 1.25 and u 0.25, 3.5 leaves 0.5, and
        // the result is 0.
        double wrapped = std::fmod(uv[0] - u + 2.5, 1.0) - 0.5;  // equal up to whole turns
        EXPECT_NEAR(wrapped, 0.0, 1e-4) << "vertex " << i;
    }
    if (m.vertex_count == 8) return;
    // A triangle off the axis covers less than half a turn, so its u may
    // spread less than 0.5: more means the map's wrap is smeared across it.
    // (Vertices on the axis have no angle; a triangle around the axis
    // cannot be mapped without a tear.)
    int checked = 0;
    for (int t = 0; t < m.face_count; t++) {
        double side[3], umin = HUGE_VAL, umax = -HUGE_VAL;
        for (int k = 0; k < 3; k++) {
            int i = m.indices[3 * t + k], j = m.indices[3 * t + (k + 1) % 3];
            Vec a = vertex(m, i), b = vertex(m, j);
            // Positive when the edge turns counter-clockwise about the z axis and negative when
            // clockwise: from (1, 0) to (0, 1) gives 1. Three equal signs mean the triangle
            // encloses the axis.
            side[k] = a.x * b.y - a.y * b.x;
            // Skips only the u range; side[k] must be set first because the test for `around`
            // reads all three. A corner exactly on the axis makes its two sides 0, so the triangle
            // is still checked, using its other corners.
            if (std::hypot(a.x, a.y) < 1e-3) continue;
            umin = std::fmin(umin, m.texcoords[3 * i]);
            umax = std::fmax(umax, m.texcoords[3 * i]);
        }
        bool around = (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
        if (around) continue;
        EXPECT_LE(umax - umin, 0.5) << "triangle " << t;
        checked++;
    }
    // Keeps the loop from passing by skipping nearly everything: more than half of the triangles
    // must have been measured.
    EXPECT_GT(checked, m.face_count / 2);
}

INSTANTIATE_TEST_SUITE_P(Models, BuiltInModel, testing::ValuesIn(model_cases), case_name);

TEST(HallModels, AreListedInOrder) {
    // Compares addresses, not contents. The list counts from 0, so chrome_models[0] is
    // model_chrome_1.
    const ModelData *parts[11] = {&model_chrome_1, &model_chrome_2, &model_chrome_3, &model_chrome_4,
                                  &model_chrome_5, &model_chrome_6, &model_chrome_7, &model_chrome_8,
                                  &model_chrome_9, &model_chrome_10, &model_chrome_11};
    for (int i = 0; i < 11; i++) EXPECT_EQ(chrome_models[i], parts[i]) << i;
}

TEST(Logo, FrontFacesPointTowardsPlusZ) {
    const ModelData &m = model_logo;
    int front = 0, back = 0;
    for (int t = 0; t < m.face_count; t++) {
        float z[3];
        for (int k = 0; k < 3; k++) z[k] = m.vertices[3 * m.indices[3 * t + k] + 2];
        // Keeps only triangles lying flat at one depth; the side walls between front and back are
        // skipped.
        if (z[0] != z[1] || z[1] != z[2]) continue;
        std::array<float, 3> n = float_normal(m, t);
        // An exact float comparison, so front vertices must store precisely 0.03f. A flat triangle
        // at any other depth is treated as back and must face -z.
        if (z[0] == 0.03f) {
            EXPECT_GT(n[2], 0.0f) << "front triangle " << t;
            front++;
        } else {
            EXPECT_LT(n[2], 0.0f) << "back triangle " << t;
            back++;
        }
    }
    EXPECT_GT(front, 1000);
    EXPECT_EQ(front, back);
}

TEST(HallVertexSets, AreVertexOnlySets) {
    for (const ModelData *set : {&chrome_satellite_verts, &chrome_glow_verts}) {
        EXPECT_EQ(set->face_count, 0) << set->name;
        EXPECT_EQ(set->texcoords, nullptr) << set->name;
        EXPECT_EQ(set->indices, nullptr) << set->name;
        EXPECT_NE(set->vertices, nullptr) << set->name;
    }
    EXPECT_EQ(chrome_satellite_verts.vertex_count, 251);
    EXPECT_EQ(chrome_glow_verts.vertex_count, 48);
}

TEST(HallVertexSets, GlowPointsAreRibVerticesAtTheirRadiiAndHeights) {
    struct Ring {
        double radius, height;
    };
    const Ring rings[3] = {{14.62, -1.01}, {17.5, 1.48}, {17.89, 7.87}};
    const ModelData &glow = chrome_glow_verts, &ribs = model_chrome_8;
    // The loops below read points 0 to 47, so a wrong count has to stop the test here.
    ASSERT_EQ(glow.vertex_count, 48);
    for (int r = 0; r < 3; r++) {
        bool angle_seen[16] = {};
        for (int k = 0; k < 16; k++) {
            // Points are stored ring after ring, 16 to a ring: point 3 of the second ring is 16 +
            // 3 = 19.
            int i = 16 * r + k;
            const float *g = glow.vertices + 3 * i;
            bool found = false;
            // Exact equality, so each glow point must carry the very coordinates of a rib vertex;
            // a nearby one is not enough.
            for (int v = 0; v < ribs.vertex_count && !found; v++)
                found = ribs.vertices[3 * v] == g[0] && ribs.vertices[3 * v + 1] == g[1] &&
                        ribs.vertices[3 * v + 2] == g[2];
            EXPECT_TRUE(found) << "glow point " << i << " is no vertex of chrome_8";
            EXPECT_NEAR(std::hypot(g[0], g[1]), rings[r].radius, 0.005) << "glow point " << i;
            EXPECT_NEAR(g[2], rings[r].height, 0.005) << "glow point " << i;
            // The angle in sixteenths of a turn, from -8 to 8; the check below wants it close to a
            // whole number.
            double step = std::atan2(g[1], g[0]) / (2 * pi / 16);
            // Folds negative steps into 0..15: -3 becomes 13, and both -8 and 8, the same
            // direction, become 8.
            int slot = ((int)std::lround(step) + 16) % 16;
            EXPECT_NEAR(step, std::round(step), 1e-3) << "glow point " << i;
            // Sixteen points without a repeated slot must fill all 16 directions of the ring.
            EXPECT_FALSE(angle_seen[slot]) << "glow point " << i;
            angle_seen[slot] = true;
        }
    }
}

TEST(HallVertexSets, SatellitesFillTheirBox) {
    const float box_lo[3] = {-15.85f, -14.63f, -0.88f}, box_hi[3] = {15.93f, 15.86f, 4.10f};
    const ModelData &s = chrome_satellite_verts;
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    std::map<std::array<float, 3>, int> seen;
    for (int i = 0; i < s.vertex_count; i++) {
        const float *p = s.vertices + 3 * i;
        for (int k = 0; k < 3; k++) {
            // The box is a hard limit for each point; the 5% tolerance further down applies only
            // to how near the extremes come to its sides.
            EXPECT_GE(p[k], box_lo[k]) << "satellite " << i;
            EXPECT_LE(p[k], box_hi[k]) << "satellite " << i;
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
        // The map creates a missing count as 0, and the post-increment returns the old value, so
        // only a second point at the same position fails.
        int &count = seen[{p[0], p[1], p[2]}];
        EXPECT_EQ(count++, 0) << "satellite " << i << " repeats another";
    }
    // Spread over the whole box, not bunched in a corner of it.
    for (int k = 0; k < 3; k++) {
        float span = box_hi[k] - box_lo[k];
        // On x the box spans 31.78, so the smallest x must lie within about 1.59 of -15.85.
        EXPECT_NEAR(lo[k], box_lo[k], 0.05f * span) << "axis " << k;
        EXPECT_NEAR(hi[k], box_hi[k], 0.05f * span) << "axis " << k;
    }
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string rather
// than an error.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ModelGenerator, WritesTheSameSourceOnEveryRun) {
    const std::string tool = std::string(QUARRYMOTH_BINARY_DIR) + "/tools/generate_models";
    const std::string built = std::string(QUARRYMOTH_BINARY_DIR) + "/generated/model_data.cpp";
    const std::string out = std::string(QUARRYMOTH_BINARY_DIR) + "/model_data_rerun.cpp";
    // The tool takes the output path as its argument. Writing beside the build's own file leaves
    // that one untouched for the comparison.
    ASSERT_EQ(std::system((tool + " " + out + " > /dev/null").c_str()), 0);
    std::string rerun = read_file(out);
    std::remove(out.c_str());
    // Without this, two unreadable files would both come back empty and compare equal. The output
    // is already deleted, so a failure from here on leaves no file behind.
    ASSERT_GT(rerun.size(), 100000u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both large sources in full.
    EXPECT_TRUE(rerun == read_file(built)) << "a fresh run differs from the source built into varn";
}

}  // namespace
