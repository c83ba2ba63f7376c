// Backgrounds, maps and test textures: the star field, the two spirals, the
// three chrome environment maps, the three test textures, the colour clouds,
// the diagonal stripes, the light streak of the zoom trail and the light
// balls.
//
// Pictures the show repeats (stars, chrome maps wrapped round the hall,
// the warped layers, the stripes, the streak, the light balls) tile
// seamlessly; pictures it draws clamped and additively fade to black.
#include <cmath>

#include "painters.h"

// A glow spot at (x, y) and at its wrapped copies, so that spots near an
// edge continue across it on the repeating texture.
static void wrapped_spot(Image &img, float x, float y, float r, Rgb c, float a) {
    float S = img.w * view.kx;
    for (int oy = -1; oy <= 1; oy++)
        for (int ox = -1; ox <= 1; ox++) {
            float px = x + ox * S, py = y + oy * S;
            if (px + r < 0 || px - r > S || py + r < 0 || py - r > S) continue;
            glow_spot(img, px, py, r, c, a, BLEND_ADD);
        }
}

void paint_stars(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    Rng r = rng_seeded("stars", 0);
    uint32_t seed = rng_u32(r);
    // Faint nebulae.
    paint_field(img, [&](float x, float y, float &a) {
        float n = fbm2_periodic(x / S * 4, y / S * 4, 4, 5, seed);
        float m = fbm2_periodic(x / S * 4 + 0.37f, y / S * 4 + 0.71f, 4, 4, seed + 17);
        a = 1;
        float k = std::pow(clamp01(n - 0.42f) * 2.5f, 2.0f) * 0.22f;
        return rgb_scale(rgb_mix(rgb_hex(0x3050C0), rgb_hex(0xA040A0), m), k);
    }, BLEND_ADD);
    for (int i = 0; i < 1400; i++) {
        float x = rng_range(r, 0, S), y = rng_range(r, 0, S);
        float b = std::pow(rng_float(r), 5.0f);
        Rgb c = rgb_mix({1, 1, 1}, rng_float(r) < 0.5f ? rgb_hex(0xA0C0FF) : rgb_hex(0xFFD8A0), rng_float(r) * 0.6f);
        wrapped_spot(img, x, y, 1.6f + 3 * b, c, 0.35f + 1.2f * b);
    }
    for (int i = 0; i < 24; i++) {
        float x = rng_range(r, 0, S), y = rng_range(r, 0, S), len = rng_range(r, 6, 16);
        Rgb c = rgb_mix({1, 1, 1}, rgb_hex(0xA0C8FF), rng_float(r));
        wrapped_spot(img, x, y, 7, c, 0.9f);
        for (int ox = -1; ox <= 1; ox++)
            for (int oy = -1; oy <= 1; oy++) {
                float px = x + ox * S, py = y + oy * S;
                if (px + len < 0 || px - len > S || py + len < 0 || py - len > S) continue;
                draw_line(img, px - len, py, px + len, py, 1, c, 0.6f, BLEND_ADD);
                draw_line(img, px, py - len, px, py + len, 1, c, 0.6f, BLEND_ADD);
            }
    }
}

void paint_spiral(Image &img, int variant) {
    float S = (float)img.w;
    view_set(img, S, S);
    int arms = variant ? 6 : 4;
    float twist = variant ? 7 : 10;
    paint_field(img, [&](float x, float y, float &a) {
        float dx = x / S - 0.5f, dy = y / S - 0.5f;
        float r = std::sqrt(dx * dx + dy * dy) + 1e-4f;
        float ang = std::atan2(dy, dx);
        float wave = 0.5f + 0.5f * std::sin(arms * ang + twist * std::log(r) * 2);
        float arm = std::pow(wave, variant ? 4.0f : 2.5f);
        float fade = smoothstep(0.5f, 0.3f, r);
        float core = std::exp(-r * r * 400);
        a = 1;
        Rgb c = variant ? rgb_mix(rgb_hex(0xFFF4D0), rgb_hex(0xFF9030), clamp01(r * 2.5f))
                        : rgb_hsv(ang / (2 * PI) + r * 1.5f, 0.75f, 1);
        return rgb_add(rgb_scale(c, arm * fade * (0.4f + 1.2f * r)), rgb_scale({1, 1, 0.9f}, core));
    }, BLEND_OVER);
}

void paint_chrome_map(Image &img, int variant) {
    // Rows run from the sky (top) through a bright horizon to the floor;
    // columns wrap round the hall. Three tints: steel, gold, dusk.
    static const uint32_t tints[3][4] = {
        {0x0A1830, 0x6AA0E0, 0xF4FAFF, 0x101418},
        {0x2A1404, 0xE0A040, 0xFFF4D0, 0x1A1008},
        {0x1A0830, 0xD060C0, 0xF0FFFF, 0x081818},
    };
    const uint32_t *t = tints[variant];
    float S = (float)img.w;
    view_set(img, S, S);
    uint32_t seed = 900 + variant * 31;
    paint_field(img, [&](float x, float y, float &a) {
        float u = x / S, v = y / S;
        float horizon = 0.5f + 0.04f * std::sin(u * 2 * PI * 2 + variant);
        Rgb c;
        if (v < horizon) {
            float k = v / horizon;
            c = rgb_mix(rgb_hex(t[0]), rgb_hex(t[1]), k * k);
            // Tall windows of light round the hall, soft-edged, and the
            // glow they spread into the sky.
            float cu = std::cos(u * 2 * PI * 6);
            float across = smoothstep(0.7f, 0.8f, cu);
            float up = smoothstep(0.35f, 0.5f, k) * smoothstep(0.95f, 0.82f, k);
            float spread = std::pow(0.5f + 0.5f * cu, 8.0f) * 0.35f * k;
            c = rgb_add(c, rgb_scale(rgb_hex(t[2]), across * up * 1.1f + spread));
            float clouds = fbm2_periodic(u * 8, v * 8, 8, 4, seed);
            c = rgb_scale(c, 0.8f + 0.4f * clouds);
        } else {
            float k = (v - horizon) / (1 - horizon);
            c = rgb_mix(rgb_scale(rgb_hex(t[1]), 0.5f), rgb_hex(t[3]), std::sqrt(k));
            float streak = fbm2_periodic(u * 16, v * 2, 16, 3, seed + 7);
            c = rgb_scale(c, 0.6f + 0.8f * streak);
            // The windows mirrored in the polished floor, smeared downwards.
            float cu = std::cos(u * 2 * PI * 6);
            float mirror = smoothstep(0.7f, 0.85f, cu) * std::exp(-k * 4) * 0.5f;
            c = rgb_add(c, rgb_scale(rgb_hex(t[2]), mirror));
        }
        float line = std::exp(-std::pow((v - horizon) * 90, 2));
        c = rgb_add(c, rgb_scale(rgb_hex(t[2]), line * 1.3f));
        a = 1;
        return c;
    }, BLEND_OVER);
}

void paint_test_texture(Image &img, int variant) {
    float S = (float)img.w;
    view_set(img, S, S);
    uint32_t seed = 400 + variant;
    switch (variant) {
    case 0: // ttest1: bright interference lines on black, tiling both ways
        paint_field(img, [&](float x, float y, float &a) {
            float u = x / S * 2 * PI, v = y / S * 2 * PI;
            float f1 = std::sin(3 * u + 2 * std::sin(2 * v) + std::cos(u - v));
            float f2 = std::sin(2 * v - 3 * std::cos(u + 2 * v) + u);
            float l1 = std::exp(-std::fabs(f1) * 10), l2 = std::exp(-std::fabs(f2) * 14);
            a = 1;
            return rgb_add(rgb_scale(rgb_hex(0x40E0FF), l1), rgb_scale(rgb_hex(0xFF50C0), l2 * 0.9f));
        }, BLEND_OVER);
        break;
    case 1: // ttest2: coloured clouds in the middle, black at the clamped edges
        paint_field(img, [&](float x, float y, float &a) {
            float n = fbm2(x / 50, y / 50, 5, seed);
            float m = fbm2(x / 80 + 3, y / 80, 4, seed + 3);
            float d = std::hypot(x / S - 0.5f, y / S - 0.5f);
            a = 1;
            float k = 1.3f * std::pow(clamp01(n * 1.8f - 0.3f), 1.2f) * smoothstep(0.5f, 0.15f, d);
            return rgb_scale(rgb_mix(rgb_hex(0x40FF90), rgb_hex(0x20A0FF), m), k);
        }, BLEND_OVER);
        break;
    default: // ttest3: a light multiply layer, white with soft cool shadows, tiling
        paint_field(img, [&](float x, float y, float &a) {
            float n = fbm2_periodic(x / S * 4, y / S * 4, 4, 5, seed);
            float k = 1 - 0.5f * smoothstep(0.4f, 0.75f, n);
            a = 1;
            return Rgb{k * 0.96f, k * 0.97f, std::min(1.0f, k * 1.05f)};
        }, BLEND_OVER);
        break;
    }
}

void paint_colour_clouds(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    Rng r = rng_seeded("bg-gfx", 0);
    Rgb colours[4] = {rgb_hex(0xFF8030), rgb_hex(0x3080FF), rgb_hex(0xFF40A0), rgb_hex(0x60E0FF)};
    for (int i = 0; i < 40; i++) {
        float x = rng_range(r, S * 0.15f, S * 0.85f), y = rng_range(r, S * 0.15f, S * 0.85f);
        float rad = rng_range(r, 8, 40);
        Rgb c = colours[rng_int(r, 4)];
        paint_sdf(img, x - rad, y - rad, x + rad, y + rad,
                  [=](float px, float py) { return sd_circle(px, py, x, y, rad); }, c, rng_range(r, 0.15f, 0.4f),
                  BLEND_ADD, rad * 0.4f);
    }
    glow_spot(img, S / 2, S / 2, S * 0.45f, rgb_hex(0x6040A0), 0.4f, BLEND_ADD);
    image_vignette(img, 1, 3);
    image_black_border(img, 1);
}

void paint_stripes(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    paint_field(img, [&](float x, float y, float &a) {
        // Eight stripes across the diagonal, so the pattern tiles.
        float p = (x + y) / S * 8;
        float f = p - std::floor(p);
        float k = smoothstep(0.02f, 0.06f, f) * smoothstep(0.5f, 0.46f, f);
        a = 1;
        return rgb_mix(rgb_hex(0x101830), rgb_hex(0x40C0FF), k);
    }, BLEND_OVER);
}

void paint_light_streak(Image &img, int variant) {
    float S = (float)img.w;
    view_set(img, S, S);
    // Horizontal beams across the middle rows, varying along the width with
    // whole periods so that the repeating texture shows no seam.
    static const float rows[5] = {0.5f, 0.41f, 0.6f, 0.35f, 0.66f};
    static const float widths[5] = {0.018f, 0.008f, 0.01f, 0.005f, 0.006f};
    static const float gains[5] = {1.0f, 0.7f, 0.6f, 0.45f, 0.4f};
    paint_field(img, [&](float x, float y, float &a) {
        float u = x / S, v = y / S;
        float k = 0, warm = 0;
        for (int i = 0; i < 5; i++) {
            float along = 0.75f + 0.25f * std::sin(u * 2 * PI * (i + 1) + i * 1.7f);
            float beam = gains[i] * along * std::exp(-std::pow((v - rows[i]) / widths[i], 2));
            float halo = 0.25f * gains[i] * along * std::exp(-std::fabs(v - rows[i]) / (widths[i] * 6));
            k += beam + halo;
            warm += (i % 2 ? 0.3f : 1.0f) * (beam + halo);
        }
        a = 1;
        if (variant == 1) {
            float g = clamp01(k);
            return Rgb{g, g, g};
        }
        float w = k > 0 ? warm / k : 0;
        return rgb_scale(rgb_mix(rgb_hex(0x80B0FF), rgb_hex(0xFFE0A0), w), std::min(1.5f, k * 1.3f));
    }, BLEND_OVER);
}

void paint_light_balls(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    Rng r = rng_seeded("light balls", 0);
    paint_field(img, [&](float, float, float &a) {
        a = 1;
        return rgb_hex(0x06040E);
    }, BLEND_OVER);
    Rgb colours[5] = {rgb_hex(0xFF3020), rgb_hex(0xFFC020), rgb_hex(0x2080FF), rgb_hex(0x30FF80), rgb_hex(0xFF40E0)};
    for (int i = 0; i < 26; i++) {
        float x = rng_range(r, 0, S), y = rng_range(r, 0, S), rad = rng_range(r, 8, 22);
        Rgb c = colours[i % 5];
        wrapped_spot(img, x, y, rad * 3, c, 0.35f);
        wrapped_spot(img, x, y, rad, rgb_mix(c, {1, 1, 1}, 0.5f), 1.0f);
        wrapped_spot(img, x, y, rad * 0.4f, {1, 1, 1}, 0.8f);
    }
}
