// Title art and lettering: the loading screen, the end card, the word cards,
// the TF monogram, the credit portraits and the TF emblem behind the point
// cloud. All are drawn additively over black by the show, so everything
// outside the artwork stays black.
#include <cmath>
#include <cstring>

#include "painters.h"
#include "typeset.h"

// Lettering with a blurred halo under it.
static void glow_text(Image &img, const char *text, float x, float y, float align,
                      const TextStyle &st, Rgb glow, float radius_px, float strength) {
    // The halo gets a black layer of its own, so the blur smears only these letters and not what
    // img already holds. Adding the layer leaves img unchanged wherever it stayed black. Callers
    // run this before painting the same text sharply, so the crisp letters end up on top of their
    // glow.
    Image layer = image_new(img.w, img.h, {0, 0, 0});
    paint_text(layer, text, x, y, align, st, glow, 1, BLEND_OVER);
    image_blur(layer, radius_px, false);
    image_composite(img, layer, strength, BLEND_ADD);
}

// A vertical gold-to-ember gradient for title lettering between y0 and y1.
static Rgb title_gold(float y, float y0, float y1) {
    // The clamp holds the end colours outside the range, and y0 and y1 must differ because their
    // difference is the divisor. With y0 = 316 and y1 = 388, y = 334 gives t = 0.25, which is
    // halfway from top to mid; y = 352 gives mid exactly.
    float t = clamp01((y - y0) / (y1 - y0));
    static const Rgb top = {1.0f, 0.97f, 0.82f}, mid = {1.0f, 0.78f, 0.25f}, low = {0.95f, 0.36f, 0.08f};
    return t < 0.5f ? rgb_mix(top, mid, t * 2) : rgb_mix(mid, low, (t - 0.5f) * 2);
}

// Point p rotated by -angle about c, for shapes painted at an angle.
static void unrotate(float &x, float &y, float cx, float cy, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before x is overwritten, since the new y needs the old x as well.
    // Turning the sample point back by the angle makes an upright shape appear turned forward by
    // it.
    float dx = x - cx, dy = y - cy;
    x = cx + dx * c + dy * s;
    y = cy - dx * s + dy * c;
}

// ---- loading screen --------------------------------------------------------

// One wing of the moth (right side; the left is its mirror): a rotated
// ellipse with a glowing rim, an eye spot and vein lines.
static void paint_wing(Image &img, float cx, float cy, float rx, float ry, float angle, Rgb body,
                       Rgb rim, bool eye) {
    // Half the side of the square searched around each wing. The longer radius covers the ellipse
    // at any rotation, and the extra 4 units leave room for the 1.6 units of rim outside it and
    // its soft edge.
    float reach = std::max(rx, ry) + 4;
    for (int side = -1; side <= 1; side += 2) {
        // img.w * view.kx is the width of the view, so view_set must have run before this. Half of
        // it is the mirror axis: with a view 600 wide and cx = 378, the wings are centred at 378
        // and 222. Negating the angle as well makes the left wing a true mirror image.
        float wx = img.w * view.kx / 2 + side * (cx - img.w * view.kx / 2);
        float a = side * angle;
        Sdf wing = [=](float x, float y) {
            unrotate(x, y, wx, cy, a);
            return sd_ellipse(x, y, wx, cy, rx, ry);
        };
        // Dusty scales: mottled, darker towards the body, with a pale band
        // inside the rim.
        float body_x = img.w * view.kx / 2;
        paint_field(img, [&](float x, float y, float &a) {
            float d = wing(x, y);
            // This a is the pixel's coverage and hides the wing angle of the same name, which the
            // wing shape has already captured by value. Coverage falls across one view.aa centred
            // on the outline, so it is half there. The 0.92 lets a little of the background
            // through.
            a = 0.92f * clamp01(0.5f - d / view.aa);
            if (a <= 0) return Rgb{0, 0, 0};
            float dust = fbm2(x / 9, y / 9, 4, 31);
            // Measured from the middle of the view, so both wings darken towards the body alike.
            // The brightness factor is 0.55 at the body and reaches 1 at 2.2 * rx, which is about
            // 189 units for the front wings.
            float near_body = clamp01(1 - std::fabs(x - body_x) / (rx * 2.2f));
            Rgb c = rgb_scale(body, (0.65f + 0.7f * dust) * (1 - 0.45f * near_body));
            // Distances are negative inside the wing, so this peaks 9 units in from the outline
            // and fades over a few units on either side.
            float band = std::exp(-std::pow((d + 9) / 3.5f, 2));
            return rgb_add(c, rgb_scale(rim, band * 0.35f));
        }, BLEND_OVER);
        Sdf rim_sdf = [=](float x, float y) { return std::fabs(wing(x, y)) - 1.6f; };
        paint_sdf(img, wx - reach, cy - reach, wx + reach, cy + reach, rim_sdf, rim, 1, BLEND_ADD);
        // Veins fanning out from the wing root, kept inside the wing.
        float root_x = img.w * view.kx / 2 + side * 10;
        for (int v = 0; v < 5; v++) {
            // Because side * side is 1, va * side equals angle - 0.45 + v * 0.22 on both wings,
            // and the cosine ignores the sign. The vein ends therefore share the same heights left
            // and right. The five offsets run from -0.45 to 0.43 radians around the wing's own
            // angle.
            float va = a + side * (-0.45f + v * 0.22f);
            float ex = wx + side * std::cos(va) * rx * 0.9f, ey = cy + std::sin(va * side) * ry * 0.9f;
            // Taking the maximum with wing + 3 intersects the vein with the wing shrunk by 3
            // units, so no vein reaches the rim even where its end point would lie outside.
            paint_sdf(img, wx - reach, cy - reach, wx + reach, cy + reach,
                      [=](float x, float y) { return std::max(sd_segment(x, y, root_x, cy, ex, ey, 0.6f), wing(x, y) + 3); },
                      rgb_scale(rim, 0.35f), 1, BLEND_ADD);
        }
        if (eye) {
            float ex = wx + side * rx * 0.25f, ey = cy - ry * 0.1f;
            // The spot is built from the outside in: dark disc, glowing ring on its edge, bright
            // pupil, glint. The glint is shifted to the upper left on both wings rather than
            // mirrored, as if lit from one side.
            fill_circle(img, ex, ey, ry * 0.34f, rgb_hex(0x2A0F3A), 1, BLEND_OVER);
            paint_sdf(img, ex - 40, ey - 40, ex + 40, ey + 40,
                      [=](float x, float y) { return std::fabs(sd_circle(x, y, ex, ey, ry * 0.34f)) - 1.5f; },
                      rgb_hex(0xFFB347), 1, BLEND_ADD);
            fill_circle(img, ex, ey, ry * 0.15f, rgb_hex(0x55E0FF), 1, BLEND_OVER);
            fill_circle(img, ex - ry * 0.05f, ey - ry * 0.05f, ry * 0.05f, {1, 1, 1}, 1, BLEND_OVER);
        }
    }
}

// The moth: two pairs of wings, the striped body, the head and feathered
// antennae reaching up, the body centred at (cx, cy) in view units. The
// wings mirror about the middle of the view, so cx is the view's centre.
void paint_moth(Image &img, float cx, float cy) {
    // Painting order gives the depth: the lower wings overlap the upper pair, and the body then
    // covers the roots of both. The second angle is negative, so these wings tilt the opposite way
    // from the first pair.
    paint_wing(img, cx + 78, cy - 14, 86, 52, 0.42f, rgb_hex(0x4A2A18), rgb_hex(0xFF9A3A), true);
    paint_wing(img, cx + 56, cy + 44, 52, 34, -0.55f, rgb_hex(0x3A1E26), rgb_hex(0xE0567A), false);
    paint_sdf(img, cx - 12, cy - 50, cx + 12, cy + 70,
              [=](float x, float y) { return sd_ellipse(x, y, cx, cy + 8, 10, 58); },
              rgb_hex(0x6A4A30), 1, BLEND_OVER);
    for (int s = 0; s < 6; s++)
        draw_line(img, cx - 8, cy + 4 + s * 9, cx + 8, cy + 4 + s * 9, 1.2f, rgb_hex(0xC08040), 0.8f,
                  BLEND_ADD);
    // The head's centre sits exactly on the top of the body ellipse, at cy + 8 - 58, so it hides
    // the tip of the body and the joint.
    fill_circle(img, cx, cy - 50, 11, rgb_hex(0x7A5A3A), 1, BLEND_OVER);
    for (int side = -1; side <= 1; side += 2) {
        // Feathered antennae reaching for the lamp.
        float px = cx + side * 4, py = cy - 58;
        // Ten short segments follow a curve whose sideways steps grow while its upward steps
        // shrink, so the antenna bends outwards. The last point, k = 10, lies 84 units to the side
        // and 111 above cy. From k = 3 on, each joint also gets two hanging barbs.
        for (int k = 1; k <= 10; k++) {
            float nx = cx + side * (4 + k * 4.5f + k * k * 0.35f), ny = cy - 58 - k * 7.5f + k * k * 0.22f;
            draw_line(img, px, py, nx, ny, 1.6f, rgb_hex(0xE0B070), 1, BLEND_OVER);
            if (k > 2) {
                draw_line(img, nx, ny, nx + side * 5, ny + 4, 1, rgb_hex(0xB08050), 0.8f, BLEND_OVER);
                draw_line(img, nx, ny, nx - side * 3, ny + 5, 1, rgb_hex(0xB08050), 0.8f, BLEND_OVER);
            }
            px = nx;
            py = ny;
        }
    }
}

void paint_loader_screen(Image &img, int) {
    // All positions below are in these fixed units, about 683 by 512, whatever the pixel size of
    // img.
    const float W = 4.0f / 3 * 512, H = 512; // shown at 4:3 over the whole window
    view_set(img, W, H);
    // Night air: a faint violet glow round the lamp, black towards the edges.
    paint_field(img, [&](float x, float y, float &a) {
        float dx = (x - W / 2) / W, dy = (y - 150) / H;
        float d = std::sqrt(dx * dx * 1.4f + dy * dy);
        a = 1;
        return rgb_scale(rgb_hex(0x2A1850), std::exp(-d * d * 9) * 0.9f);
    }, BLEND_ADD);
    // Quarry strata: warm stone layers low in the picture.
    for (int band = 0; band < 7; band++) {
        // The layers start at 330, 352 and so on down to 462, and each is painted over the one
        // before. The seed and the second noise coordinate both change with the band, so the wavy
        // tops do not repeat.
        float base = 330 + band * 22;
        uint32_t seed = 700 + band;
        Rgb stone = rgb_mix(rgb_hex(0x3A2A1E), rgb_hex(0x1C1410), band / 6.0f);
        paint_field(img, [&](float x, float y, float &a) {
            float top = base + (fbm2(x / 90, band * 3.1f, 3, seed) - 0.5f) * 40;
            // The first factor softens the layer's top edge over 3 units. The last takes its edges
            // in falling order, so the stone is at full strength above y = 380 and fades out
            // towards 520, just past the bottom of the view at 512.
            a = smoothstep(top - 1.5f, top + 1.5f, y) * 0.55f * smoothstep(520, 380, y);
            float edge = std::exp(-std::fabs(y - top) / 3);
            return rgb_add(stone, rgb_scale(rgb_hex(0x8A5A30), edge * 0.5f));
        }, BLEND_OVER);
    }
    // The lamp the moth flies to.
    Image glow = image_new(img.w, img.h, {0, 0, 0});
    // The lamp is collected in its own layer so that the blur below softens its rays without
    // touching the strata already in img.
    glow_spot(glow, W / 2, 62, 120, rgb_hex(0xFFB060), 0.5f, BLEND_ADD);
    glow_spot(glow, W / 2, 62, 40, rgb_hex(0xFFF2D0), 1.0f, BLEND_ADD);
    for (int i = 0; i < 24; i++) {
        // Twenty-four rays stand 15 degrees apart, alternately 150 and 90 units long. The offset
        // of 0.13 radians keeps them off the exact horizontal and vertical.
        float a = i * PI / 12 + 0.13f;
        float len = (i % 2 ? 90 : 150);
        draw_line(glow, W / 2, 62, W / 2 + std::cos(a) * len, 62 + std::sin(a) * len, 2,
                  rgb_hex(0xFFD090), 0.25f, BLEND_ADD);
    }
    image_blur(glow, 2, false);
    image_composite(img, glow, 1, BLEND_ADD);
    // The moth comes after the lamp has been added, so its body and wings cover the light instead
    // of being washed out by it.
    paint_moth(img, W / 2, 190);
    // Title.
    TextStyle title{FONT_SANS_BOLD, 96, 1, 0.02f};
    // The size has to be settled before any drawing: the halo, the sharp letters and the height of
    // the gold gradient all read title.size, and they would no longer line up if it changed
    // between them.
    title.size = text_fit("QUARRYMOTH", title, W - 60, 96);
    float base = 388;
    glow_text(img, "QUARRYMOTH", W / 2, base, 0.5f, title, rgb_hex(0xFF7A20), 10, 1.2f);
    paint_text(img, "QUARRYMOTH", W / 2, base, 0.5f, title, {1, 1, 1}, 1, BLEND_OVER,
               [&](float, float y) { return title_gold(y, base - title.size * 0.75f, base); });
    TextStyle sub{FONT_SANS, 27, 1, 0.28f};
    sub.size = text_fit("TARNFEST 2005 INVITATION", sub, W - 120, 27);
    glow_text(img, "TARNFEST 2005 INVITATION", W / 2, base + 46, 0.5f, sub, rgb_hex(0x40A0FF), 5, 1.0f);
    paint_text(img, "TARNFEST 2005 INVITATION", W / 2, base + 46, 0.5f, sub, rgb_hex(0xDFF4FF), 1,
               BLEND_OVER);
    // Half the subtitle's measured width, so the line drawn on both sides of the centre is exactly
    // as wide as the text. It must be measured after sub.size is fixed.
    float rule = text_width("TARNFEST 2005 INVITATION", sub) / 2;
    draw_line(img, W / 2 - rule, base + 16, W / 2 + rule, base + 16, 1.5f, rgb_hex(0xFF9A3A), 0.8f, BLEND_ADD);
    TextStyle by{FONT_SANS, 15, 1, 0.2f};
    paint_text(img, "BY OZL & PRUNKEL", W / 2, base + 80, 0.5f, by, rgb_hex(0x8890A8), 1, BLEND_OVER);
}

// ---- end card ----------------------------------------------------------------

void paint_end_card(Image &img, int) {
    const float W = 16.0f / 9 * 512, H = 512; // the letterbox's proportions
    view_set(img, W, H);
    paint_field(img, [&](float x, float y, float &a) {
        float dx = (x - W / 2) / W, dy = (y - H * 0.4f) / H;
        a = 1;
        return rgb_scale(rgb_hex(0x1A1040), std::exp(-(dx * dx * 3 + dy * dy * 5) * 3));
    }, BLEND_ADD);
    TextStyle big{FONT_SANS_BOLD, 104, 1, 0.02f};
    big.size = text_fit("TARNFEST 2005", big, W - 90, 104);
    float y = 122;
    glow_text(img, "TARNFEST 2005", W / 2, y, 0.5f, big, rgb_hex(0xFF7A20), 10, 1.2f);
    // The gradient spans the 76 units above the baseline, about the height of a capital at the
    // full size of 104.
    paint_text(img, "TARNFEST 2005", W / 2, y, 0.5f, big, {1, 1, 1}, 1, BLEND_OVER,
               [&](float, float yy) { return title_gold(yy, y - 76, y); });
    TextStyle tag{FONT_SANS, 30, 1, 0.22f};
    paint_text(img, "THE DEMO PARTY ON THE MEADOW", W / 2, 172, 0.5f, tag, rgb_hex(0xBFE6FF), 1, BLEND_OVER);
    draw_line(img, W * 0.2f, 196, W * 0.8f, 196, 2, rgb_hex(0xFF9A3A), 0.9f, BLEND_ADD);
    TextStyle fact{FONT_SANS_BOLD, 40, 1, 0.04f};
    // The dash and the dots in these texts are written as UTF-8 bytes. A hex escape swallows every
    // hex digit that follows it, so the space after the last byte is needed; a digit or a letter
    // from A to F placed directly there would change the character.
    paint_text(img, "EASTER  25 \xE2\x80\x93 28 MARCH 2005", W / 2, 252, 0.5f, fact, {1, 1, 1}, 1, BLEND_OVER);
    paint_text(img, "73 HOURS NON-STOP", W / 2, 302, 0.5f, fact, {1, 1, 1}, 1, BLEND_OVER);
    TextStyle head{FONT_SANS_BOLD, 26, 1, 0.3f};
    paint_text(img, "COMPETITIONS", W / 2, 350, 0.5f, head, rgb_hex(0xFFC050), 1, BLEND_OVER);
    TextStyle list{FONT_SANS, 30, 1, 0.06f};
    paint_text(img, "DEMO \xC2\xB7 INTRO \xC2\xB7 MUSIC \xC2\xB7 GRAPHICS \xC2\xB7 WILD", W / 2, 386, 0.5f,
               list, {1, 1, 1}, 1, BLEND_OVER);
    TextStyle small{FONT_SANS, 23, 1, 0.05f};
    paint_text(img, "BIGSCREEN \xC2\xB7 LIVE ACTS \xC2\xB7 SEMINARS \xC2\xB7 BEER GARDEN \xC2\xB7 BUS SHUTTLES",
               W / 2, 428, 0.5f, small, rgb_hex(0x9FC0E0), 1, BLEND_OVER);
    TextStyle bye{FONT_SANS_BOLD, 34, 1, 0.12f};
    glow_text(img, "SEE YOU THERE!", W / 2, 482, 0.5f, bye, rgb_hex(0xFF5A20), 6, 1.0f);
    paint_text(img, "SEE YOU THERE!", W / 2, 482, 0.5f, bye, rgb_hex(0xFFD0A0), 1, BLEND_OVER);
    // The border is blackened last, because anything painted later could light it again. As the
    // card is added to the scene, a black edge contributes nothing.
    image_black_border(img, 2);
}

// ---- word cards ----------------------------------------------------------------

// The words of the card pairs, one or two lines each, in variant order:
// mk64, pr64, ti64, fo64, tf64, 2005_64, br64, plur64, (unused), raveon64.
static const char *const card_words[10][2] = {
    {"MAKE", nullptr}, {"PARTY", nullptr}, {"TIME", nullptr}, {"FOR", nullptr},
    {"TARN", "FEST"},  {"2005", nullptr},  {"BRING", nullptr}, {"PLUR", nullptr},
    {nullptr, nullptr}, {"RAVE", "ON"},
};

void paint_word_card(Image &img, int variant) {
    const float W = 4.0f / 3 * img.h, H = (float)img.h; // shown at 4:3
    view_set(img, W, H);
    float u = H / 64; // one texel of a 64-pixel card
    // The variant is used as an index without a check, so it has to stay within the table and the
    // order of the rows must match the variant numbers.
    const char *const *lines = card_words[variant];
    int n = lines[1] ? 2 : 1;
    TextStyle st{FONT_SANS_BOLD, 40 * u, 0.92f, 0.0f};
    float size = 40 * u;
    for (int i = 0; i < n; i++) size = std::min(size, text_fit(lines[i], st, W - 12 * u, n == 1 ? 40 * u : 27 * u));
    st.size = size;
    float cap = size * 0.73f; // DejaVu capital height
    float gap = size * 0.22f;
    float block = n * cap + (n - 1) * gap;
    // This is the baseline of the first line, with the block of capitals centred in height. Two
    // lines at size 27 on a 64-texel card give cap 19.7, gap 5.9 and block 45.4, so the baselines
    // fall at about 29.0 and 54.7, with 9.3 texels free above and below.
    float y = (H - block) / 2 + cap;
    for (int i = 0; i < n; i++, y += cap + gap)
        paint_text(img, lines[i], W / 2, y, 0.5f, st, {1, 1, 1}, 1, BLEND_OVER);
    // A thin inset frame makes the card read as a card when it is small.
    Sdf frame = [=](float x, float yy) { return std::fabs(sd_box(x, yy, W / 2, H / 2, W / 2 - 3.5f * u, H / 2 - 3.5f * u, 2 * u)) - 0.5f * u; };
    // The maximum keeps the brighter value, so the dimmer frame could never darken a letter it
    // touched. The frame is one texel thick and centred 3.5 texels in from the edge, which keeps
    // it clear of the blackened border.
    paint_sdf(img, 0, 0, W, H, frame, {1, 1, 1}, 0.55f, BLEND_MAX);
    image_black_border(img, 1);
}

void paint_monogram(Image &img, int) {
    const float W = 4.0f / 3 * img.h, H = (float)img.h;
    view_set(img, W, H);
    // With the ring's half thickness of 0.035 H, its outer edge lies at 0.475 H, just inside the
    // picture.
    float r = H * 0.44f;
    Sdf ring = [=](float x, float y) { return std::fabs(sd_circle(x, y, W / 2, H / 2, r)) - H * 0.035f; };
    paint_sdf(img, 0, 0, W, H, ring, {1, 1, 1}, 1, BLEND_MAX);
    TextStyle st{FONT_SANS_BOLD, H * 0.62f, 0.9f, -0.08f};
    float tw = text_width("TF", st);
    // The text is placed by its left edge: centred by its measured width, then moved 0.02 H to the
    // right. The baseline sits 0.22 H below the middle, about half a capital's height at this
    // size. The maximum blend lets letters and ring overlap without a seam.
    paint_text(img, "TF", W / 2 - tw / 2 + H * 0.02f, H / 2 + H * 0.22f, 0, st, {1, 1, 1}, 1, BLEND_MAX);
    image_black_border(img, 1);
}

// ---- credit portraits ------------------------------------------------------------

struct Credit {
    const char *name, *role;
    // Colours in the form rgb_hex takes. The light one colours the frame, rim light and lettering,
    // the dark one the backdrop and shadow, and the shirt is a mix of both.
    uint32_t hue_light, hue_dark, skin;
    int hair; // 0 spiky, 1 long with headphones, 2 cap and beard, 3 curls in a bun
};

// The position in this table is the variant passed to paint_credit, so reordering the rows changes
// which picture each variant gives.
static const Credit credits[4] = {
    {"ROWAN", "CODE & DIRECTION", 0x5FD0FF, 0x0A2850, 0xE0A880, 0},
    {"ALDER", "MUSIC & SOUND", 0xFF6FB0, 0x4A0A30, 0xC88860, 1},
    {"BIRCH", "GRAPHICS", 0x9CFF6A, 0x143A10, 0xF0C098, 2},
    {"HAZEL", "MODELS & DESIGN", 0xFFC24A, 0x4A2A08, 0xB07050, 3},
};

// Head and shoulders inside a round frame centred at (cx, cy), radius R.
static void paint_portrait(Image &img, const Credit &c, float cx, float cy, float R) {
    Rgb light = rgb_hex(c.hue_light), dark = rgb_hex(c.hue_dark), skin = rgb_hex(c.skin);
    // Backdrop disc with a soft spotlight.
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R, [=](float x, float y) { return sd_circle(x, y, cx, cy, R); },
              dark, 1, BLEND_OVER);
    glow_spot(img, cx - R * 0.2f, cy - R * 0.3f, R * 1.1f, rgb_scale(light, 0.5f), 1, BLEND_ADD);
    // Everything of the figure is clipped to the disc.
    auto clip = [=](Sdf s) -> Sdf {
        // The maximum of two distances is their intersection. Stopping at R - 2 leaves the inner
        // half of the 4-unit frame ring free of the figure. The returned function holds its own
        // copy of s, so it can outlive this call.
        return [=](float x, float y) { return std::max(s(x, y), sd_circle(x, y, cx, cy, R - 2)); };
    };
    // Face, hair and accessories are all sized and placed from this centre and radius, so changing
    // hr scales them together.
    float hx = cx, hy = cy - R * 0.12f, hr = R * 0.34f;
    Sdf shoulders = clip([=](float x, float y) {
        return std::min(sd_ellipse(x, y, cx, cy + R * 0.95f, R * 0.78f, R * 0.55f),
                        sd_box(x, y, cx, cy + R * 0.35f, R * 0.12f, R * 0.2f, R * 0.05f));
    });
    Rgb shirt = rgb_mix(dark, light, 0.35f);
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R, shoulders, shirt, 1, BLEND_OVER);
    // The skin-coloured neck is slightly narrower than the neck part of the shirt beneath it,
    // which leaves a strip of shirt on each side as a collar.
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
              clip([=](float x, float y) { return sd_box(x, y, cx, cy + R * 0.33f, R * 0.1f, R * 0.16f, R * 0.04f); }),
              rgb_scale(skin, 0.8f), 1, BLEND_OVER);
    Sdf head = [=](float x, float y) { return sd_ellipse(x, y, hx, hy, hr * 0.86f, hr); };
    // Hair behind the head.
    if (c.hair == 1)
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  clip([=](float x, float y) { return sd_box(x, y, hx, hy + hr * 0.5f, hr * 1.05f, hr * 1.25f, hr * 0.8f); }),
                  rgb_hex(0x2A1408), 1, BLEND_OVER);
    // The bun is drawn before the head, which then covers its lower part. It needs no clipping:
    // its top reaches about 0.65 R above the centre, well inside the disc.
    if (c.hair == 3) {
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return sd_circle(x, y, hx + hr * 0.1f, hy - hr * 1.05f, hr * 0.5f); },
                  rgb_hex(0x5A2A10), 1, BLEND_OVER);
    }
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R, head, skin, 1, BLEND_OVER);
    // Shading: the far side of the face in shadow, a rim of the backdrop colour.
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
              [=](float x, float y) { return std::max(head(x, y), -(x - hx - hr * 0.25f)); },
              rgb_scale(dark, 0.8f), 0.45f, BLEND_OVER, 6);
    paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
              [=](float x, float y) { return std::fabs(head(x, y) + 1) - 1.2f; }, light, 0.5f, BLEND_ADD);
    // Features.
    float ey = hy - hr * 0.05f;
    for (int s = -1; s <= 1; s += 2) {
        fill_circle(img, hx + s * hr * 0.33f, ey, hr * 0.09f, rgb_hex(0x201010), 1, BLEND_OVER);
        draw_line(img, hx + s * hr * 0.18f, ey - hr * 0.2f, hx + s * hr * 0.48f, ey - hr * 0.24f, hr * 0.06f,
                  rgb_hex(0x3A2010), 1, BLEND_OVER);
    }
    draw_line(img, hx - hr * 0.22f, hy + hr * 0.5f, hx + hr * 0.22f, hy + hr * 0.5f, hr * 0.07f, rgb_hex(0x8A3A30), 1,
              BLEND_OVER);
    // These parts lie over the finished face. Styles 1 and 3 are split, as their back hair had to
    // be painted before the head; a new style may need a branch in both places.
    switch (c.hair) {
    case 0: { // spiky hair and round glasses
        for (int k = 0; k < 9; k++) {
            // y grows downwards, so angles between PI and 2 PI point up. The nine spikes run from
            // 1.1 PI to 1.9 PI, an arc over the top of the head, and the ellipse painted after
            // them joins their bases.
            float a = PI * (1.1f + k * 0.1f);
            float bx = hx + std::cos(a) * hr * 0.8f, by = hy + std::sin(a) * hr * 0.85f;
            std::vector<float> spike = {bx - hr * 0.2f, by + hr * 0.15f, bx + hr * 0.2f, by + hr * 0.15f,
                                        bx + std::cos(a) * hr * 0.45f, by + std::sin(a) * hr * 0.55f};
            fill_polygon(img, spike, rgb_hex(0x3A2A18), 1, BLEND_OVER);
        }
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return sd_ellipse(x, y, hx, hy - hr * 0.55f, hr * 0.85f, hr * 0.42f); },
                  rgb_hex(0x3A2A18), 1, BLEND_OVER);
        for (int s = -1; s <= 1; s += 2) {
            float gx = hx + s * hr * 0.33f;
            paint_sdf(img, gx - hr, ey - hr, gx + hr, ey + hr,
                      [=](float x, float y) { return std::fabs(sd_circle(x, y, gx, ey, hr * 0.2f)) - hr * 0.035f; },
                      rgb_hex(0xE0F0FF), 1, BLEND_OVER);
        }
        // The bridge ends at 0.13 hr because each lens is centred 0.33 hr from the middle and has
        // a radius of 0.2 hr.
        draw_line(img, hx - hr * 0.13f, ey, hx + hr * 0.13f, ey, hr * 0.05f, rgb_hex(0xE0F0FF), 1, BLEND_OVER);
        break;
    }
    case 1: { // long hair with a fringe, headphones
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return std::max(sd_ellipse(x, y, hx, hy - hr * 0.4f, hr * 0.95f, hr * 0.68f), y - (hy - hr * 0.28f)); },
                  rgb_hex(0x2A1408), 1, BLEND_OVER);
        // The second term cuts the band off below the middle of the head, leaving an arch. The ear
        // cups drawn next cover its two open ends.
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return std::max(std::fabs(sd_ellipse(x, y, hx, hy, hr * 1.08f, hr * 1.1f)) - hr * 0.07f, y - hy); },
                  rgb_hex(0x202028), 1, BLEND_OVER);
        for (int s = -1; s <= 1; s += 2)
            paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                      [=](float x, float y) { return sd_box(x, y, hx + s * hr * 0.98f, hy + hr * 0.05f, hr * 0.16f, hr * 0.3f, hr * 0.1f); },
                      rgb_scale(light, 0.9f), 1, BLEND_OVER);
        break;
    }
    case 2: { // beanie and beard
        // The dome is cut flat at 0.35 hr above the head's centre, and the brim painted next hides
        // that cut.
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return std::max(sd_ellipse(x, y, hx, hy - hr * 0.35f, hr * 0.92f, hr * 0.85f), y - (hy - hr * 0.35f)); },
                  rgb_mix(light, dark, 0.3f), 1, BLEND_OVER);
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) { return sd_box(x, y, hx, hy - hr * 0.38f, hr * 0.94f, hr * 0.1f, hr * 0.05f); },
                  rgb_scale(dark, 1.4f), 1, BLEND_OVER);
        paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                  [=](float x, float y) {
                      // The maximum with a negated distance cuts the small ellipse out of the
                      // beard, so the mouth line drawn earlier stays visible at 0.5 hr.
                      return std::max(sd_ellipse(x, y, hx, hy + hr * 0.45f, hr * 0.8f, hr * 0.62f),
                                      -sd_ellipse(x, y, hx, hy + hr * 0.42f, hr * 0.3f, hr * 0.14f));
                  },
                  rgb_hex(0x5A3418), 1, BLEND_OVER);
        break;
    }
    default: { // curls and earrings
        for (int k = 0; k < 14; k++) {
            // The fourteen curls go from the left side over the top to the right. They stand about
            // 0.24 hr apart with a radius of 0.3 hr, so they merge into one mass. Each highlight
            // follows its own curl, and the next curl may cover part of it.
            float a = PI * (0.9f + k * 0.086f);
            fill_circle(img, hx + std::cos(a) * hr * 0.9f, hy + std::sin(a) * hr * 0.88f + hr * 0.05f, hr * 0.3f,
                        rgb_hex(0x5A2A10), 1, BLEND_OVER);
            fill_circle(img, hx + std::cos(a) * hr * 0.9f - hr * 0.06f, hy + std::sin(a) * hr * 0.88f, hr * 0.1f,
                        rgb_hex(0x8A4A20), 1, BLEND_OVER);
        }
        for (int s = -1; s <= 1; s += 2)
            paint_sdf(img, cx - R, cy - R, cx + R, cy + R,
                      [=](float x, float y) { return std::fabs(sd_circle(x, y, hx + s * hr * 0.88f, hy + hr * 0.45f, hr * 0.12f)) - hr * 0.03f; },
                      light, 1, BLEND_OVER);
        break;
    }
    }
    // Frame ring.
    Image ring = image_new(img.w, img.h, {0, 0, 0});
    paint_sdf(ring, cx - R - 8, cy - R - 8, cx + R + 8, cy + R + 8,
              [=](float x, float y) { return std::fabs(sd_circle(x, y, cx, cy, R)) - 2; }, light, 1, BLEND_OVER);
    // This must be an independent copy: the blur spreads only the halo, while the sharp ring is
    // still needed for the second addition.
    Image halo = ring;
    image_blur(halo, 3, false);
    image_composite(img, halo, 0.8f, BLEND_ADD);
    image_composite(img, ring, 1, BLEND_ADD);
}

void paint_credit(Image &img, int variant) {
    const Credit &c = credits[variant];
    const float W = 8.0f / 3 * img.h, H = (float)img.h; // the show stretches these wide
    view_set(img, W, H);
    Rgb light = rgb_hex(c.hue_light);
    paint_portrait(img, c, 134, 128, 104);
    TextStyle name{FONT_SANS_BOLD, 98, 1, 0.06f};
    // The name starts at x = 272, so a width of W - 300 leaves 28 units free on the right. The
    // underline below measures the name at this final size.
    name.size = text_fit(c.name, name, W - 300, 98);
    float x = 272;
    glow_text(img, c.name, x, 140, 0, name, light, 4, 1.0f);
    paint_text(img, c.name, x, 140, 0, name, {1, 1, 1}, 1, BLEND_OVER);
    float rule = text_width(c.name, name);
    draw_line(img, x + 2, 160, x + rule, 160, 3, light, 1, BLEND_OVER);
    TextStyle role{FONT_SANS_BOLD, 30, 1, 0.16f};
    role.size = text_fit(c.role, role, W - x - 20, 30);
    paint_text(img, c.role, x + 2, 200, 0, role, light, 1, BLEND_OVER);
    image_black_border(img, 2);
}

// ---- the TF emblem behind the point cloud --------------------------------------------

void paint_emblem(Image &img, int variant) {
    // The cloud scene shows the middle 80% of it at the letterbox's 16:9,
    // mirrored and upside down (negative s scale, grid rows from the
    // bottom), so it is painted upright and then turned half a turn.
    const float W = 16.0f / 9 * img.h, H = (float)img.h;
    view_set(img, W, H);
    float cx = W / 2, cy = H / 2;
    // Lengths multiplied by u are given for a picture 512 high and scale with it.
    float u = H / 512;
    paint_field(img, [&](float x, float y, float &a) {
        float dx = x - cx, dy = y - cy;
        float r = std::sqrt(dx * dx + dy * dy) / H;
        float ang = std::atan2(dy, dx);
        // Eighteen rays, one every 20 degrees, narrowed by the power. The factors 18 here and 3
        // below are whole numbers, so the pattern meets itself without a seam where atan2 jumps
        // from PI to -PI.
        float rays = std::pow(0.5f + 0.5f * std::cos(ang * 18), 6.0f);
        float ring = std::exp(-std::pow((r - 0.36f) * 30, 2)) + 0.6f * std::exp(-std::pow((r - 0.44f) * 50, 2));
        float fade = std::exp(-r * r * 5);
        a = 1;
        Rgb deep = rgb_mix(rgb_hex(0x3A1A8A), rgb_hex(0x0A3A7A), 0.5f + 0.5f * std::sin(ang * 3));
        Rgb c = rgb_scale(deep, (0.35f + 0.65f * rays) * fade * 0.9f);
        c = rgb_add(c, rgb_scale(rgb_hex(0x60B0FF), ring * 0.8f * fade));
        c = rgb_add(c, rgb_scale(rgb_hex(0xFF9A50), std::exp(-r * r * 60) * 0.6f));
        return c;
    }, BLEND_ADD);
    TextStyle tf{FONT_SANS_BOLD, 230 * u, 1, -0.04f};
    // 0.365 is half the capital height of 0.73 used for the word cards, so the letters are centred
    // on cy.
    float base = cy + 230 * u * 0.365f;
    Image outline = image_new(img.w, img.h, {0, 0, 0});
    paint_text(outline, "TF", cx, base, 0.5f, tf, rgb_hex(0xFFB060), 1, BLEND_OVER);
    Image halo = outline;
    image_blur(halo, 10 * u, false);
    image_composite(img, halo, 1.3f, BLEND_ADD);
    paint_text(img, "TF", cx, base, 0.5f, tf, {1, 1, 1}, 1, BLEND_OVER,
               [&](float, float y) { return title_gold(y, base - 170 * u, base); });
    TextStyle ring_text{FONT_SANS_BOLD, 22 * u, 1, 0.5f};
    paint_text(img, "TARNFEST 2005", cx, cy + 205 * u, 0.5f, ring_text, rgb_hex(0x9FD0FF), 0.9f, BLEND_OVER);
    paint_text(img, "ON THE MEADOW", cx, cy - 190 * u, 0.5f, ring_text, rgb_hex(0x9FD0FF), 0.9f, BLEND_OVER);
    // Half a turn.
    Image turned = img;
    // Reading from the copy matters: done in place, the second half of the picture would be read
    // from pixels already replaced. In a row of four, x = 0 takes the pixel from column 3 of the
    // opposite row.
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) image_set(img, x, y, image_get(turned, img.w - 1 - x, img.h - 1 - y));
    // The alpha is derived after the turn, from the same pixels as the colour picture, so the two
    // match point for point.
    if (variant == 1) {
        // Alpha: the emblem's own brightness, lifted so the glow stays soft.
        image_to_grey(img);
        // The clamp comes first because the added layers can exceed 1. The root raises the faint
        // parts most: 0.04 becomes 0.2, while 0 and 1 stay as they are.
        for (float &v : img.px) v = std::sqrt(clamp01(v));
    }
}
