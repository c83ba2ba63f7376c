// Party photographs: procedural snapshots of the party, ten kinds of scene
// (the hall in front of the big screen, the disco lights, the tents on the
// meadow, the laser show, rows of computers, the stage, a desk close-up, the
// beer garden, a group caught by the flash, the sausage grill), each photo
// with its own random composition and camera.
//
// The show displays photos at 4:3 (stretched from the square texture), adds
// them to the frame with clamped edges and spins one as a multiply strobe,
// so every photo is painted in a 4:3 view, vignetted and framed in black.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "painters.h"
#include "typeset.h"

// W comes to 341.33. The scenes place things in these units, not in pixels, so their compositions
// do not depend on the size of the picture. Many positions are plain numbers chosen for this view,
// so changing W or H means going through every scene.
static const float W = 4.0f / 3 * 256, H = 256; // the view every photo is painted in
// Samples per final pixel along a side. paint_photo paints at twice the size and averages 2 x 2
// samples into one pixel, which smooths the edges of figures and beams.
static const int supersample = 2;

// KIND_COUNT must stay last, since it sizes the order table in photo_kind and is the divisor
// there.
enum PhotoKind { HALL, DISCO, MEADOW, LASERS, COMPUTERS, STAGE, DESK, BEER_GARDEN, FLASH_GROUP, GRILL, KIND_COUNT };

// ---- building blocks ------------------------------------------------------------

// One standing person seen from behind: head, neck and shoulders, arms up
// for some. Painted black with an optional rim of light along the top.
static void person(Image &img, float x, float base, float s, bool arms_up, float lean, Rgb fill,
                   Rgb rim, float rim_a) {
    // s is the standing height: the head's centre lies s - hr above base, so its top is exactly s
    // above it. With s = 100 the radius is 11.5, the centre is 88.5 up and the crown 100 up.
    float hr = 0.115f * s;
    float head_y = base - s + hr;
    float hx = x + lean * s * 0.1f;
    // The signed distances are negative inside a part, so taking the minimum joins head, torso,
    // neck and arms into one silhouette. Painting them as one shape avoids seams where soft edges
    // would otherwise overlap.
    auto shape = [=](float px, float py) {
        float d = sd_ellipse(px, py, hx, head_y, hr * 0.9f, hr);
        d = std::min(d, sd_box(px, py, x, base - s * 0.32f, s * 0.25f, s * 0.42f, s * 0.14f));
        d = std::min(d, sd_segment(px, py, hx, head_y, x, base - s * 0.6f, s * 0.06f));
        if (arms_up) {
            // Both arms raised in a V, elbows out, a hand at each end.
            float side = lean >= 0 ? 1 : -1;
            // The hands shift together by 0.08 s towards the side of the lean. With lean >= 0 they
            // sit 0.34 s left and 0.54 s right of x; with a negative lean, 0.50 s left and 0.38 s
            // right.
            float lx = x - s * (0.42f - 0.08f * side), rx = x + s * (0.46f + 0.08f * side);
            float hy = base - s * 1.22f;
            d = std::min(d, sd_segment(px, py, x + s * 0.2f, base - s * 0.66f, x + s * 0.36f, base - s * 0.95f, s * 0.045f));
            d = std::min(d, sd_segment(px, py, x + s * 0.36f, base - s * 0.95f, rx, hy, s * 0.038f));
            d = std::min(d, sd_segment(px, py, x - s * 0.2f, base - s * 0.66f, x - s * 0.34f, base - s * 0.93f, s * 0.045f));
            d = std::min(d, sd_segment(px, py, x - s * 0.34f, base - s * 0.93f, lx, hy + s * 0.04f, s * 0.038f));
            d = std::min(d, sd_circle(px, py, rx, hy - s * 0.03f, s * 0.05f));
            d = std::min(d, sd_circle(px, py, lx, hy + s * 0.01f, s * 0.05f));
        }
        return d;
    };
    // The highest point is the top of the right hand, at 1.22 + 0.03 + 0.05 = 1.30 s above base,
    // so 1.35 s leaves a little room. Arms made longer need this bound raised as well.
    float top = base - s * 1.35f;
    // The rim is the same silhouette moved up by 1.2 units and painted first; the body then covers
    // it except for a thin line along the upper edges. Callers pass rim_a = 0 to leave it out.
    if (rim_a > 0)
        paint_sdf(img, x - s, top - 2, x + s, base + 2,
                  [=](float px, float py) { return shape(px, py + 1.2f); }, rim, rim_a, BLEND_OVER);
    paint_sdf(img, x - s, top, x + s, base + 2, shape, fill, 1, BLEND_OVER);
}

// Rows of people from the back (small, lit by the haze) to the front
// (large, black). `light` tints the rims.
static void crowd(Image &img, Rng &r, float horizon, float front, int rows, Rgb light, float arms) {
    // Rows run from far to near, so that nearer people cover those behind. t goes from 0 to 1;
    // three rows give 0, 0.5 and 1, and a single row takes t = 1, which also avoids dividing by
    // zero.
    for (int row = 0; row < rows; row++) {
        float t = rows == 1 ? 1 : row / (float)(rows - 1);
        // The front row stands at front + 40. With front = H its feet are 40 units below the view,
        // and heads and shoulders fill the lower edge. The farthest row stands a quarter of the
        // way from horizon to front.
        float base = horizon + (front - horizon) * (0.25f + 0.75f * t) + 40 * t;
        // The height grows with the square of t: about 34, 54 and 114 units for three rows, before
        // the random part.
        float s = 34 + 80 * t * t + rng_range(r, -4, 4);
        Rgb fill = rgb_scale(light, 0.08f * (1 - t));
        // People stand closer than their own width, so the row looks packed. Even the tallest row,
        // about 118 units, gives n = 8, so the division by n - 1 below is sound.
        int n = (int)(W / (s * 0.42f)) + 2;
        for (int i = 0; i < n; i++) {
            // The test on row comes first, so the front row draws no random number here and has no
            // gaps.
            if (row < rows - 1 && rng_float(r) < 0.25f) continue; // gaps in the far rows
            float x = (i + rng_range(r, -0.45f, 0.45f)) * W / (n - 1);
            float ss = s * rng_range(r, 0.8f, 1.18f);
            person(img, x, base + rng_range(r, -4, 6) * (1 + t), ss, rng_float(r) < arms,
                   rng_range(r, -1, 1), fill, light, 0.55f + 0.35f * (1 - t));
        }
    }
}

// A soft-edged cone of light from (x0, y0) spreading to width w1 at (x1, y1).
static void beam(Image &img, float x0, float y0, float x1, float y1, float w0, float w1, Rgb c, float a) {
    float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    // (nx, ny) is the unit normal of the beam's axis, and w0 and w1 are laid off on both sides of
    // it: w1 = 30 makes the far end 60 units across. The two ends must differ, because len is a
    // divisor.
    float nx = -dy / len, ny = dx / len;
    // The corners go round the outline, down one side and back up the other. Another order would
    // make the polygon cross itself.
    std::vector<float> q = {x0 + nx * w0, y0 + ny * w0, x1 + nx * w1, y1 + ny * w1,
                            x1 - nx * w1, y1 - ny * w1, x0 - nx * w0, y0 - ny * w0};
    float bx0 = std::min({q[0], q[2], q[4], q[6]}), bx1 = std::max({q[0], q[2], q[4], q[6]});
    float by0 = std::min({q[1], q[3], q[5], q[7]}), by1 = std::max({q[1], q[3], q[5], q[7]});
    paint_sdf(img, bx0, by0, bx1, by1,
              [=](float px, float py) {
                  float d = sd_polygon(px, py, q.data(), 4);
                  // Fades along its length.
                  float along = ((px - x0) * dx + (py - y0) * dy) / (len * len);
                  // along is the projection on the axis, 0 at the source and 1 at the far end.
                  // Adding up to 6 units to the distance moves points towards the outside, so the
                  // light weakens with length instead of stopping at full strength.
                  return d + along * 6;
              },
              c, a, BLEND_ADD, 3 + w1 * 0.5f);
}

// Content of a projection screen: one of a few demo effects.
static Rgb screen_content(int kind, float u, float v, float seed) {
    // kind may be larger than 3: scene_hall passes the photo number plus 0 to 3, and the remainder
    // picks the effect. u and v run from 0 to 1 across the picture, and seed shifts the pattern so
    // that two screens of one kind differ.
    switch (kind % 4) {
    case 0: { // plasma
        float p = std::sin(u * 17 + seed) + std::sin(v * 13 - seed * 2) + std::sin((u + v) * 11 + seed * 3) +
                  std::sin(std::hypot(u - 0.3f, v - 0.6f) * 24);
        // A cosine palette from deep violet through red to gold.
        float t = 0.5f + 0.125f * p;
        // p is a sum of four sines, so it lies within -4..4 and t within 0..1, one full turn of
        // the palette. The three channels are the same wave at different phases; p = 0 gives t =
        // 0.5 and roughly (0, 0.35, 0.90).
        return {0.5f + 0.5f * std::cos(2 * PI * (t + 0.0f)), 0.35f + 0.35f * std::cos(2 * PI * (t + 0.25f)),
                0.5f + 0.5f * std::cos(2 * PI * (t + 0.6f))};
    }
    case 1: { // tunnel rings
        float dx = u - 0.5f, dy = v - 0.5f;
        // The added 0.01 keeps 1 / r finite at the centre. As 1 / r grows quickly there, the rings
        // crowd together and look like depth; the factor min(1, r * 4) below darkens the inner
        // quarter, where they would be too fine to show.
        float r = std::sqrt(dx * dx + dy * dy) + 0.01f;
        float ring = 0.5f + 0.5f * std::sin(1.0f / r * 3 + seed * 5);
        float spoke = 0.5f + 0.5f * std::sin(std::atan2(dy, dx) * 8 + seed);
        return rgb_scale(rgb_hsv(0.55f + seed * 0.05f, 0.7f, 1), (ring * 0.7f + spoke * 0.3f) * std::min(1.0f, r * 4));
    }
    case 2: { // checker floor to a horizon
        if (v < 0.45f) return rgb_mix(rgb_hex(0x100830), rgb_hex(0xFF6A3A), v / 0.45f);
        // Perspective depth: the divisor is at least 0.03, since rows with v < 0.45 have returned
        // already. z falls from about 6.7 at the horizon to 0.34 at the bottom edge, so the tiles
        // grow towards the viewer.
        float z = 0.2f / (v - 0.42f);
        float x = (u - 0.5f) * z * 4;
        // floor keeps the tiles equally wide on both sides of zero, where a plain cast would merge
        // two of them. The parity of the two tile numbers picks the colour.
        int c = ((int)std::floor(x + 10) + (int)std::floor(z * 4 + seed)) & 1;
        return rgb_scale(c ? rgb_hex(0x40E0FF) : rgb_hex(0x201040), std::min(1.0f, 0.3f + (v - 0.45f) * 2));
    }
    default: { // starfield with a logo bar
        float band = std::exp(-std::pow((v - 0.5f) * 8, 2));
        // The 30th power leaves small bright dots round the peaks: 0.9 falls to about 0.04.
        // Without the max, the even power would turn the negative peaks into stars too.
        float star = std::pow(std::max(0.0f, std::sin(u * 113 + seed) * std::sin(v * 97 - seed)), 30.0f);
        return rgb_add(rgb_scale(rgb_hex(0xFFB040), band), rgb_scale({1, 1, 1}, star * 2));
    }
    }
}

static void projection_screen(Image &img, float x0, float y0, float x1, float y1, int content, float seed,
                              float level) {
    // The field covers the whole view, so points outside the rectangle get alpha 0 to leave the
    // picture as it is. Inside, the position is scaled to 0..1 for screen_content.
    paint_field(img, [&](float x, float y, float &a) {
        if (x < x0 || x > x1 || y < y0 || y > y1) {
            a = 0;
            return Rgb{0, 0, 0};
        }
        a = 1;
        return rgb_scale(screen_content(content, (x - x0) / (x1 - x0), (y - y0) / (y1 - y0), seed), level);
    }, BLEND_OVER);
}

// A CRT monitor seen from the front (or its back, when the glow is 0).
static void monitor(Image &img, float x, float y, float s, Rgb glow, float level, Rng &r) {
    // The case is 1.2 s wide and the other parts scale with it. At level 0 the screen is black and
    // the text lines and halo add nothing, which leaves the plain dark shape used for a monitor
    // turned away.
    fill_box(img, x - s * 0.6f, y - s * 0.5f, x + s * 0.6f, y + s * 0.45f, rgb_hex(0x383430), 1, BLEND_OVER);
    fill_box(img, x - s * 0.5f, y - s * 0.42f, x + s * 0.5f, y + s * 0.32f, rgb_scale(glow, level), 1, BLEND_OVER);
    // Lines of text or a picture on it.
    int lines = 4 + rng_int(r, 4);
    for (int i = 0; i < lines; i++) {
        float ly = y - s * 0.34f + i * s * 0.6f / lines;
        float lw = rng_range(r, 0.2f, 0.9f) * s * 0.9f;
        draw_line(img, x - s * 0.44f, ly, x - s * 0.44f + lw, ly, s * 0.05f, rgb_scale({1, 1, 1}, level * 0.8f),
                  0.5f, BLEND_ADD);
    }
    glow_spot(img, x, y, s * 1.4f, glow, 0.35f * level, BLEND_ADD);
    fill_box(img, x - s * 0.2f, y + s * 0.45f, x + s * 0.2f, y + s * 0.55f, rgb_hex(0x282420), 1, BLEND_OVER);
}

static void bokeh(Image &img, Rng &r, int n, float y0, float y1, const Rgb *colours, int ncol, float size) {
    // The discs are added to the picture, so overlapping ones brighten each other like lights out
    // of focus. ncol must not exceed the length of colours.
    for (int i = 0; i < n; i++) {
        float x = rng_range(r, 0, W), y = rng_range(r, y0, y1), rad = size * rng_range(r, 0.5f, 1.5f);
        Rgb c = colours[rng_int(r, ncol)];
        paint_sdf(img, x - rad, y - rad, x + rad, y + rad,
                  [=](float px, float py) { return sd_circle(px, py, x, y, rad); }, c,
                  rng_range(r, 0.15f, 0.45f), BLEND_ADD, rad * 0.3f);
    }
}

static void smoke(Image &img, Rng &r, float y0, float y1, Rgb c, float a) {
    // Drawn once, outside the lambda, so that all points of the cloud use the same noise.
    uint32_t seed = rng_u32(r);
    paint_field(img, [&](float x, float y, float &k) {
        float n = fbm2(x / 60, y / 40, 4, seed);
        // The second vertical smoothstep has its edges swapped and so falls as y grows. Together
        // they make the smoke thickest midway and nothing at y0 and y1: for 60 and 200 the peak is
        // at 130, and 95 gets half.
        k = a * smoothstep(0.35f, 0.8f, n) * smoothstep(y0, (y0 + y1) / 2, y) * smoothstep(y1, (y0 + y1) / 2, y);
        return c;
    }, BLEND_ADD);
}

// ---- the eight kinds of scene ----------------------------------------------------

static void scene_hall(Image &img, Rng &r, int variant) {
    Rgb wall[3] = {rgb_hex(0x05060C), rgb_hex(0x10142A), rgb_hex(0x060608)};
    float at[3] = {0, 0.45f, 1};
    fill_vertical_gradient(img, wall, at, 3);
    // These ranges keep the screen in view: the widest, 230, at the leftmost centre, 120.67,
    // starts at 5.67, and its frame 3 units before that.
    float sw = rng_range(r, 150, 230), sx = W / 2 + rng_range(r, -50, 50), sy = rng_range(r, 30, 60);
    float sh = sw * 0.62f;
    int content = variant + rng_int(r, 4);
    float seed = rng_range(r, 0, 6);
    // The picture on the screen lights the hall around it.
    Rgb mean = screen_content(content, 0.5f, 0.4f, seed);
    // mean is one sample of the effect at (0.5, 0.4), not an average. It colours the wall glow,
    // the smoke and the rims of the crowd, so the room seems lit by whatever the screen shows.
    glow_spot(img, sx, sy + sh / 2, sw * 1.3f, mean, 0.45f, BLEND_ADD);
    fill_box(img, sx - sw / 2 - 3, sy - 3, sx + sw / 2 + 3, sy + sh + 3, rgb_hex(0x101010), 1, BLEND_OVER);
    projection_screen(img, sx - sw / 2, sy, sx + sw / 2, sy + sh, content, seed, 1.0f);
    if (rng_float(r) < 0.6f) {
        TextStyle st{FONT_SANS_BOLD, sh * 0.16f, 1, 0.05f};
        static const char *const captions[4] = {"TARNFEST", "DEMO COMPO", "MUSIC COMPO", "PRIZEGIVING"};
        const char *caption = captions[rng_int(r, 4)];
        st.size = text_fit(caption, st, sw * 0.85f, st.size);
        paint_text(img, caption, sx, sy + sh * 0.9f, 0.5f, st,
                   {1, 1, 1}, 0.85f, BLEND_OVER);
    }
    // Side spots.
    for (int i = 0; i < 4; i++) {
        // Two spots on each side: x = 20 and 60 from the left, then W - 20 and W - 60.
        float x = (i < 2 ? 20 + i * 40 : W - 20 - (i - 2) * 40);
        Rgb c = rgb_hsv(rng_range(r, 0.5f, 0.95f), 0.7f, 1);
        beam(img, x, 0, x + rng_range(r, -60, 60), H * 0.8f, 2, 30, c, 0.22f);
        fill_circle(img, x, 4, 4, {1, 1, 1}, 1, BLEND_ADD);
    }
    smoke(img, r, 60, 200, rgb_scale(mean, 0.6f), 0.25f);
    // Painted last, so that the people stand dark against the screen, the beams and the smoke.
    crowd(img, r, sy + sh + 10, H, 3, rgb_mix(mean, {1, 1, 1}, 0.3f), 0.25f);
}

static void scene_disco(Image &img, Rng &r, int) {
    Rgb wall[2] = {rgb_hex(0x0A0410), rgb_hex(0x040206)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, wall, at, 2);
    Rgb palette[5] = {rgb_hex(0xFF3AA0), rgb_hex(0x3AA0FF), rgb_hex(0xFFD040), rgb_hex(0x50FF90), rgb_hex(0xB060FF)};
    float bx = W / 2 + rng_range(r, -80, 80), by = rng_range(r, 30, 60), br = rng_range(r, 16, 26);
    // Light spots thrown across walls and ceiling by the mirror ball.
    for (int i = 0; i < 140; i++) {
        float a = rng_range(r, 0, 2 * PI), d = rng_range(r, 30, 260);
        // The spread is wider than high, 1.3 against 0.7. Spots that land on the ball do not
        // matter, because the ball is painted over them later.
        float x = bx + std::cos(a) * d * 1.3f, y = by + std::sin(a) * d * 0.7f;
        float s = rng_range(r, 1.2f, 3.2f);
        // The margin of 6 units holds the largest spot, whose half-width is 3.2 * 1.4 = 4.48.
        paint_sdf(img, x - 6, y - 6, x + 6, y + 6,
                  [=](float px, float py) { return sd_ellipse(px, py, x, y, s * 1.4f, s); },
                  palette[rng_int(r, 5)], rng_range(r, 0.4f, 0.9f), BLEND_ADD, 0.6f);
    }
    for (int i = 0; i < 8; i++) {
        // y grows downwards, so angles between 0 and PI point down into the hall. The 0.3 at both
        // ends keeps the beams from running level.
        float a = rng_range(r, 0.3f, PI - 0.3f);
        beam(img, bx, by, bx + std::cos(a) * 300, by + std::sin(a) * 300, 1, 12, palette[rng_int(r, 5)], 0.2f);
    }
    // The mirror ball: facets in a grid, some catching the light.
    draw_line(img, bx, 0, bx, by - br, 1, rgb_hex(0x404040), 1, BLEND_OVER);
    paint_field(img, [&](float x, float y, float &a) {
        float dx = (x - bx) / br, dy = (y - by) / br;
        float d2 = dx * dx + dy * dy;
        if (d2 > 1) {
            a = 0;
            return Rgb{0, 0, 0};
        }
        a = 1;
        // The flat disc is read as the front of a sphere: lat comes from the height, and lon from
        // the sideways offset divided by the half-width of the ball at that height. The max keeps
        // that divisor from reaching zero at the top and bottom.
        float lon = std::asin(dx / std::sqrt(std::max(0.01f, 1 - dy * dy))), lat = std::asin(dy);
        // Six facets to the radian. Both angles stay within half of PI either way, so adding 10
        // keeps the cell numbers between 0 and 19.
        int fx = (int)std::floor(lon * 6 + 10), fy = (int)std::floor(lat * 6 + 10);
        float h = hash2(fx, fy, 77);
        // Facets whose hash is above 0.8 flash at 1.5; the others lie between 0.25 and 0.57. The
        // last factor dims the ball to half towards its rim, which makes it look round.
        float lit = h > 0.8f ? 1.5f : 0.25f + 0.4f * h;
        return rgb_scale({0.8f, 0.85f, 0.9f}, lit * (1 - d2 * 0.5f));
    }, BLEND_OVER);
    glow_spot(img, bx - br * 0.3f, by - br * 0.3f, br * 2, {1, 1, 1}, 0.35f, BLEND_ADD);
    bokeh(img, r, 30, 60, 200, palette, 5, 7);
    smoke(img, r, 100, 256, rgb_hex(0x402050), 0.4f);
    crowd(img, r, 150, H, 2, rgb_hex(0xC080FF), 0.45f);
}

static void scene_meadow(Image &img, Rng &r, int variant) {
    // photo_kind makes the numbers ending in 4 meadows, so the tens digit alternates them: 4 is
    // dusk, 14 day, 24 dusk and 34 day.
    bool day = (variant / 10) % 2 == 1;
    Rgb sky_day[3] = {rgb_hex(0x3A78D0), rgb_hex(0x8CC0F0), rgb_hex(0xE8F0F0)};
    Rgb sky_dusk[3] = {rgb_hex(0x0A0C30), rgb_hex(0x4A2A6A), rgb_hex(0xF08A40)};
    float at[3] = {0, 0.3f, 0.52f};
    fill_vertical_gradient(img, day ? sky_day : sky_dusk, at, 3);
    float horizon = rng_range(r, 120, 150);
    // One seed serves clouds, trees and grass. The offsets 5 and 9 used below give the trees and
    // the grass patterns of their own without further draws.
    uint32_t seed = rng_u32(r);
    if (day) {
        // Fair-weather clouds.
        paint_field(img, [&](float x, float y, float &a) {
            float n = fbm2(x / 70, y / 25, 5, seed);
            // The swapped edges make the clouds full above y = 20 and fade them out towards the
            // horizon.
            a = smoothstep(0.5f, 0.75f, n) * smoothstep(horizon, 20, y) * 0.9f;
            return rgb_mix({1, 1, 1}, rgb_hex(0xB0B8C8), clamp01((y - 20) / horizon));
        }, BLEND_OVER);
    } else {
        for (int i = 0; i < 60; i++) {
            float x = rng_range(r, 0, W), y = rng_range(r, 0, horizon * 0.6f);
            fill_circle(img, x, y, rng_range(r, 0.4f, 0.9f), {1, 1, 0.9f}, rng_range(r, 0.3f, 1), BLEND_ADD);
        }
    }
    // Tree line on the horizon.
    Rgb trees = day ? rgb_hex(0x2A4A28) : rgb_hex(0x0A0C14);
    paint_field(img, [&](float x, float y, float &a) {
        // With its second coordinate fixed at 1, the noise is a curve along x and gives one ragged
        // skyline, 8 to 34 units above the horizon. The trees are filled down to the bottom of the
        // view; the meadow painted later covers the part below the horizon.
        float top = horizon - 8 - fbm2(x / 18, 1, 4, seed + 5) * 26;
        a = smoothstep(top - 0.8f, top + 0.8f, y);
        return trees;
    }, BLEND_OVER);
    // The party hall: a big round tent with lit openings.
    float hx = rng_range(r, W * 0.55f, W * 0.8f), hw = rng_range(r, 60, 90), hh = hw * 0.55f;
    Rgb hall = day ? rgb_hex(0xE8E4D8) : rgb_hex(0x2A2230);
    // The maximum of two distances keeps what lies in both shapes: the ellipse, cut off flat 4
    // units below the horizon. That leaves a dome standing on the ground.
    paint_sdf(img, hx - hw, horizon - hh - 10, hx + hw, horizon + 10,
              [=](float x, float y) { return std::max(sd_ellipse(x, y, hx, horizon + 4, hw, hh), y - horizon - 4); },
              hall, 1, BLEND_OVER);
    fill_box(img, hx - hw * 0.25f, horizon - hh * 0.35f, hx + hw * 0.25f, horizon + 4,
             day ? rgb_hex(0x403830) : rgb_hex(0xFFB050), 1, BLEND_OVER);
    if (!day) glow_spot(img, hx, horizon - hh * 0.5f, hw * 1.6f, rgb_hex(0xFF8040), 0.4f, BLEND_ADD);
    draw_line(img, hx, horizon - hh - 4, hx, horizon - hh - 22, 1.5f, rgb_hex(0x808080), 1, BLEND_OVER);
    std::vector<float> flag = {hx, horizon - hh - 22, hx + 12, horizon - hh - 18, hx, horizon - hh - 14};
    fill_polygon(img, flag, rgb_hex(0xFF5030), 1, BLEND_OVER);
    // The meadow.
    paint_field(img, [&](float x, float y, float &a) {
        a = smoothstep(horizon - 1, horizon + 1, y);
        float n = fbm2(x / 8, y / 3, 3, seed + 9);
        Rgb g = day ? rgb_mix(rgb_hex(0x4A8A30), rgb_hex(0x2A5A20), (y - horizon) / (H - horizon))
                    : rgb_mix(rgb_hex(0x101C14), rgb_hex(0x050806), (y - horizon) / (H - horizon));
        return rgb_scale(g, 0.8f + 0.4f * n);
    }, BLEND_OVER);
    // Tents, smaller towards the horizon.
    Rgb tent_colours[6] = {rgb_hex(0xE04030), rgb_hex(0x3070E0), rgb_hex(0xF0C030),
                           rgb_hex(0x40B050), rgb_hex(0xE07020), rgb_hex(0x9050D0)};
    int tents = 9 + rng_int(r, 6);
    std::vector<float> ys;
    for (int i = 0; i < tents; i++) ys.push_back(rng_range(r, 0.05f, 1));
    // Ascending t means far to near, so nearer tents are painted over farther ones.
    std::sort(ys.begin(), ys.end());
    for (float t : ys) {
        // Squaring t crowds the tents near the horizon and ties size to distance. With the horizon
        // at 140, t = 0.5 puts a tent at y = 170.5 with s = 27.5, and t = 1 at 250 with s = 80.
        float base = horizon + 4 + t * t * (H - horizon - 10);
        float s = 10 + 70 * t * t;
        float x = rng_range(r, -20, W + 20);
        // A far tent whose middle falls in front of the party hall moves right by 1.5 times the
        // hall's half-width, for example from hx to hx + 90 when hw is 60. Near tents may stand in
        // front of it.
        if (std::fabs(x - hx) < hw && t < 0.3f) x += hw * 1.5f;
        Rgb c = tent_colours[rng_int(r, 6)];
        if (!day) c = rgb_scale(c, 0.25f);
        std::vector<float> tri = {x - s, base, x + s * 0.1f, base - s * 0.75f, x + s, base};
        fill_polygon(img, tri, c, 1, BLEND_OVER);
        // The tent's side wall shares the ridge and right foot with the front triangle; at 0.6 of
        // the brightness it gives the tent depth.
        std::vector<float> side = {x + s * 0.1f, base - s * 0.75f, x + s, base, x + s * 1.25f, base - s * 0.05f,
                                   x + s * 0.45f, base - s * 0.78f};
        fill_polygon(img, side, rgb_scale(c, 0.6f), 1, BLEND_OVER);
        std::vector<float> door = {x - s * 0.2f, base, x + s * 0.08f, base - s * 0.5f, x + s * 0.36f, base};
        bool lit = !day && rng_float(r) < 0.6f;
        fill_polygon(img, door, lit ? rgb_hex(0xFFC060) : rgb_scale(c, 0.35f), 1, BLEND_OVER);
        if (lit) glow_spot(img, x, base - s * 0.3f, s * 1.5f, rgb_hex(0xFF9040), 0.3f, BLEND_ADD);
    }
    // A few people strolling.
    for (int i = 0; i < 5; i++) {
        // Same law of distance as for the tents, so that people and tents at the same depth match
        // in scale.
        float t = rng_range(r, 0.2f, 0.9f);
        float base = horizon + 6 + t * t * (H - horizon - 10);
        person(img, rng_range(r, 0, W), base, 8 + 60 * t * t, false, 0,
               day ? rgb_hex(0x303040) : rgb_hex(0x050505), {1, 1, 1}, 0);
    }
}

static void scene_lasers(Image &img, Rng &r, int) {
    Rgb wall[2] = {rgb_hex(0x020404), rgb_hex(0x050808)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, wall, at, 2);
    Rgb laser_colours[4] = {rgb_hex(0x30FF50), rgb_hex(0x30E0FF), rgb_hex(0xFF3040), rgb_hex(0xA040FF)};
    int sources = 1 + rng_int(r, 2);
    // The beams get a black picture of their own, because the halo is a blurred copy of them
    // alone; blurring img would soften the walls and smoke too.
    Image beams = image_new(img.w, img.h, {0, 0, 0});
    for (int s = 0; s < sources; s++) {
        float sx = sources == 1 ? W / 2 + rng_range(r, -60, 60) : (s == 0 ? W * 0.25f : W * 0.75f);
        float sy = rng_range(r, 20, 70);
        Rgb c = laser_colours[rng_int(r, 4)];
        int n = 10 + rng_int(r, 14);
        float a0 = rng_range(r, 0.1f, 0.6f), a1 = PI - rng_range(r, 0.1f, 0.6f);
        for (int i = 0; i < n; i++) {
            // n is at least 10, so n - 1 is not zero. The beams are spread evenly from a0 to a1,
            // both between 0 and PI and so pointing down, with a small jitter that keeps the fan
            // from looking ruled.
            float a = a0 + (a1 - a0) * i / (n - 1) + rng_range(r, -0.02f, 0.02f);
            draw_line(beams, sx, sy, sx + std::cos(a) * 420, sy + std::sin(a) * 420, 1.1f, c, 0.9f, BLEND_ADD);
        }
        glow_spot(beams, sx, sy, 30, c, 0.9f, BLEND_ADD);
        fill_circle(beams, sx, sy, 3, {1, 1, 1}, 1, BLEND_ADD);
        smoke(img, r, sy, 256, rgb_scale(c, 0.4f), 0.5f);
    }
    // Copied after the last source is drawn, since the blur works in place. The wide halo goes on
    // at 1.2 and the sharp beams on top at full strength, which gives thin bright lines in glowing
    // air.
    Image halo = beams;
    image_blur(halo, 4, false);
    image_composite(img, halo, 1.2f, BLEND_ADD);
    image_composite(img, beams, 1, BLEND_ADD);
    crowd(img, r, 150, H, 2, rgb_hex(0x80FFA0), 0.6f);
}

static void scene_computers(Image &img, Rng &r, int) {
    // Rows of tables running to a vanishing point, monitors facing away
    // from and towards the camera, fluorescent tubes on the ceiling.
    float vx = W / 2 + rng_range(r, -70, 70), vy = rng_range(r, 80, 110);
    Rgb room[3] = {rgb_hex(0x14161C), rgb_hex(0x202430), rgb_hex(0x0C0C10)};
    float at[3] = {0, 0.4f, 1};
    fill_vertical_gradient(img, room, at, 3);
    for (int i = 0; i < 7; i++) {
        // z is the depth: offsets from the vanishing point and sizes are divided by it. The
        // nearest pair of tubes, z = 1, lies 90 units to the sides and 70 above; the farthest, z =
        // 5.2, about 17 and 13.
        float z = 1 + i * 0.7f;
        for (int side = -1; side <= 1; side += 2) {
            float x = vx + side * 90 / z, y = vy - 70 / z;
            float l = 14 / z;
            draw_line(img, x - l, y, x + l * 0.3f, y, 3 / z + 0.6f, rgb_hex(0xE8F0FF), 0.9f, BLEND_OVER);
            glow_spot(img, x, y, 40 / z + 6, rgb_hex(0xC0D8FF), 0.15f, BLEND_ADD);
        }
    }
    Rgb screen_colours[5] = {rgb_hex(0x4080FF), rgb_hex(0xE0E8FF), rgb_hex(0x40FF80), rgb_hex(0xFF60C0), rgb_hex(0x60C0FF)};
    // The floor, lighter towards the far end of the hall.
    paint_field(img, [&](float, float y, float &a) {
        a = smoothstep(vy - 2, vy + 2, y);
        return rgb_mix(rgb_hex(0x262830), rgb_hex(0x0C0C10), clamp01((y - vy) / (H - vy)));
    }, BLEND_OVER);
    // Tables, far to near.
    for (int i = 9; i >= 0; i--) {
        float z = 0.8f + i * 0.55f;
        for (int row = -1; row <= 1; row += 2) {
            float off = row * 60;
            // The two rows of tables leave an aisle in the middle: the inner edges are at 5 * 1.6
            // = 8 units on either side of vx at z = 1, and close in on it with depth.
            float x0 = vx + (off - 55) / z * 1.6f, x1 = vx + (off + 55) / z * 1.6f;
            float y = vy + 110 / z;
            std::vector<float> top = {x0, y, x1, y, x1 + 6 / z, y + 12 / z, x0 - 6 / z, y + 12 / z};
            // The table's front cloth down to the floor, then its top.
            fill_box(img, x0 - 6 / z, y + 12 / z, x1 + 6 / z, y + 48 / z, rgb_hex(0x1A1C24), 1, BLEND_OVER);
            draw_line(img, x0 - 6 / z, y + 12.5f / z, x1 + 6 / z, y + 12.5f / z, 1.2f / z + 0.3f, rgb_hex(0x8A8078), 0.8f, BLEND_OVER);
            fill_polygon(img, top, rgb_hex(0x5A5048), 1, BLEND_OVER);
            for (int m = 0; m < 3; m++) {
                // Three places on a table, at one sixth, one half and five sixths of its width.
                float mx = x0 + (m + 0.5f) * (x1 - x0) / 3;
                float s = 26 / z;
                bool facing = rng_float(r) < 0.5f;
                monitor(img, mx, y - s * 0.5f, s, screen_colours[rng_int(r, 5)], facing ? 1.0f : 0.0f, r);
                // A person is drawn at a dark monitor in four cases out of five and at a lit one
                // not at all, so the glowing screens stay uncovered by their own users.
                if (!facing && rng_float(r) < 0.8f)
                    person(img, mx + rng_range(r, -4, 4) / z, y + 30 / z, 60 / z, false, 0, rgb_hex(0x08080A),
                           rgb_hex(0x90B0FF), 0.5f);
            }
        }
    }
    bokeh(img, r, 10, 60, 160, screen_colours, 5, 4);
}

static void scene_stage(Image &img, Rng &r, int) {
    Rgb back[2] = {rgb_hex(0x100418), rgb_hex(0x04020A)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, back, at, 2);
    // Two random hues light the whole scene: the lamps alternate between them, the banner, the
    // DJ's rim and the smoke take wash, and the crowd gets the mean of both.
    Rgb wash = rgb_hsv(rng_range(r, 0, 1), 0.8f, 1), wash2 = rgb_hsv(rng_range(r, 0, 1), 0.7f, 1);
    float stage_y = rng_range(r, 150, 175);
    // Backdrop banner.
    fill_box(img, 40, 30, W - 40, 100, rgb_scale(wash, 0.25f), 1, BLEND_OVER);
    TextStyle st{FONT_SANS_BOLD, 44, 1, 0.08f};
    static const char *const banners[4] = {"TARNFEST", "LIVE ACTS", "RAVE ON", "TARNFEST 2005"};
    const char *banner = banners[rng_int(r, 4)];
    st.size = text_fit(banner, st, W - 110, 44);
    paint_text(img, banner, W / 2, 82, 0.5f, st, rgb_mix(wash, {1, 1, 1}, 0.6f), 0.9f, BLEND_OVER);
    // Truss with lamps.
    draw_line(img, 0, 14, W, 14, 5, rgb_hex(0x303038), 1, BLEND_OVER);
    for (int i = 0; i < 8; i++) {
        // Eight lamps with 22 units left at both ends; dividing by 7 puts the last one at W - 22.
        float x = 22 + i * (W - 44) / 7;
        Rgb c = i % 2 ? wash : wash2;
        beam(img, x, 16, x + rng_range(r, -70, 70), stage_y + 40, 2, 26, c, 0.3f);
        fill_circle(img, x, 18, 3.5f, {1, 1, 1}, 1, BLEND_ADD);
    }
    // Stage and DJ desk with the DJ.
    fill_box(img, 0, stage_y, W, stage_y + 12, rgb_hex(0x1A1418), 1, BLEND_OVER);
    float dx = W / 2 + rng_range(r, -40, 40);
    // Painted before the desk, which hides everything below stage_y - 30 and leaves the upper body
    // showing behind it.
    person(img, dx, stage_y - 14, 70, rng_float(r) < 0.5f, rng_range(r, -1, 1), rgb_hex(0x0A0808), wash, 0.8f);
    fill_box(img, dx - 55, stage_y - 30, dx + 55, stage_y, rgb_hex(0x141014), 1, BLEND_OVER);
    for (int k = -1; k <= 1; k += 2) {
        fill_circle(img, dx + k * 30, stage_y - 32, 9, rgb_hex(0x303030), 1, BLEND_OVER);
        fill_circle(img, dx + k * 30, stage_y - 32, 2, rgb_hex(0xFFFFFF), 1, BLEND_OVER);
    }
    fill_box(img, dx - 10, stage_y - 40, dx + 10, stage_y - 30, rgb_hex(0x80C0FF), 1, BLEND_OVER);
    smoke(img, r, 100, 256, rgb_scale(wash, 0.5f), 0.45f);
    crowd(img, r, stage_y + 10, H, 2, rgb_mix(wash, wash2, 0.5f), 0.55f);
}

static void scene_desk(Image &img, Rng &r, int variant) {
    Rgb room[2] = {rgb_hex(0x0A0A10), rgb_hex(0x141014)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, room, at, 2);
    Rgb bk[4] = {rgb_hex(0xFF9040), rgb_hex(0x4080FF), rgb_hex(0xFF4080), rgb_hex(0x80FF80)};
    bokeh(img, r, 25, 0, 140, bk, 4, 10);
    // Desk surface in perspective.
    std::vector<float> desk = {-10, 170, W + 10, 160, W + 10, H + 10, -10, H + 10};
    fill_polygon(img, desk, rgb_hex(0x3A3028), 1, BLEND_OVER);
    // The monitor, large and slightly to one side.
    float mx = W / 2 + rng_range(r, -60, 60), my = 100, ms = rng_range(r, 120, 150);
    fill_box(img, mx - ms * 0.62f, my - ms * 0.5f, mx + ms * 0.62f, my + ms * 0.48f, rgb_hex(0xB8B0A0), 1, BLEND_OVER);
    fill_box(img, mx - ms * 0.62f, my + ms * 0.38f, mx + ms * 0.62f, my + ms * 0.48f, rgb_hex(0x888070), 1, BLEND_OVER);
    // The picture area, set in from the case on all four sides. The lower margin is wider, 0.16 ms
    // against 0.08, because the darker strip under the screen lies there.
    float sx0 = mx - ms * 0.52f, sx1 = mx + ms * 0.52f, sy0 = my - ms * 0.42f, sy1 = my + ms * 0.32f;
    int content = variant % 2;
    if (content == 0) {
        // Code on a dark screen.
        fill_box(img, sx0, sy0, sx1, sy1, rgb_hex(0x101830), 1, BLEND_OVER);
        Rgb code_colours[4] = {rgb_hex(0xA0E0FF), rgb_hex(0xFFE080), rgb_hex(0x80FF90), rgb_hex(0xFF90C0)};
        int lines = 14;
        for (int i = 0; i < lines; i++) {
            float y = sy0 + 5 + i * (sy1 - sy0 - 10) / lines;
            float x = sx0 + 6 + rng_int(r, 4) * 6;
            int words = 1 + rng_int(r, 4);
            // Words are laid from left to right with 5 units between them. A word that would cross
            // the right margin is cut at sx1 - 6, and a line ends early once x comes within 10
            // units of the edge.
            for (int w = 0; w < words && x < sx1 - 10; w++) {
                float len = rng_range(r, 6, 28);
                draw_line(img, x, y, std::min(x + len, sx1 - 6), y, 2.4f, code_colours[rng_int(r, 4)], 0.9f, BLEND_OVER);
                x += len + 5;
            }
        }
    } else {
        projection_screen(img, sx0, sy0, sx1, sy1, rng_int(r, 4), rng_range(r, 0, 6), 1);
    }
    glow_spot(img, mx, my, ms * 1.2f, rgb_hex(0x6080C0), 0.3f, BLEND_ADD);
    // Keyboard.
    float ky = 205;
    std::vector<float> kb = {mx - 95, ky, mx + 95, ky, mx + 105, ky + 34, mx - 105, ky + 34};
    fill_polygon(img, kb, rgb_hex(0xA8A090), 1, BLEND_OVER);
    for (int row = 0; row < 4; row++)
        for (int k = 0; k < 14; k++) {
            float t = (row + 0.5f) / 4;
            float y = ky + 3 + row * 7.5f;
            // Half the width of this row of keys, following the slanted sides of the keyboard:
            // 93.25 units for the back row and 100.75 for the front one, where the outline itself
            // widens from 95 to 105.
            float half = 92 + 10 * t;
            float x = mx - half + (k + 0.5f) * 2 * half / 14;
            fill_box(img, x - 5, y, x + 5, y + 5.5f, rgb_hex(0xD8D0C0), 1, BLEND_OVER);
        }
    // Drinks.
    for (int i = 0; i < 2; i++) {
        float cx = i == 0 ? rng_range(r, 20, 60) : rng_range(r, W - 60, W - 20), cy = rng_range(r, 190, 220);
        Rgb can = rgb_hsv(rng_range(r, 0, 1), 0.8f, 0.8f);
        fill_box(img, cx - 10, cy - 34, cx + 10, cy, can, 1, BLEND_OVER);
        fill_box(img, cx - 10, cy - 34, cx - 5, cy, {1, 1, 1}, 0.3f, BLEND_ADD);
        paint_sdf(img, cx - 11, cy - 38, cx + 11, cy - 30,
                  [=](float x, float y) { return sd_ellipse(x, y, cx, cy - 34, 10, 3); }, rgb_hex(0xC0C0C0), 1, BLEND_OVER);
    }
}

static void scene_beer_garden(Image &img, Rng &r, int) {
    Rgb sky[3] = {rgb_hex(0x02040C), rgb_hex(0x0C1430), rgb_hex(0x1A1420)};
    float at[3] = {0, 0.5f, 0.7f};
    fill_vertical_gradient(img, sky, at, 3);
    // The bar hut.
    float bx = rng_range(r, 40, W - 140), by = 110;
    fill_box(img, bx, by, bx + 120, by + 70, rgb_hex(0x2A1A10), 1, BLEND_OVER);
    std::vector<float> roof = {bx - 10, by, bx + 60, by - 30, bx + 130, by};
    fill_polygon(img, roof, rgb_hex(0x1A100A), 1, BLEND_OVER);
    fill_box(img, bx + 10, by + 20, bx + 110, by + 45, rgb_hex(0xFFB050), 1, BLEND_OVER);
    glow_spot(img, bx + 60, by + 32, 110, rgb_hex(0xFF9030), 0.45f, BLEND_ADD);
    TextStyle st{FONT_SANS_BOLD, 14, 1, 0.1f};
    static const char *const signs[4] = {"BEER", "BAR", "VODKA", "TEQUILA"};
    paint_text(img, signs[rng_int(r, 4)], bx + 60, by + 14, 0.5f, st, rgb_hex(0xFFE0A0), 1, BLEND_OVER);
    if (rng_float(r) < 0.5f) {
        // The moon over the garden.
        float mx = rng_range(r, 30, W - 30), my = rng_range(r, 20, 50);
        glow_spot(img, mx, my, 40, rgb_hex(0x8090B0), 0.3f, BLEND_ADD);
        fill_circle(img, mx, my, 9, rgb_hex(0xF0F0E0), 1, BLEND_OVER);
    }
    // Strings of bulbs hanging between poles.
    Image bulbs = image_new(img.w, img.h, {0, 0, 0});
    for (int s = 0; s < 3; s++) {
        // The strings start 130 apart and are 170 long, so neighbours overlap by 40 units. The
        // first begins and the last ends outside the view.
        float x0 = -20 + s * 130, x1 = x0 + 170, y0 = rng_range(r, 25, 60), y1 = rng_range(r, 25, 60), sag = rng_range(r, 20, 40);
        for (int i = 0; i <= 40; i++) {
            float t = i / 40.0f, t2 = (i + 1) / 40.0f;
            // 4 t (1 - t) is 0 at both ends and 1 in the middle, so sag is the drop halfway along.
            // With y0 = y1 = 40 and sag = 30 the wire hangs down to 70.
            float ya = y0 + (y1 - y0) * t + sag * 4 * t * (1 - t), yb = y0 + (y1 - y0) * t2 + sag * 4 * t2 * (1 - t2);
            // There are 41 points but 40 pieces of wire; without the test the last point would
            // draw a piece beyond the end.
            if (i < 40) draw_line(img, x0 + (x1 - x0) * t, ya, x0 + (x1 - x0) * t2, yb, 0.8f, rgb_hex(0x202020), 1, BLEND_OVER);
            // i = 2, 6, up to 38: ten bulbs on a string, none at its ends.
            if (i % 4 == 2) {
                float x = x0 + (x1 - x0) * t;
                Rgb c = rgb_mix(rgb_hex(0xFFD080), rgb_hsv(rng_range(r, 0, 1), 0.8f, 1), 0.3f);
                fill_circle(bulbs, x, ya + 3, 2.2f, {1, 1, 0.9f}, 1, BLEND_ADD);
                glow_spot(bulbs, x, ya + 3, 18, c, 0.5f, BLEND_ADD);
            }
        }
    }
    // Added after the last wire is drawn, so that no wire crosses a bulb or its glow.
    image_composite(img, bulbs, 1, BLEND_ADD);
    // Benches and people.
    fill_box(img, 0, 190, W, H, rgb_hex(0x0A0806), 1, BLEND_OVER);
    for (int i = 0; i < 4; i++) {
        float x = rng_range(r, 0, W), y = rng_range(r, 195, 240), w = rng_range(r, 60, 110);
        fill_box(img, x - w / 2, y - 6, x + w / 2, y, rgb_hex(0x3A2818), 1, BLEND_OVER);
        fill_box(img, x - w / 2 + 4, y, x - w / 2 + 8, y + 20, rgb_hex(0x2A1A10), 1, BLEND_OVER);
        fill_box(img, x + w / 2 - 8, y, x + w / 2 - 4, y + 20, rgb_hex(0x2A1A10), 1, BLEND_OVER);
        for (int k = 0; k < 3; k++) {
            float px = x - w / 2 + (k + 0.5f) * w / 3;
            // The guest is painted over the bench top and the glass after the guest, so the glass
            // stays visible in front.
            person(img, px, y + 14, rng_range(r, 40, 60), false, rng_range(r, -1, 1), rgb_hex(0x060404), rgb_hex(0xFFB060), 0.6f);
            // A glass on the table.
            fill_box(img, px + 6, y - 13, px + 11, y - 6, rgb_hex(0xFFC040), 0.9f, BLEND_OVER);
        }
    }
}

// A person facing the camera, lit by the flash: shirt, arms, face, hair.
static void flash_person(Image &img, Rng &r, float x, float base, float s, float light) {
    // light scales the clothes, skin, hair and bottle together, so that a person looks nearer to
    // or farther from the flash. The dark glasses, eyes and mouth keep fixed colours.
    Rgb shirt = rgb_scale(rgb_hsv(rng_float(r), rng_range(r, 0.3f, 0.9f), rng_range(r, 0.35f, 0.9f)), light);
    static const uint32_t skins[5] = {0xF0C8A8, 0xD8A07A, 0xB87850, 0x8A5A3A, 0xF4D4C0};
    Rgb skin = rgb_scale(rgb_hex(skins[rng_int(r, 5)]), light);
    static const uint32_t hairs[5] = {0x2A1A10, 0x5A3A20, 0xC8A060, 0x101010, 0x8A3A1A};
    Rgb hair = rgb_scale(rgb_hex(hairs[rng_int(r, 5)]), light);
    float hr = s * 0.13f, hx = x + rng_range(r, -0.03f, 0.03f) * s, hy = base - s * 0.78f;
    bool raise = rng_float(r) < 0.4f, shades = rng_float(r) < 0.3f;
    int hair_style = rng_int(r, 3);
    // Torso and sleeves.
    paint_sdf(img, x - s, base - s * 0.7f, x + s, base + 4,
              [=](float px, float py) { return sd_box(px, py, x, base - s * 0.12f, s * 0.26f, s * 0.5f, s * 0.12f); }, shirt,
              1, BLEND_OVER);
    for (int side = -1; side <= 1; side += 2) {
        float sx = x + side * s * 0.24f, sy = base - s * 0.52f;
        // Just the arm on the right of the picture can go up. Its hand then ends 0.87 s above
        // base, a little higher than the middle of the face at 0.78 s; a hanging arm ends at 0.05
        // s.
        bool up = raise && side == 1;
        float ex = sx + side * s * (up ? 0.14f : 0.08f), ey = up ? sy - s * 0.05f : sy + s * 0.25f;
        float hx2 = up ? ex + side * s * 0.02f : ex + side * s * 0.02f, hy2 = up ? ey - s * 0.3f : ey + s * 0.22f;
        draw_line(img, sx, sy, ex, ey, s * 0.11f, shirt, 1, BLEND_OVER);
        draw_line(img, ex, ey, hx2, hy2, s * 0.08f, skin, 1, BLEND_OVER);
        if (up) {
            // A raised drink.
            fill_box(img, hx2 - s * 0.04f, hy2 - s * 0.14f, hx2 + s * 0.04f, hy2, rgb_scale(rgb_hex(0x60A040), light), 1,
                     BLEND_OVER);
            fill_box(img, hx2 - s * 0.025f, hy2 - s * 0.2f, hx2 + s * 0.025f, hy2 - s * 0.14f, rgb_scale(rgb_hex(0x408030), light),
                     1, BLEND_OVER);
        }
    }
    // Print on the shirt.
    if (rng_float(r) < 0.6f) {
        // A print on the shirt: a band or a star.
        Rgb ink = rgb_mix(shirt, rng_float(r) < 0.5f ? Rgb{1, 1, 1} : Rgb{0, 0, 0}, 0.45f);
        if (rng_float(r) < 0.5f) {
            fill_box(img, x - s * 0.26f, base - s * 0.36f, x + s * 0.26f, base - s * 0.3f, ink, 1, BLEND_OVER);
        } else {
            std::vector<float> star;
            for (int k = 0; k < 10; k++) {
                // Ten corners, 36 degrees apart, alternate between the radii 0.1 s and 0.04 s,
                // which gives five points. Starting at -PI / 2 turns the first one up.
                float a = k * PI / 5 - PI / 2, rad = (k % 2 ? 0.04f : 0.1f) * s;
                star.push_back(x + std::cos(a) * rad);
                star.push_back(base - s * 0.34f + std::sin(a) * rad);
            }
            fill_polygon(img, star, ink, 1, BLEND_OVER);
        }
    }
    draw_line(img, hx, hy + hr, x, base - s * 0.6f, s * 0.07f, rgb_scale(skin, 0.85f), 1, BLEND_OVER);
    // Long hair must go on before the face, which then covers its middle and leaves hair at the
    // sides and below.
    if (hair_style == 1)
        paint_sdf(img, hx - hr * 1.3f, hy - hr * 1.3f, hx + hr * 1.3f, hy + hr * 1.6f,
                  [=](float px, float py) { return sd_box(px, py, hx, hy + hr * 0.3f, hr * 1.05f, hr * 1.2f, hr * 0.8f); }, hair, 1,
                  BLEND_OVER);
    paint_sdf(img, hx - hr, hy - hr * 1.2f, hx + hr, hy + hr * 1.2f,
              [=](float px, float py) { return sd_ellipse(px, py, hx, hy, hr * 0.85f, hr); }, skin, 1, BLEND_OVER);
    paint_sdf(img, hx - hr * 1.2f, hy - hr * 1.4f, hx + hr * 1.2f, hy,
              [=](float px, float py) {
                  float cap = sd_ellipse(px, py, hx, hy - hr * 0.45f, hr * 0.92f, hr * (hair_style == 2 ? 0.75f : 0.62f));
                  // The maximum cuts the ellipse off 0.3 hr above the middle of the face, so the
                  // hair ends at the forehead and leaves the eyes free.
                  return std::max(cap, py - (hy - hr * 0.3f));
              },
              hair, 1, BLEND_OVER);
    if (shades) {
        fill_box(img, hx - hr * 0.7f, hy - hr * 0.22f, hx + hr * 0.7f, hy + hr * 0.12f, rgb_hex(0x080808), 1, BLEND_OVER);
        fill_box(img, hx - hr * 0.55f, hy - hr * 0.18f, hx - hr * 0.3f, hy - hr * 0.1f, {1, 1, 1}, 0.5f, BLEND_ADD);
    } else {
        for (int side = -1; side <= 1; side += 2)
            fill_circle(img, hx + side * hr * 0.33f, hy - hr * 0.05f, hr * 0.1f, rgb_hex(0x181010), 1, BLEND_OVER);
    }
    paint_sdf(img, hx - hr, hy, hx + hr, hy + hr,
              [=](float px, float py) {
                  // The absolute value turns the circle into a ring 0.12 hr thick, and the maximum
                  // keeps the part lower than 0.35 hr below the middle of the face. What remains
                  // is the bottom arc, a smile.
                  return std::max(std::fabs(sd_circle(px, py, hx, hy + hr * 0.1f, hr * 0.45f)) - hr * 0.06f, hy + hr * 0.35f - py);
              },
              rgb_hex(0x501818), 1, BLEND_OVER);
}

static void scene_flash_group(Image &img, Rng &r, int) {
    // A dark hall behind, the group bright in the flash, hard shadows on
    // the wall behind them.
    Rgb wall[2] = {rgb_hex(0x0A0A12), rgb_hex(0x141018)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, wall, at, 2);
    Rgb bk[4] = {rgb_hex(0xFF9040), rgb_hex(0x4080FF), rgb_hex(0xFF4080), rgb_hex(0xFFE080)};
    bokeh(img, r, 30, 0, 150, bk, 4, 8);
    int n = 2 + rng_int(r, 3);
    float s = rng_range(r, 250, 290) - n * 12;
    // The first person stands 0.8 of a spacing from the left and the last 0.8 from the right, so
    // the group is centred before the jitter. Two people have a spacing of 131.3 and stand near
    // 105 and 236.
    float spacing = W / (n + 0.6f);
    // The first pass paints the shadows and the second the bodies, so that no shadow falls on a
    // person.
    for (int pass = 0; pass < 2; pass++) {
        Rng rr = r; // the same people for shadow and body
        for (int i = 0; i < n; i++) {
            float x = spacing * (i + 0.8f) + rng_range(rr, -10, 10);
            // The base lies 50 to 80 units below the view, so the picture cuts the group off like
            // a close snapshot.
            float base = H + rng_range(rr, 50, 80);
            float ss = s * rng_range(rr, 0.9f, 1.08f);
            if (pass == 0) {
                // The shadow is a soft ellipse set 14 units to the right, as if the flash stood to
                // the left of the lens; the box is 20 wider on that side to make room for it.
                paint_sdf(img, x - ss, base - ss, x + ss + 20, base,
                          [=](float px, float py) { return sd_ellipse(px, py, x + 14, base - ss * 0.55f, ss * 0.42f, ss * 0.62f); },
                          {0, 0, 0}, 0.45f, BLEND_OVER, 14);
            } else {
                // flash_person draws a varying number of random values. Giving it a generator of
                // its own, seeded with one draw, keeps those choices from moving the people that
                // follow.
                Rng look = rng_seeded("flash person", rng_u32(rr));
                flash_person(img, look, x, base, ss, rng_range(rr, 0.85f, 1.1f));
            }
        }
        // Carries the advanced state back, so the camera steps in paint_photo go on from new
        // numbers and do not repeat those used for the group.
        if (pass == 1) r = rr;
    }
    // The flash falls off towards the back.
    glow_spot(img, W / 2, H * 0.7f, W * 0.8f, {1, 1, 1}, 0.08f, BLEND_ADD);
}

static void scene_grill(Image &img, Rng &r, int) {
    Rgb sky[2] = {rgb_hex(0x04060E), rgb_hex(0x0E0C14)};
    float at[2] = {0, 1};
    fill_vertical_gradient(img, sky, at, 2);
    // The stand: an awning with its sign.
    float sx = rng_range(r, 90, W - 90);
    Rgb awning = rgb_hsv(rng_range(r, 0, 0.12f), 0.8f, 0.7f);
    // Eight stripes of 30 units reach from sx - 120 to sx + 120, 10 beyond the stand on both
    // sides.
    for (int i = 0; i < 8; i++)
        fill_box(img, sx - 120 + i * 30, 40, sx - 90 + i * 30, 62, i % 2 ? awning : rgb_hex(0xE8E0D0), 1, BLEND_OVER);
    fill_box(img, sx - 110, 62, sx + 110, 150, rgb_hex(0x1A120C), 1, BLEND_OVER);
    TextStyle st{FONT_SANS_BOLD, 20, 1, 0.05f};
    static const char *const menu[4] = {"BRATWURST", "BARBEQUE", "POMMES", "CURRYWURST"};
    paint_text(img, menu[rng_int(r, 4)], sx, 92, 0.5f, st, rgb_hex(0xFFE0A0), 1, BLEND_OVER);
    glow_spot(img, sx, 100, 150, rgb_hex(0xFF7020), 0.35f, BLEND_ADD);
    // The grill: glowing coals, sausages, smoke.
    float gy = 168;
    fill_box(img, sx - 100, gy, sx + 100, gy + 26, rgb_hex(0x141414), 1, BLEND_OVER);
    paint_field(img, [&](float x, float y, float &a) {
        if (x < sx - 94 || x > sx + 94 || y < gy + 2 || y > gy + 12) {
            a = 0;
            return Rgb{0, 0, 0};
        }
        a = 1;
        float n = noise2(x / 5, y / 3, 55);
        // Squaring the noise keeps the greater part of the coals dark with a few bright spots: n =
        // 0.5 mixes in 0.35 of the bright colour.
        return rgb_mix(rgb_hex(0x601000), rgb_hex(0xFFA030), n * n * 1.4f);
    }, BLEND_OVER);
    glow_spot(img, sx, gy + 6, 130, rgb_hex(0xFF6010), 0.5f, BLEND_ADD);
    for (int i = 0; i < 8; i++) {
        float x = sx - 80 + i * 23 + rng_range(r, -3, 3), y = gy - 2 + rng_range(r, -1, 1);
        draw_line(img, x - 9, y + 1, x + 9, y - 1, 8, rgb_hex(0x7A3A18), 1, BLEND_OVER);
        draw_line(img, x - 7, y - 1.5f, x + 6, y - 2.5f, 2, rgb_hex(0xE0A070), 0.8f, BLEND_OVER);
    }
    for (int side = -1; side <= 1; side += 2)
        draw_line(img, sx + side * 90, gy + 26, sx + side * 96, H, 5, rgb_hex(0x181818), 1, BLEND_OVER);
    uint32_t seed = rng_u32(r);
    paint_field(img, [&](float x, float y, float &a) {
        // rise is 0 at the top of the grill, 1 at the top of the view and negative below the
        // grill.
        float rise = (gy - y) / gy;
        float spread = 90 + 160 * std::max(0.0f, rise);
        float n = fbm2(x / 30 + rise * 2, y / 24, 4, seed);
        // The smoke is the noise, limited to a column whose half-width grows from 90 to 250 and
        // whose middle drifts 40 units to the right on its way up. The third factor starts it at
        // the coals, so nothing shows more than about 8 units below gy.
        a = smoothstep(0.35f, 0.7f, n) * smoothstep(spread, 0, std::fabs(x - sx - rise * 40)) * smoothstep(-0.05f, 0.15f, rise) * 0.75f;
        return rgb_mix(rgb_hex(0xFFB070), rgb_hex(0x707080), clamp01(rise * 1.5f));
    }, BLEND_OVER);
    // Hungry people around it.
    for (int i = 0; i < 6; i++) {
        float x = rng_range(r, 0, W);
        // People too close to the middle step aside so that the sausages stay in sight: one at sx
        // - 50 moves to sx - 170, one at sx + 10 to sx + 130.
        if (std::fabs(x - sx) < 110) x += x < sx ? -120 : 120;
        person(img, x, H + rng_range(r, 0, 30), rng_range(r, 90, 130), false, rng_range(r, -1, 1), rgb_hex(0x080404),
               rgb_hex(0xFF8030), 0.7f);
    }
}

// ---- photographs ----------------------------------------------------------------------

// Kinds in order: consecutive photos differ, the spinning multiply strobe
// (number 34) is a bright daytime meadow and the spinning pair (35) lasers.
static PhotoKind photo_kind(int number) {
    // Each kind stands here once, so photos ten numbers apart share a scene and differ by their
    // seed. Moving MEADOW also changes which photos are taken by day, because scene_meadow reads
    // the tens digit of the number.
    static const PhotoKind order[KIND_COUNT] = {HALL,   DISCO, FLASH_GROUP, COMPUTERS, MEADOW,
                                                LASERS, DESK,  STAGE,       GRILL,     BEER_GARDEN};
    // number must not be negative: the remainder would be negative too and index before the table.
    return order[number % KIND_COUNT];
}

// Paints the scene at double size, tilts and zooms it there, shrinks it to the size of the picture
// and then works on the result as a camera would. One generator runs through all of it, so an
// extra draw in a scene also changes that photo's camera, colour cast and grain, but no other
// photo.
void paint_photo(Image &img, int variant) {
    char seed_text[32];
    std::snprintf(seed_text, sizeof seed_text, "photo %d", variant);
    Rng r = rng_seeded(seed_text, 0);
    Image big = image_new(img.w * supersample, img.h * supersample, {0, 0, 0});
    // The large picture gets the same view as the final one, so the scenes need not know about the
    // supersampling.
    view_set(big, W, H);
    switch (photo_kind(variant)) {
    case HALL: scene_hall(big, r, variant); break;
    case DISCO: scene_disco(big, r, variant); break;
    case MEADOW: scene_meadow(big, r, variant); break;
    case LASERS: scene_lasers(big, r, variant); break;
    case COMPUTERS: scene_computers(big, r, variant); break;
    case STAGE: scene_stage(big, r, variant); break;
    case DESK: scene_desk(big, r, variant); break;
    case FLASH_GROUP: scene_flash_group(big, r, variant); break;
    case GRILL: scene_grill(big, r, variant); break;
    // BEER_GARDEN has no case of its own and arrives here, as would a new kind without a case.
    default: scene_beer_garden(big, r, variant); break;
    }
    // The camera: held a little crooked and zoomed in by a varying amount,
    // bloom round the bright parts, a touch of lens softness
    // (and now and then a shaken exposure), colour cast, grain, vignette.
    image_reframe(big, rng_range(r, -0.07f, 0.07f), rng_range(r, 1.02f, 1.18f), rng_range(r, -12, 12),
                  rng_range(r, -8, 8));
    img = image_shrink(big, supersample);
    view_set(img, W, H);
    Image bloom = img;
    // Keeps just the part above 0.7: 0.9 leaves 0.2, and 0.7 or less leaves nothing. Blurred and
    // added back at 1.5, it puts a glow round lamps and screens while dark areas stay as they are.
    for (float &v : bloom.px) v = std::max(0.0f, v - 0.7f);
    image_blur(bloom, 5, false);
    image_composite(img, bloom, 1.5f, BLEND_ADD);
    // One photo in five gets a blurred copy of itself laid over it at 0.6, so that some sharp
    // detail remains under the softness.
    if (rng_float(r) < 0.2f) {
        Image shaken = img;
        image_blur(shaken, 1.5f, false);
        image_composite(img, shaken, 0.6f, BLEND_OVER);
    }
    // Values in braces are evaluated from left to right, so the three draws go to red, green and
    // blue in that order.
    Rgb cast = {rng_range(r, 0.92f, 1.08f), rng_range(r, 0.92f, 1.05f), rng_range(r, 0.92f, 1.1f)};
    for (size_t i = 0; i < img.px.size(); i += 3) {
        img.px[i] *= cast.r;
        img.px[i + 1] *= cast.g;
        img.px[i + 2] *= cast.b;
    }
    // Comes after the blurs and the bloom, which would otherwise smear the grain.
    image_grain(img, r.s, 0.035f);
    image_vignette(img, 1.0f, 12);
    // Last, so that nothing after it can lighten the edge. The show clamps the edges when it draws
    // a photo, and a border that is not black would be dragged out into streaks.
    image_black_border(img, 2);
}

void paint_photo_mask(Image &img, int) {
    // White inside a rounded frame, falling smoothly to black at the edges.
    view_set(img, W, H);
    paint_field(img, [&](float x, float y, float &a) {
        float d = sd_box(x, y, W / 2, H / 2, W / 2 - 26, H / 2 - 22, 30);
        a = 1;
        // k falls from 1 at 18 units inside the frame to 0 at 18 units outside. The frame lies 26
        // units from the sides and 22 from the top and bottom, so the mask is already black at the
        // edge of the view. The next line rounds off both ends of the ramp: 9 units outside, 0.25
        // becomes 0.16.
        float k = clamp01(0.5f - d / 36);
        k = k * k * (3 - 2 * k);
        return Rgb{k, k, k};
    }, BLEND_OVER);
    image_black_border(img, 2);
}
