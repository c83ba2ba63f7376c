// Sprites, masks and the record: the two face sprites (a smiley and a grey
// alien) with their alphas, the four ball textures (multiply masks that keep
// the picture where they are white, halo sprites that glow on black), the
// light glow, the sphere-map highlight and the vinyl record with its alpha.
#include <cmath>

#include "painters.h"
#include "typeset.h"

// ---- face sprites ---------------------------------------------------------------

// Distance to the face's outline (view units, square view of the picture's
// own size): a round smiley, or an egg-shaped alien head.
static float face_outline(int alien, float x, float y, float c, float u) {
    if (!alien) return sd_circle(x, y, c, c, 42 * u);
    float dy = (y - c + 4 * u) / (50 * u);
    float narrow = 1 - 0.38f * std::max(0.0f, dy);
    float dx = (x - c) / (44 * u * narrow);
    return (std::sqrt(dx * dx + dy * dy) - 1) * 40 * u;
}

void paint_face(Image &img, int variant) {
    int alien = variant >= 2, alpha = variant % 2;
    float S = (float)img.w, c = S / 2, u = S / 128;
    view_set(img, S, S);
    Sdf outline = [=](float x, float y) { return face_outline(alien, x, y, c, u); };
    if (alpha) {
        // Opaque face, a soft halo fading out well inside the picture.
        paint_field(img, [&](float x, float y, float &a) {
            float d = outline(x, y);
            float k = d < 0 ? 1 : 0.55f * std::exp(-d / (6 * u)) * clamp01(1 - d / (18 * u));
            a = 1;
            return Rgb{k, k, k};
        }, BLEND_OVER);
        paint_sdf(img, 0, 0, S, S, outline, {1, 1, 1}, 1, BLEND_MAX);
        image_black_border(img, 1);
        return;
    }
    Rgb glow = alien ? rgb_hex(0x50FF90) : rgb_hex(0xFFA020);
    glow_spot(img, c, c, 62 * u, glow, 0.8f, BLEND_ADD);
    Rgb light = alien ? rgb_hex(0xC8F0C0) : rgb_hex(0xFFF590), dark = alien ? rgb_hex(0x3A7050) : rgb_hex(0xF0A000);
    paint_field(img, [&](float x, float y, float &a) {
        float d = outline(x, y);
        a = clamp01(0.5f - d / u);
        float hx = (x - c + 14 * u) / (60 * u), hy = (y - c + 18 * u) / (60 * u);
        return rgb_mix(light, dark, clamp01(std::sqrt(hx * hx + hy * hy)));
    }, BLEND_OVER);
    paint_sdf(img, 0, 0, S, S, [=](float x, float y) { return std::fabs(outline(x, y) + 1.2f * u) - 1.2f * u; },
              rgb_scale(dark, 0.6f), 1, BLEND_OVER);
    Rgb ink = alien ? rgb_hex(0x050A08) : rgb_hex(0x201000);
    if (!alien) {
        // Acid smiley: oval eyes, a wide grin.
        for (int s = -1; s <= 1; s += 2) {
            float ex = c + s * 14 * u, ey = c - 10 * u;
            paint_sdf(img, ex - 8 * u, ey - 12 * u, ex + 8 * u, ey + 12 * u,
                      [=](float x, float y) { return sd_ellipse(x, y, ex, ey, 5 * u, 9 * u); }, ink, 1, BLEND_OVER);
        }
        paint_sdf(img, 0, 0, S, S,
                  [=](float x, float y) {
                      float ring = std::fabs(sd_circle(x, y, c, c - 6 * u, 27 * u)) - 3.2f * u;
                      return std::max(ring, (c + 4 * u) - y);
                  },
                  ink, 1, BLEND_OVER);
        for (int s = -1; s <= 1; s += 2)
            draw_line(img, c + s * 24 * u, c + 6 * u, c + s * 29 * u, c + 1 * u, 3.5f * u, ink, 1, BLEND_OVER);
    } else {
        // Grey visitor: big slanted black eyes with a glint, slit mouth.
        for (int s = -1; s <= 1; s += 2) {
            float ex = c + s * 16 * u, ey = c + 0 * u;
            float ang = s * 0.5f;
            paint_sdf(img, ex - 20 * u, ey - 20 * u, ex + 20 * u, ey + 20 * u,
                      [=](float x, float y) {
                          float cs = std::cos(ang), sn = std::sin(ang);
                          float dx = x - ex, dy = y - ey;
                          return sd_ellipse(dx * cs + dy * sn, -dx * sn + dy * cs, 0, 0, 15 * u, 8 * u);
                      },
                      ink, 1, BLEND_OVER);
            fill_circle(img, ex - s * 4 * u, ey - 3 * u, 2.5f * u, {1, 1, 1}, 0.9f, BLEND_OVER);
        }
        draw_line(img, c - 6 * u, c + 30 * u, c + 6 * u, c + 30 * u, 1.6f * u, ink, 0.8f, BLEND_OVER);
        fill_circle(img, c - 2 * u, c + 18 * u, 0.9f * u, ink, 0.7f, BLEND_OVER);
        fill_circle(img, c + 2 * u, c + 18 * u, 0.9f * u, ink, 0.7f, BLEND_OVER);
    }
    // Gloss.
    paint_sdf(img, 0, 0, S, S,
              [=](float x, float y) { return sd_ellipse(x, y, c - 16 * u, c - 26 * u, 12 * u, 6 * u); }, {1, 1, 1},
              0.35f, BLEND_ADD, 4 * u);
    image_black_border(img, 1);
}

// ---- balls ------------------------------------------------------------------------

// A shaded ball: white in the middle, light grey at the rim, a soft edge.
static void shaded_ball(Image &img, float cx, float cy, float r, float edge_soft, bool wrap) {
    float S = (float)img.w;
    for (int oy = -1; oy <= 1; oy++)
        for (int ox = -1; ox <= 1; ox++) {
            if (!wrap && (ox || oy)) continue;
            float x0 = cx + ox * S, y0 = cy + oy * S;
            if (x0 + r < 0 || x0 - r > S || y0 + r < 0 || y0 - r > S) continue;
            paint_field(img, [&](float x, float y, float &a) {
                float dx = (x - x0) / r, dy = (y - y0) / r;
                float d = std::sqrt(dx * dx + dy * dy);
                a = clamp01((1 - d) * r / edge_soft);
                float z = std::sqrt(std::max(0.0f, 1 - d * d));
                float shade = 0.72f + 0.28f * z + 0.2f * std::pow(clamp01(1 - std::hypot(dx + 0.35f, dy + 0.35f)), 3.0f);
                return Rgb{shade, shade, shade * 1.02f};
            }, BLEND_MAX);
        }
}

void paint_ball(Image &img, int variant) {
    float S = (float)img.w;
    view_set(img, S, S);
    switch (variant) {
    case 0: // a tiling of balls: large ones in a quincunx, small between them
        shaded_ball(img, S / 2, S / 2, S * 0.23f, 3, true);
        shaded_ball(img, 0, 0, S * 0.23f, 3, true);
        shaded_ball(img, S / 2, 0, S * 0.1f, 2, true);
        shaded_ball(img, 0, S / 2, S * 0.1f, 2, true);
        break;
    case 1: // one glossy ball in the middle with a faint halo: mask, sprite and sphere map
        paint_field(img, [&](float x, float y, float &a) {
            float d = std::hypot(x - S / 2, y - S / 2) / S;
            a = 1;
            float k = 0.45f * std::exp(-(d - 0.3f) * 14) * clamp01((0.5f - d) * 8);
            return Rgb{k * 0.9f, k * 0.95f, k};
        }, BLEND_OVER);
        shaded_ball(img, S / 2, S / 2, S * 0.3f, 2.5f, false);
        break;
    case 2: // a porthole: large, very soft, with faint lens rings
        paint_field(img, [&](float x, float y, float &a) {
            float d = std::hypot(x - S / 2, y - S / 2) / S;
            a = 1;
            float k = 1 - smoothstep(0.3f, 0.47f, d);
            k *= 0.92f + 0.08f * std::cos(d * 90);
            return Rgb{k, k, k};
        }, BLEND_OVER);
        break;
    default: // a halo: glowing ring round a soft core, black outside
        paint_field(img, [&](float x, float y, float &a) {
            float d = std::hypot(x - S / 2, y - S / 2) / S;
            a = 1;
            float ring = std::exp(-std::pow((d - 0.3f) * 28, 2));
            float core = 0.5f * std::exp(-d * d * 40);
            float fade = clamp01((0.5f - d) * 10);
            return rgb_scale(rgb_add(rgb_scale(rgb_hex(0xA0D0FF), ring), rgb_scale(rgb_hex(0xFFF0D0), core)), fade);
        }, BLEND_OVER);
        break;
    }
    if (variant != 0) image_black_border(img, 1);
}

// ---- light, highlight ------------------------------------------------------------------

void paint_light(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    paint_field(img, [&](float x, float y, float &a) {
        float dx = (x - S / 2) / S, dy = (y - S / 2) / S;
        float d = std::sqrt(dx * dx + dy * dy);
        float ang = std::atan2(dy, dx);
        float rays = std::pow(std::fabs(std::cos(ang * 4)), 40.0f) * std::exp(-d * 6) + std::pow(std::fabs(std::cos(ang * 4 + PI / 4)), 60.0f) * std::exp(-d * 9) * 0.6f;
        float core = std::exp(-d * d * 60) + 0.35f * std::exp(-d * 9);
        a = 1;
        float fade = clamp01((0.5f - d) * 6);
        return rgb_scale(rgb_add(rgb_scale(rgb_hex(0xFFE8C0), core), rgb_scale(rgb_hex(0xFFD0A0), rays)), fade);
    }, BLEND_OVER);
}

void paint_highlight(Image &img, int) {
    float S = (float)img.w;
    view_set(img, S, S);
    // As a sphere map: the centre faces the viewer, the rim is grazing.
    paint_field(img, [&](float x, float y, float &a) {
        float dx = x / S - 0.5f, dy = y / S - 0.5f;
        float d = std::sqrt(dx * dx + dy * dy);
        float spot = std::exp(-(std::pow(dx + 0.14f, 2) + std::pow(dy + 0.16f, 2)) * 90);
        float soft = 0.35f * std::exp(-(std::pow(dx + 0.1f, 2) + std::pow(dy + 0.1f, 2)) * 12);
        float rim = 0.25f * std::exp(-std::pow((d - 0.46f) * 30, 2));
        a = 1;
        return rgb_add(rgb_scale({1, 1, 1}, spot + soft), rgb_scale(rgb_hex(0x80B0FF), rim));
    }, BLEND_OVER);
    // Two window reflections.
    for (int i = 0; i < 2; i++) {
        float wx = S * (0.6f + i * 0.1f), wy = S * 0.3f;
        paint_sdf(img, wx - 12, wy - 20, wx + 12, wy + 20,
                  [=](float x, float y) { return sd_box(x, y, wx, wy, S * 0.03f, S * 0.06f, 2); },
                  {1, 1, 1}, 0.6f, BLEND_ADD, 3);
    }
    image_black_border(img, 1);
}

// ---- the record ----------------------------------------------------------------------

void paint_vinyl(Image &img, int variant) {
    float S = (float)img.w, c = S / 2, R = S * 0.485f;
    view_set(img, S, S);
    Sdf disc = [=](float x, float y) { return std::max(sd_circle(x, y, c, c, R), -sd_circle(x, y, c, c, R * 0.022f)); };
    if (variant == 1) {
        paint_sdf(img, 0, 0, S, S, disc, {1, 1, 1}, 1, BLEND_OVER);
        return;
    }
    float label = R * 0.34f;
    paint_field(img, [&](float x, float y, float &a) {
        float dx = x - c, dy = y - c;
        float r = std::sqrt(dx * dx + dy * dy);
        a = clamp01(0.5f - (r - R));
        if (a <= 0) return Rgb{0, 0, 0};
        float ang = std::atan2(dy, dx);
        float rr = r / R;
        // Grooves, with a few quiet gaps between the tracks.
        float groove = 0.5f + 0.5f * std::sin(r * 2.4f);
        float gap = 0;
        for (float g : {0.52f, 0.66f, 0.79f, 0.9f}) gap += std::exp(-std::pow((rr - g) * 160, 2));
        float base = 0.07f + 0.035f * groove - 0.04f * gap;
        // The sheen of a lamp in the grooves: two opposite bright wedges.
        float sheen = std::pow(std::fabs(std::cos(ang - 0.7f)), 40.0f) * (0.4f + 0.6f * groove);
        float sheen2 = std::pow(std::fabs(std::cos(ang + 0.9f)), 80.0f) * 0.5f;
        float edge = std::exp(-std::pow((rr - 0.995f) * 120, 2)) * 0.5f;
        Rgb col = {base, base, base * 1.1f};
        col = rgb_add(col, rgb_scale(rgb_hex(0xA0B8FF), sheen * 0.45f * rr));
        col = rgb_add(col, rgb_scale(rgb_hex(0xFFC890), sheen2 * 0.3f * rr));
        col = rgb_add(col, rgb_scale({1, 1, 1}, edge));
        if (r < label) {
            // The label: orange to red with a ring.
            float t = (dy / label + 1) / 2;
            col = rgb_mix(rgb_hex(0xFFB030), rgb_hex(0xE02040), t);
            col = rgb_scale(col, 1 - 0.25f * std::exp(-std::pow((r / label - 0.92f) * 40, 2)));
        }
        return col;
    }, BLEND_OVER);
    TextStyle big{FONT_SANS_BOLD, label * 0.3f, 1, 0.04f};
    paint_text(img, "TARNFEST", c, c - label * 0.25f, 0.5f, big, rgb_hex(0xFFFFF0), 1, BLEND_OVER);
    TextStyle year{FONT_SANS_BOLD, label * 0.36f, 1, 0.08f};
    paint_text(img, "2005", c, c + label * 0.62f, 0.5f, year, rgb_hex(0x400010), 1, BLEND_OVER);
    TextStyle small{FONT_SANS, label * 0.11f, 1, 0.1f};
    paint_text(img, "SIDE A \xC2\xB7 33 RPM", c, c + label * 0.2f, 0.5f, small, rgb_hex(0x400010), 1, BLEND_OVER);
    fill_circle(img, c, c, R * 0.022f, {0, 0, 0}, 1, BLEND_OVER);
}
