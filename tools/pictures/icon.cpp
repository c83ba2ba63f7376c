// The desktop icon, drawn with the loading screen's moth and lamp.
#include "icon.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "painters.h"
#include "png_file.h"

const int icon_sizes[] = {48, 128, 256};
const int icon_size_count = sizeof icon_sizes / sizeof icon_sizes[0];

// View units across the icon: the moth spans about 324 x 196 of them (wing
// tip to wing tip, antenna tips to the lower wings), leaving room for the
// lamp above it and the tile's edge round it.
static const float icon_view = 380;
// Each pixel is the mean of 4 x 4 painted samples: the dusty wing texture and
// the thin antennae stay smooth at 48 pixels.
static const int icon_supersampling = 4;

void paint_icon(Image &img, Image &alpha) {
    const float S = icon_view;
    const float lamp_y = 58, moth_y = 214;
    view_set(img, S, S);
    // Night air: deep violet, glowing round the lamp.
    paint_field(img, [&](float x, float y, float &a) {
        float dx = (x - S / 2) / S, dy = (y - lamp_y) / S;
        float d2 = dx * dx * 1.4f + dy * dy;
        a = 1;
        return rgb_add(rgb_hex(0x0E0A1C), rgb_scale(rgb_hex(0x3A2070), std::exp(-d2 * 5)));
    }, BLEND_OVER);
    // Quarry strata below the moth.
    for (int band = 0; band < 4; band++) {
        float base = 296 + band * 20;
        uint32_t seed = 700 + band;
        Rgb stone = rgb_mix(rgb_hex(0x4A3626), rgb_hex(0x221812), band / 3.0f);
        paint_field(img, [&](float x, float y, float &a) {
            float top = base + (fbm2(x / 70, band * 3.1f, 3, seed) - 0.5f) * 28;
            a = smoothstep(top - 1.5f, top + 1.5f, y) * 0.8f;
            float edge = std::exp(-std::fabs(y - top) / 3);
            return rgb_add(stone, rgb_scale(rgb_hex(0x8A5A30), edge * 0.6f));
        }, BLEND_OVER);
    }
    // The lamp: a warm halo, a white-hot core and faint rays.
    for (int i = 0; i < 16; i++) {
        float a = i * PI / 8 + 0.2f;
        float len = i % 2 ? 60 : 95;
        draw_line(img, S / 2, lamp_y, S / 2 + std::cos(a) * len, lamp_y + std::sin(a) * len, 3,
                  rgb_hex(0xFFD090), 0.22f, BLEND_ADD);
    }
    glow_spot(img, S / 2, lamp_y, 110, rgb_hex(0xFFB060), 0.6f, BLEND_ADD);
    glow_spot(img, S / 2, lamp_y, 34, rgb_hex(0xFFF2D0), 1.0f, BLEND_ADD);
    paint_moth(img, S / 2, moth_y);
    // The tile: a rounded square with a thin ember rim; outside it the icon
    // is transparent.
    const float half = S / 2 - 8, corner = 64;
    Sdf tile = [=](float x, float y) { return sd_box(x, y, S / 2, S / 2, half, half, corner); };
    paint_sdf(img, 0, 0, S, S, [&](float x, float y) { return std::fabs(tile(x, y) + 3) - 1.5f; },
              rgb_hex(0xFF9A3A), 0.7f, BLEND_ADD);
    view_set(alpha, S, S);
    paint_sdf(alpha, 0, 0, S, S, tile, {1, 1, 1}, 1, BLEND_OVER);
}

bool icons_write(const std::string &dir) {
    for (int i = 0; i < icon_size_count; i++) {
        int n = icon_sizes[i], big = n * icon_supersampling;
        Image colour = image_new(big, big, {0, 0, 0}), alpha = image_new(big, big, {0, 0, 0});
        paint_icon(colour, alpha);
        colour = image_shrink(colour, icon_supersampling);
        alpha = image_shrink(alpha, icon_supersampling);
        image_clamp(colour);
        std::string folder = dir + "/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
        if (!png_write_rgba(folder + "/quarrymoth.png", colour, alpha)) return false;
    }
    return true;
}
