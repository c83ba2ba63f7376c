// The fast gamma-2 mipmap filter and bokeh blur against their plain forms:
// byte for byte the same pictures on every level, for pictures of every
// shape, random content, hard edges and highlights.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/arena.h"
#include "core/random.h"
#include "core/vecmath.h"
#include "texture_readback.h"

namespace {

// Computes mipmaps and bokeh blurs twice, once with the simple reference code here and once with
// the library, and demands identical bytes. The picture function sets the shared random_seed and
// fills a repeatable input; each side then works from the same bytes, with a copy wherever the
// library takes a writable buffer. One test collects levels through a callback, another uploads
// them and reads them back from GL. Because equality is exact, even the order of float additions
// in the reference code matters: another order may round differently and change a byte.
typedef std::vector<unsigned char> Bytes;

// --- the plain forms: one channel at a time, taps scattered into a 2D buffer

unsigned char plain_encode_colour(float v) {
    // The negated test also catches NaN, and it keeps negative filter results away from sqrtf. The
    // factor 255.9 lets floor return a decoded byte unchanged: 100 / 255 * 255.9 is 100.35, which
    // gives 100. Filter overshoot above 1 is cut to 255.
    if (!(v > 0)) return 0;
    const float b = floorf(sqrtf(v) * 255.9f);
    return b > 255 ? 255 : static_cast<unsigned char>(b);
}

// Alpha is stored linearly, without the square root: 0.25 encodes to 63 here but to 127 as a
// colour.
unsigned char plain_encode_alpha(float v) {
    if (!(v > 0)) return 0;
    const float b = floorf(v * 255.9f);
    return b > 255 ? 255 : static_cast<unsigned char>(b);
}

void plain_taps(float k[16]) {
    const float pi = static_cast<float>(M_PI);
    const float sinc_scale = static_cast<float>(M_PI / 2.2);
    float sum = 0;
    for (int j = 0; j < 16; j++) {
        const float x = j - 7.5f;
        const float c = cosf(x * pi / 16);
        const float y = x * sinc_scale;
        const float sinc = fabsf(y) < 0.0001f ? 1.0f : sinf(y) / y;
        k[j] = c * c * sinc;
        sum += k[j];
    }
    for (int j = 0; j < 16; j++) k[j] /= sum;
}

// Every level after level 0 of the plain gamma-2 builder.
std::vector<Bytes> plain_mipmaps(int w, int h, Bytes rgba) {
    // The picture arrives by value and is shrunk in place, so the caller's copy stays intact. The
    // buffers are sized for the first level and reused, since later levels are smaller.
    float k[16];
    plain_taps(k);
    std::vector<float> q(static_cast<size_t>(w) * h), r(static_cast<size_t>(w + 16) * (h + 16));
    std::vector<Bytes> levels;
    // A side that has reached 1 stays there while the other goes on halving: 4x1 gives 2x1 and
    // then 1x1, two levels.
    while (w > 1 || h > 1) {
        const int nw = w > 1 ? w / 2 : w;
        const int nh = h > 1 ? h / 2 : h;
        for (int c = 0; c < 4; c++) {
            for (int i = 0; i < w * h; i++) {
                const float v = rgba[i * 4 + c] / 255.0f;
                q[i] = c < 3 ? v * v : v;
            }
            if (h > 1) {
                // The taps below add into this buffer, so what the previous channel or pass left
                // must be cleared first.
                std::fill(r.begin(), r.begin() + static_cast<size_t>(h + 16) * w, 0.0f);
                for (int j = 0; j < 16; j++)
                    for (int y = 0; y < h; y++)
                        for (int x = 0; x < w; x++) r[(y + j) * w + x] += k[j] * q[y * w + x];
                // Source row y was spread over rows y to y + 15, so row 2y + 8 gathers source rows
                // 2y - 7 to 2y + 8, centred between 2y and 2y + 1. Rows outside the picture add
                // nothing, and the weights are not rescaled for that.
                for (int y = 0; y < nh; y++)
                    memcpy(&q[y * w], &r[(2 * y + 8) * w], w * sizeof(float));
            }
            // These defaults read q directly when the width is already 1 and there is no
            // horizontal pass.
            const float *out = q.data();
            int stride = w, offset = 0, step = 1;
            if (w > 1) {
                std::fill(r.begin(), r.begin() + static_cast<size_t>(nh) * (w + 16), 0.0f);
                for (int y = 0; y < nh; y++)
                    for (int t = 0; t < 16; t++)
                        for (int x = 0; x < w; x++) r[y * (w + 16) + x + t] += q[y * w + x] * k[t];
                out = r.data();
                stride = w + 16;
                offset = 8;
                step = 2;
            }
            for (int y = 0; y < nh; y++)
                for (int x = 0; x < nw; x++) {
                    const float v = out[y * stride + step * x + offset];
                    // Writing in place with the narrower stride works because only bytes of
                    // channel c change, and that channel was already copied to q. Later channels
                    // still lie at their old positions.
                    rgba[(y * nw + x) * 4 + c] = c < 3 ? plain_encode_colour(v) : plain_encode_alpha(v);
                }
        }
        w = nw;
        h = nh;
        levels.push_back(Bytes(rgba.begin(), rgba.begin() + static_cast<size_t>(w) * h * 4));
    }
    return levels;
}

// Colours above 0.85 are boosted before squaring. Byte 240 is 0.941, rises to about 1.107 and
// squares to about 1.23, so it encodes as 255. Alpha is returned unchanged.
float plain_decode_bokeh(unsigned char byte, int channel) {
    float v = byte / 255.0f;
    if (channel == 3) return v;
    if (v > 0.85f) v += 20 * (v - 0.85f) * (v - 0.85f);
    return v * v;
}

Bytes plain_bokeh_blur(const Bytes &src, float amount, int w, int h) {
    Bytes dst(src.size());
    // The radius depends on the width alone. For 64x16 at 0.2 it is 12.8, so e = 12 and the kernel
    // is 28 taps square, taller than the picture.
    const float b = w * amount;
    const int e = static_cast<int>(b);
    const int n = 2 * e + 4;
    std::vector<float> kernel(n * n);
    static const float angles[5] = {2.5f, 3.76f, 5.02f, 6.28f, 7.54f};
    float sum = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const float t = (i - e - 2) + 0.17f;
            const float u = (j - e - 2) + 0.23f;
            float m = -1e30f;
            // The five directions are a fifth of a turn apart, so the largest projection is
            // constant along the sides of a pentagon.
            for (float a : angles) m = fmaxf(m, t * cosf(a) + u * sinf(a));
            const float E = 1.1f * m;
            // The weight is full up to E = b - 0.5 and falls to 0 at E = b. The second factor
            // grows with E, which makes the rim heavier than the middle.
            const float weight = varnClamp01((b - E) * 2) * (b + 3 * E);
            kernel[i * n + j] = weight;
            sum += weight;
        }
    // A tiny radius can miss every tap. Width 8 at 0.0078 gives b = 0.0624, while the nearest tap
    // has E of at least 0.25, so the sum is 0 and dividing would produce NaN.
    if (sum != 0)
        for (float &v : kernel) v /= sum;
    std::vector<float> acc(w + 2 * e + 4), row(w);
    for (int y = 0; y < h; y++)
        for (int c = 0; c < 4; c++) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (int k = -e - 2; k <= e + 1; k++) {
                const int sy = y + k;
                if (sy < 0 || sy >= h) continue;
                for (int x = 0; x < w; x++) row[x] = plain_decode_bokeh(src[(sy * w + x) * 4 + c], c);
                for (int t = 0; t < n; t++) {
                    const float kt = kernel[(k + e + 2) * n + t];
                    if (kt == 0) continue;
                    for (int x = 0; x < w; x++) acc[x + t] += row[x] * kt;
                }
            }
            for (int x = 0; x < w; x++) {
                // Texel x' was added at x' + t, so the tap with no horizontal shift, t = e + 2,
                // lands here.
                const float v = acc[x + e + 2];
                dst[(y * w + x) * 4 + c] = c == 3 ? plain_encode_alpha(v) : plain_encode_colour(v);
            }
        }
    return dst;
}

// --- pictures ------------------------------------------------------------------

enum Content { RANDOM, EDGES, HIGHLIGHTS };

// Setting the global seed makes equal arguments give equal pictures. Bytes are drawn in y, x,
// channel order, so changing the loops changes the random content.
Bytes picture(int w, int h, Content content, uint32_t seed) {
    random_seed = seed;
    Bytes p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 4; c++) {
                unsigned char &v = p[(static_cast<size_t>(y) * w + x) * 4 + c];
                switch (content) {
                    case RANDOM: v = static_cast<unsigned char>(varnRandomByte()); break;
                    // Black and white blocks: the sinc's side lobes go negative.
                    case EDGES: v = ((x / 3) ^ (y / 5) ^ c) & 1 ? 255 : 0; break;
                    // Near-white with dark specks: the bokeh boost above 0.85.
                    case HIGHLIGHTS: v = varnRandomByte() < 20 ? 10 : static_cast<unsigned char>(200 + (x * 7 + y * 3 + c) % 56); break;
                }
            }
    return p;
}

struct Collected {
    std::vector<Bytes> levels;
};

// Levels must arrive in order, starting at 1. The bytes are copied, so nothing depends on the
// buffer after the callback returns.
void collect(void *ctx, int level, int w, int h, const unsigned char *rgba) {
    Collected *c = static_cast<Collected *>(ctx);
    EXPECT_EQ(level, static_cast<int>(c->levels.size()) + 1);
    c->levels.push_back(Bytes(rgba, rgba + static_cast<size_t>(w) * h * 4));
}

struct Shape {
    int w, h;
};

const Shape shapes[] = {{2, 2}, {4, 1}, {1, 4}, {2, 1}, {8, 2}, {2, 8}, {16, 16}, {32, 8},
                        {8, 32}, {64, 64}, {128, 4}, {1, 64}, {256, 256}, {512, 128}};

TEST(TextureFilterSpeed, MipmapChainEqualsThePlainBuilderOnEveryLevel) {
    for (const Shape &s : shapes)
        for (Content content : {RANDOM, EDGES, HIGHLIGHTS}) {
            SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " content " << content);
            const Bytes p = picture(s.w, s.h, content, 7 + s.w * 31 + s.h);
            const std::vector<Bytes> expected = plain_mipmaps(s.w, s.h, p);
            Bytes work = p;
            std::vector<float> scratch(varnMipmapScratchFloats(s.w, s.h));
            Collected got;
            varnMipmapChain(s.w, s.h, work.data(), scratch.data(), collect, &got);
            // The count must match before the loop indexes got.levels by the expected length.
            ASSERT_EQ(got.levels.size(), expected.size());
            for (size_t l = 0; l < expected.size(); l++) ASSERT_EQ(got.levels[l], expected[l]) << "level " << l + 1;
        }
}

// The GL path uploads the same levels, within the arena budget it promises.
TEST(TextureFilterSpeed, UploadedMipmapsEqualThePlainBuilder) {
    texture_test_context();
    const int w = 64, h = 16;
    const Bytes p = picture(w, h, EDGES, 3);
    const std::vector<Bytes> expected = plain_mipmaps(w, h, p);
    Texture *tex = varnNewTexture(w, h, 1, 1, 1, 0);
    Bytes work = p;
    const size_t used = varnArenaUsed();
    // The call takes no texture, so it follows varnNewTexture, whose texture is read back below.
    // Arena use must end where it began.
    varnUploadMipmaps(w, h, work.data());
    EXPECT_EQ(varnArenaUsed(), used);
    EXPECT_EQ(texture_level_pixels(tex, 0), p);
    for (size_t l = 0; l < expected.size(); l++)
        EXPECT_EQ(texture_level_pixels(tex, static_cast<int>(l + 1)), expected[l]) << "level " << l + 1;
}

TEST(TextureFilterSpeed, BokehBlurEqualsThePlainBlur) {
    const Shape blur_shapes[] = {{8, 8}, {32, 32}, {64, 16}, {128, 128}};
    for (const Shape &s : blur_shapes)
        for (Content content : {RANDOM, EDGES, HIGHLIGHTS})
            // The atlas's amounts for levels 1, 5 and 9, and a large one.
            for (float amount : {0.0078f, 0.0404f, 0.0867f, 0.2f}) {
                SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " content " << content
                                                  << " amount " << amount);
                const Bytes p = picture(s.w, s.h, content, 11 + s.w);
                Bytes got(p.size());
                varnBokehBlur(p.data(), got.data(), amount, s.w, s.h);
                ASSERT_EQ(got, plain_bokeh_blur(p, amount, s.w, s.h));
            }
}

}  // namespace
