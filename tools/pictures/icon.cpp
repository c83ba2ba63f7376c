// The desktop icon, drawn with the loading screen's moth and lamp.
#include "icon.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

const int windows_icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};
const int windows_icon_size_count = sizeof windows_icon_sizes / sizeof windows_icon_sizes[0];

// The icon at n pixels a side: its colour and its coverage.
static void paint_icon_at(int n, Image &colour, Image &alpha) {
    int big = n * icon_supersampling;
    colour = image_new(big, big, {0, 0, 0});
    alpha = image_new(big, big, {0, 0, 0});
    paint_icon(colour, alpha);
    colour = image_shrink(colour, icon_supersampling);
    alpha = image_shrink(alpha, icon_supersampling);
    image_clamp(colour);
}

bool icons_write(const std::string &dir) {
    for (int i = 0; i < icon_size_count; i++) {
        int n = icon_sizes[i];
        Image colour, alpha;
        paint_icon_at(n, colour, alpha);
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

static void put_le(std::vector<unsigned char> &out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

bool windows_icon_write(const std::string &path) {
    // Each size as a PNG (the icon file's form since Windows Vista), made
    // through a scratch file beside the icon.
    std::vector<std::vector<unsigned char>> images;
    for (int i = 0; i < windows_icon_size_count; i++) {
        Image colour, alpha;
        paint_icon_at(windows_icon_sizes[i], colour, alpha);
        std::string scratch = path + ".part.png";
        if (!png_write_rgba(scratch, colour, alpha)) return false;
        std::ifstream in(scratch, std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        std::remove(scratch.c_str());
    }
    // ICONDIR, one ICONDIRENTRY a size (0 stands for 256), then the images.
    std::vector<unsigned char> file;
    put_le(file, 0, 2);
    put_le(file, 1, 2);
    put_le(file, static_cast<unsigned>(windows_icon_size_count), 2);
    unsigned offset = 6 + 16 * static_cast<unsigned>(windows_icon_size_count);
    for (int i = 0; i < windows_icon_size_count; i++) {
        int n = windows_icon_sizes[i];
        put_le(file, n >= 256 ? 0 : static_cast<unsigned>(n), 1);
        put_le(file, n >= 256 ? 0 : static_cast<unsigned>(n), 1);
        put_le(file, 0, 1);   // no palette
        put_le(file, 0, 1);
        put_le(file, 1, 2);   // planes
        put_le(file, 32, 2);  // bits a pixel
        put_le(file, static_cast<unsigned>(images[i].size()), 4);
        put_le(file, offset, 4);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const std::vector<unsigned char> &image : images) file.insert(file.end(), image.begin(), image.end());
    std::FILE *out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "%s: cannot write the icon\n", path.c_str());
    return ok;
}
