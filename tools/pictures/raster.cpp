/*
 * Paints into float RGB images in memory: colour arithmetic, whole-image filters, shapes,
 * gradients and repeatable noise. Shape calls such as fill_circle wrap a distance function in a
 * lambda and pass it to paint_sdf, which turns distance into edge coverage and mixes the colour in
 * through blend_into. Shapes, fields, glows and image_reframe read the scale in the thread's view,
 * so view_set has to run first on that thread for the image size in use, unless plain pixel units
 * will do. Random draws advance an explicit Rng, while noise depends on position and seed alone.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

thread_local View view;

// ---- colours -------------------------------------------------------------

Rgb rgb_hex(uint32_t hex) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f};
}

Rgb rgb_mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb rgb_scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb rgb_add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Splits the hue circle into six sectors, with f the position inside one. Hue 1.25 at full sat and
// val gives h = 1.5, sector 1, f = 0.5 and so (0.5, 1, 0).
Rgb rgb_hsv(float hue, float sat, float val) {
    float h = (hue - std::floor(hue)) * 6.0f;
    int i = (int)h;
    float f = h - i;
    float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    // A tiny negative hue can round to h = 6 exactly; the modulo brings it back to sector 0.
    switch (i % 6) {
    case 0: return {val, t, p};
    case 1: return {q, val, p};
    case 2: return {p, val, t};
    case 3: return {p, q, val};
    case 4: return {t, p, val};
    default: return {val, p, q};
    }
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Cubic ease with zero slope at both ends; e0 and e1 must differ. For edges 0 and 2, v = 0.5 gives
// t = 0.25 and a result of 0.15625. With e0 above e1 the ramp falls instead.
float smoothstep(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// ---- images --------------------------------------------------------------

Image image_new(int w, int h, Rgb fill) {
    Image img;
    img.w = w;
    img.h = h;
    img.px.resize((size_t)w * h * 3);
    for (size_t i = 0; i < (size_t)w * h; i++) {
        img.px[i * 3] = fill.r;
        img.px[i * 3 + 1] = fill.g;
        img.px[i * 3 + 2] = fill.b;
    }
    return img;
}

Rgb image_get(const Image &img, int x, int y) {
    const float *p = &img.px[((size_t)y * img.w + x) * 3];
    return {p[0], p[1], p[2]};
}

void image_set(Image &img, int x, int y, Rgb c) {
    float *p = &img.px[((size_t)y * img.w + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

// In each mode a = 0 leaves a non-negative p as it was, up to rounding. Results are not clamped,
// so BLEND_ADD can go past 1 and stay there until image_clamp or the file writer cuts it.
static inline void blend_into(float *p, Rgb c, float a, BlendMode mode) {
    switch (mode) {
    case BLEND_OVER:
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
        break;
    case BLEND_ADD:
        p[0] += c.r * a;
        p[1] += c.g * a;
        p[2] += c.b * a;
        break;
    case BLEND_MULTIPLY:
        // The factor slides from 1 at a = 0 to the colour itself at a = 1.
        p[0] *= 1 + (c.r - 1) * a;
        p[1] *= 1 + (c.g - 1) * a;
        p[2] *= 1 + (c.b - 1) * a;
        break;
    case BLEND_SCREEN:
        p[0] = 1 - (1 - p[0]) * (1 - c.r * a);
        p[1] = 1 - (1 - p[1]) * (1 - c.g * a);
        p[2] = 1 - (1 - p[2]) * (1 - c.b * a);
        break;
    case BLEND_MAX:
        p[0] = std::max(p[0], c.r * a);
        p[1] = std::max(p[1], c.g * a);
        p[2] = std::max(p[2], c.b * a);
        break;
    }
}

void image_blend(Image &img, int x, int y, Rgb c, float a, BlendMode mode) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
    blend_into(&img.px[((size_t)y * img.w + x) * 3], c, a, mode);
}

Rgb image_sample(const Image &img, float x, float y, bool wrap) {
    // Pixel centres lie at half units, so x = 0.5 returns column 0 unmixed and x = 1.0 the mean of
    // columns 0 and 1.
    x -= 0.5f;
    y -= 0.5f;
    int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) -> Rgb {
        if (wrap) {
            // The remainder of a negative index is negative or zero in C++, hence the second step:
            // -1 in a width of 8 gives -1, then 7.
            xi = ((xi % img.w) + img.w) % img.w;
            yi = ((yi % img.h) + img.h) % img.h;
        } else {
            xi = std::clamp(xi, 0, img.w - 1);
            yi = std::clamp(yi, 0, img.h - 1);
        }
        return image_get(img, xi, yi);
    };
    Rgb top = rgb_mix(at(x0, y0), at(x0 + 1, y0), fx);
    Rgb bottom = rgb_mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return rgb_mix(top, bottom, fy);
}

void image_composite(Image &dst, const Image &src, float k, BlendMode mode) {
    for (size_t i = 0; i < (size_t)dst.w * dst.h; i++) {
        Rgb c = {src.px[i * 3], src.px[i * 3 + 1], src.px[i * 3 + 2]};
        blend_into(&dst.px[i * 3], c, k, mode);
    }
}

Image image_shrink(const Image &img, int factor) {
    // Integer division drops leftover columns and rows: 5 pixels by a factor of 2 give 2, and the
    // fifth is never read.
    Image out = image_new(img.w / factor, img.h / factor, {0, 0, 0});
    float norm = 1.0f / (factor * factor);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            float s[3] = {0, 0, 0};
            for (int j = 0; j < factor; j++)
                for (int i = 0; i < factor; i++) {
                    const float *p = &img.px[((size_t)(y * factor + j) * img.w + x * factor + i) * 3];
                    s[0] += p[0];
                    s[1] += p[1];
                    s[2] += p[2];
                }
            image_set(out, x, y, {s[0] * norm, s[1] * norm, s[2] * norm});
        }
    return out;
}

Image image_resize(const Image &img, int w, int h) {
    // Shrinks by whole factors first so that bilinear sampling does not alias.
    Image src = img;
    // Both axes must allow the halving. From 1024 square to 200 square this goes to 512 and 256,
    // then stops because 256 is less than 400; bilinear sampling does the rest.
    while (src.w >= 2 * w && src.h >= 2 * h && src.w % 2 == 0 && src.h % 2 == 0)
        src = image_shrink(src, 2);
    Image out = image_new(w, h, {0, 0, 0});
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            image_set(out, x, y,
                      image_sample(src, (x + 0.5f) * src.w / w, (y + 0.5f) * src.h / h, false));
    return out;
}

// Averages one channel along one row or column with a running sum, so the cost per pixel does not
// grow with hw. Stride is the step in floats between neighbours: 3 along a row, three times the
// width down a column.
static void box_pass(float *line, int n, int stride, int hw, bool wrap, std::vector<float> &tmp) {
    tmp.resize(n);
    // The line is overwritten as the window moves, so the original values have to be read from a
    // copy.
    for (int i = 0; i < n; i++) tmp[i] = line[(size_t)i * stride];
    // The divisor is the full window even where it hangs over an end. Without wrap the missing
    // samples count as 0, which darkens the borders.
    float norm = 1.0f / (2 * hw + 1);
    float sum = 0;
    auto at = [&](int i) -> float {
        if (wrap) return tmp[((i % n) + n) % n];
        return (i < 0 || i >= n) ? 0.0f : tmp[i];
    };
    for (int i = -hw; i <= hw; i++) sum += at(i);
    for (int i = 0; i < n; i++) {
        // The sum covers i - hw to i + hw here; afterwards one sample enters on the right and one
        // leaves on the left.
        line[(size_t)i * stride] = sum * norm;
        sum += at(i + hw + 1) - at(i - hw);
    }
}

void image_blur(Image &img, float radius, bool wrap) {
    // Three box passes approximate a Gaussian of this standard deviation.
    int hw = std::max(1, (int)std::lround(radius * 0.9f));
    // The half width is at least 1, so even a radius of 0 blurs. Three passes with half width hw
    // have a deviation of sqrt(hw * (hw + 1)): radius 10 gives hw = 9 and about 9.5.
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; pass++) {
        for (int c = 0; c < 3; c++) {
            for (int y = 0; y < img.h; y++)
                box_pass(&img.px[(size_t)y * img.w * 3 + c], img.w, 3, hw, wrap, tmp);
            for (int x = 0; x < img.w; x++)
                box_pass(&img.px[(size_t)x * 3 + c], img.h, img.w * 3, hw, wrap, tmp);
        }
    }
}

void image_vignette(Image &img, float strength, float power) {
    // Separable falloff: flat over most of the picture, dropping steeply near
    // each edge, so the corners darken without a rounded-screen look.
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            // Both run from 0 at the centre to nearly 1 at the border. With strength 1 and power
            // 4, halfway out still keeps 0.9375 of the light.
            float u = std::fabs((x + 0.5f) / img.w * 2 - 1), v = std::fabs((y + 0.5f) / img.h * 2 - 1);
            float k = clamp01(1 - strength * std::pow(u, power)) * clamp01(1 - strength * std::pow(v, power));
            float *p = &img.px[((size_t)y * img.w + x) * 3];
            p[0] *= k;
            p[1] *= k;
            p[2] *= k;
        }
}

void image_reframe(Image &img, float angle, float zoom, float dx, float dy) {
    // Each target pixel looks up its source position, so the source must be a copy that the loop
    // does not change.
    Image src = img;
    float cx = img.w * view.kx / 2, cy = img.h * view.ky / 2;
    float cs = std::cos(angle), sn = std::sin(angle);
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            // Turning happens in view units; in pixels a stretched picture would shear. The
            // mapping is the inverse one, hence the division: at zoom 2 without rotation or shift,
            // a pixel 10 units right of the centre reads 5 units right.
            float vx = (x + 0.5f) * view.kx - cx, vy = (y + 0.5f) * view.ky - cy;
            float sx = (vx * cs + vy * sn) / zoom + cx + dx, sy = (-vx * sn + vy * cs) / zoom + cy + dy;
            image_set(img, x, y, image_sample(src, sx / view.kx, sy / view.ky, false));
        }
}

void image_black_border(Image &img, int width) {
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (x < width || y < width || x >= img.w - width || y >= img.h - width)
                image_set(img, x, y, {0, 0, 0});
}

void image_to_grey(Image &img) {
    for (size_t i = 0; i < (size_t)img.w * img.h; i++) {
        float *p = &img.px[i * 3];
        float g = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        p[0] = p[1] = p[2] = g;
    }
}

void image_clamp(Image &img) {
    for (float &v : img.px) v = clamp01(v);
}

void image_grain(Image &img, uint64_t seed, float amount) {
    // Adding 1 keeps seed 0 from producing state 0, which the xorshift steps can never leave.
    Rng r{seed * 0x9E3779B97F4A7C15ull + 1};
    for (size_t i = 0; i < (size_t)img.w * img.h; i++) {
        // The sum of two uniform draws less 1 has a triangular spread around 0, so small changes
        // are likelier than large ones.
        float n = (rng_float(r) + rng_float(r) - 1) * amount;
        // One n serves all three channels, weighted 0.8, 1.0 and 1.2, so the grain is strongest in
        // blue.
        for (int c = 0; c < 3; c++) img.px[i * 3 + c] += n * (0.8f + 0.2f * c);
    }
}

// ---- view and shapes -------------------------------------------------------

void view_set(const Image &img, float vw, float vh) {
    view.kx = vw / img.w;
    view.ky = vh / img.h;
    // The coarser axis sets the edge width, as pixels need not be square in view units.
    view.aa = std::max(view.kx, view.ky);
}

void paint_sdf(Image &img, float x0, float y0, float x1, float y1, const Sdf &sdf, Rgb c,
               float alpha, BlendMode mode, float soft) {
    // Converts the view rectangle to pixels, with a margin of one for the edge, and clips it to
    // the image. Any spread from soft beyond that has to be in the caller's rectangle already.
    int px0 = std::max(0, (int)std::floor(x0 / view.kx) - 1);
    int py0 = std::max(0, (int)std::floor(y0 / view.ky) - 1);
    int px1 = std::min(img.w - 1, (int)std::ceil(x1 / view.kx) + 1);
    int py1 = std::min(img.h - 1, (int)std::ceil(y1 / view.ky) + 1);
    // Outside this band coverage is plainly 0 or 1, which saves the two extra sdf calls. It is
    // wider than the ramp below for distances that change by at most one unit per view unit.
    float band = 2 * view.aa + soft;
    for (int y = py0; y <= py1; y++)
        for (int x = px0; x <= px1; x++) {
            float vx = (x + 0.5f) * view.kx, vy = (y + 0.5f) * view.ky;
            float d = sdf(vx, vy);
            float cov;
            if (d > band) continue;
            if (d < -band) {
                cov = 1;
            } else {
                // Edge width from the distance gradient in pixel steps, so
                // the edge is one pixel wide whatever the view's stretch.
                float gx = sdf(vx + view.kx, vy) - d, gy = sdf(vx, vy + view.ky) - d;
                float g = std::sqrt(gx * gx + gy * gy);
                // Where the distance is locally flat the gradient vanishes; the view's edge width
                // then avoids a division by zero.
                if (g < 1e-6f) g = view.aa;
                // Coverage is one half on the outline itself. With g = 1 and soft = 0, d = 0.25
                // gives 0.25 and d = -0.5 gives 1.
                cov = clamp01(0.5f - d / (g + soft));
            }
            if (cov > 0) blend_into(&img.px[((size_t)y * img.w + x) * 3], c, cov * alpha, mode);
        }
}

void paint_field(Image &img, const std::function<Rgb(float, float, float &)> &fn, BlendMode mode) {
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            // The weight starts at 1, so a callback that leaves it alone paints at full strength.
            float a = 1;
            Rgb c = fn((x + 0.5f) * view.kx, (y + 0.5f) * view.ky, a);
            if (a > 0) blend_into(&img.px[((size_t)y * img.w + x) * 3], c, a, mode);
        }
}

float sd_circle(float x, float y, float cx, float cy, float r) {
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r;
}

// Exact on the outline, but elsewhere scaled by the smaller radius. For radii 4 and 1, the point 8
// along the long axis yields 1 where the real distance is 4. Both radii must be nonzero.
float sd_ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float k = std::sqrt(dx * dx + dy * dy);
    return (k - 1) * std::min(rx, ry);
}

float sd_box(float x, float y, float cx, float cy, float hw, float hh, float round) {
    // Shrinks the box by round and takes round off the distance at the end, so corners curve while
    // the sides stay at hw and hh. Round should not exceed either.
    float dx = std::fabs(x - cx) - hw + round, dy = std::fabs(y - cy) - hh + round;
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - round;
}

float sd_segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping the projection to the segment gives round caps; a segment of zero length becomes a
    // circle around a.
    float h = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
    float ex = px - dx * h, ey = py - dy * h;
    return std::sqrt(ex * ex + ey * ey) - r;
}

float sd_polygon(float x, float y, const float *xy, int n) {
    float d = 1e30f;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        float ax = xy[j * 2], ay = xy[j * 2 + 1], bx = xy[i * 2], by = xy[i * 2 + 1];
        d = std::min(d, sd_segment(x, y, ax, ay, bx, by, 0));
        // Even-odd test: each edge crossed to the right of the point flips inside. The first
        // condition also rules out horizontal edges, so the division never sees ay equal to by.
        if ((by > y) != (ay > y) && x < (ax - bx) * (y - by) / (ay - by) + bx) inside = !inside;
    }
    return inside ? -d : d;
}

void fill_circle(Image &img, float cx, float cy, float r, Rgb c, float a, BlendMode m) {
    paint_sdf(img, cx - r, cy - r, cx + r, cy + r,
              [=](float x, float y) { return sd_circle(x, y, cx, cy, r); }, c, a, m);
}

void fill_box(Image &img, float x0, float y0, float x1, float y1, Rgb c, float a, BlendMode m) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    paint_sdf(img, x0, y0, x1, y1, [=](float x, float y) { return sd_box(x, y, cx, cy, hw, hh, 0); },
              c, a, m);
}

void draw_line(Image &img, float ax, float ay, float bx, float by, float width, Rgb c, float a,
               BlendMode m) {
    float r = width / 2;
    paint_sdf(img, std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r,
              std::max(ay, by) + r,
              [=](float x, float y) { return sd_segment(x, y, ax, ay, bx, by, r); }, c, a, m);
}

void fill_polygon(Image &img, const std::vector<float> &xy, Rgb c, float a, BlendMode m) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    // The lambda keeps only this raw pointer, which is enough because paint_sdf finishes before xy
    // can go away.
    const float *pts = xy.data();
    int n = (int)xy.size() / 2;
    paint_sdf(img, x0, y0, x1, y1, [=](float x, float y) { return sd_polygon(x, y, pts, n); }, c,
              a, m);
}

void glow_spot(Image &img, float cx, float cy, float r, Rgb c, float a, BlendMode m) {
    int px0 = std::max(0, (int)std::floor((cx - r) / view.kx));
    int py0 = std::max(0, (int)std::floor((cy - r) / view.ky));
    int px1 = std::min(img.w - 1, (int)std::ceil((cx + r) / view.kx));
    int py1 = std::min(img.h - 1, (int)std::ceil((cy + r) / view.ky));
    for (int y = py0; y <= py1; y++)
        for (int x = px0; x <= px1; x++) {
            float dx = ((x + 0.5f) * view.kx - cx) / r, dy = ((y + 0.5f) * view.ky - cy) / r;
            float d2 = dx * dx + dy * dy;
            if (d2 >= 1) continue;
            // Smooth bell that reaches zero exactly at the radius.
            float k = (1 - d2) * (1 - d2);
            // The weight is (1 - d2) to the fourth power: at half the radius d2 is 0.25 and the
            // weight about 0.32.
            k = k * k;
            blend_into(&img.px[((size_t)y * img.w + x) * 3], c, k * a, m);
        }
}

void fill_vertical_gradient(Image &img, const Rgb *stops, const float *at, int n) {
    float vh = img.h * view.ky;
    for (int y = 0; y < img.h; y++) {
        float v = (y + 0.5f) * view.ky / vh;
        Rgb c = stops[0];
        // Positions in at must ascend, as fractions of the height. A row on a shared stop matches
        // both intervals and gets the same colour from each; rows above at[0] keep the first
        // colour.
        for (int i = 0; i + 1 < n; i++)
            if (v >= at[i] && v <= at[i + 1]) {
                float t = (v - at[i]) / (at[i + 1] - at[i]);
                c = rgb_mix(stops[i], stops[i + 1], t * t * (3 - 2 * t));
            }
        if (v > at[n - 1]) c = stops[n - 1];
        for (int x = 0; x < img.w; x++) image_set(img, x, y, c);
    }
}

// ---- random numbers and noise ---------------------------------------------

static uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

Rng rng_seeded(const char *text, uint64_t salt) {
    uint64_t h = 1469598103934665603ull; // FNV-1a offset basis
    // The unsigned cast gives bytes above 127 the same hash whether plain char is signed or not.
    for (const char *p = text; *p; p++) h = (h ^ (unsigned char)*p) * 1099511628211ull;
    // The salt is scrambled before it is mixed in, so neighbouring salts lead to unrelated
    // sequences. State 0 is replaced, since the generator would return only zeros from it.
    uint64_t s = splitmix(h ^ splitmix(salt));
    return Rng{s ? s : 1};
}

uint32_t rng_u32(Rng &r) {
    // xorshift64*
    r.s ^= r.s >> 12;
    r.s ^= r.s << 25;
    r.s ^= r.s >> 27;
    return (uint32_t)((r.s * 2685821657736338717ull) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216.
// Converting all 32 bits could round up to 1.
float rng_float(Rng &r) { return (rng_u32(r) >> 8) * (1.0f / 16777216.0f); }

float rng_range(Rng &r, float a, float b) { return a + (b - a) * rng_float(r); }

// Requires n above 0, because the remainder by 0 is undefined.
int rng_int(Rng &r, int n) { return (int)(rng_u32(r) % (uint32_t)n); }

// Hashes in unsigned arithmetic, where negative coordinates and overflow simply wrap. Dividing by
// the largest 24-bit value lets the result reach both 0 and 1.
static float lattice(int x, int y, uint32_t seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

static float noise_at(float x, float y, int period, uint32_t seed) {
    int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    float fx = x - x0, fy = y - y0;
    // The quintic fade has zero slope and curvature at the lattice points, which hides the seams
    // between cells.
    fx = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    fy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    int x1 = x0 + 1, y1 = y0 + 1;
    // Wraps the corners only after the fractions are taken. With period 4, x = 3.5 and x = -0.5
    // both blend columns 3 and 0; period 0 means no repeat.
    if (period > 0) {
        x0 = ((x0 % period) + period) % period;
        x1 = ((x1 % period) + period) % period;
        y0 = ((y0 % period) + period) % period;
        y1 = ((y1 % period) + period) % period;
    }
    float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float hash2(int x, int y, uint32_t seed) { return lattice(x, y, seed); }

float noise2(float x, float y, uint32_t seed) { return noise_at(x, y, 0, seed); }

float noise2_periodic(float x, float y, int period, uint32_t seed) {
    return noise_at(x, y, period, seed);
}

float fbm2(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        // Each octave gets its own seed, so the layers do not repeat one pattern at several sizes.
        sum += amp * noise_at(x, y, 0, seed + i * 101);
        norm += amp;
        // A factor slightly off 2 keeps the lattices of successive octaves from lining up
        // regularly.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // Dividing by the summed weights, 0.875 for three octaves, keeps the result in 0..1. At least
    // one octave is needed, or this is 0 / 0.
    return sum / norm;
}

float fbm2_periodic(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        sum += amp * noise_at(x, y, period, seed + i * 101);
        norm += amp;
        x *= 2;
        y *= 2;
        // The period doubles with the frequency, so period 4 becomes 8 cells over the same 4 input
        // units and each octave still tiles. The factor must be exactly 2 here.
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}
