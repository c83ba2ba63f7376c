// Dancing-figure animation frames: five short loops of a glowing dancer,
// each frame a pose at its phase of the loop, so that stepping the files in
// order plays the dance.
//
//   f_001..f_006      bounce and point (6 frames, a full cycle)
//   ff_001..ff_008    arms waving overhead, knees up (8 frames, a full cycle)
//   ani00_01..02      jumping jack (2 frames)
//   ani01_01..04      a sway from one side to the other (4 frames, the show
//                     plays them forwards and back)
//   ani02_01..02      robot arms (2 frames)
//
// The show adds these to the frame with clamped edges at 4:3, mirrored now
// and then, so the dancer glows on black and the picture's border is black.
#include <algorithm>
#include <cmath>
#include <vector>

#include "painters.h"

static const float W = 4.0f / 3 * 256, H = 256;

// Angles in turns, 0 pointing straight down, positive towards screen right.
struct Pose {
    float hip_x, hip_y;      // view units
    float torso;             // lean of the spine
    float head;              // extra tilt of the head
    float arm[2][2];         // [left, right][upper, fore]
    float leg[2][2];         // [left, right][thigh, shin]
};

struct Capsule {
    float ax, ay, bx, by, r;
};

static const float torso_len = 62, upper_arm = 34, fore_arm = 32, thigh = 44, shin = 42, head_r = 17;

static void limb_end(float x, float y, float turns, float len, float &ex, float &ey) {
    float a = turns * 2 * PI;
    ex = x + std::sin(a) * len;
    ey = y + std::cos(a) * len;
}

static std::vector<Capsule> body_of(const Pose &p) {
    std::vector<Capsule> parts;
    float nx, ny;
    limb_end(p.hip_x, p.hip_y, 0.5f + p.torso, torso_len, nx, ny); // spine points up
    parts.push_back({p.hip_x, p.hip_y, nx, ny, 15});
    float hx, hy;
    limb_end(nx, ny, 0.5f + p.torso + p.head, head_r + 8, hx, hy);
    parts.push_back({hx, hy, hx, hy, head_r});
    parts.push_back({nx, ny, hx, hy, 6});
    for (int side = 0; side < 2; side++) {
        float s = side ? 1.0f : -1.0f;
        float sx = nx + s * 13 * std::cos(p.torso * 2 * PI), sy = ny + 6 + s * 13 * std::sin(p.torso * 2 * PI);
        float ex, ey, wx, wy;
        limb_end(sx, sy, p.arm[side][0], upper_arm, ex, ey);
        limb_end(ex, ey, p.arm[side][1], fore_arm, wx, wy);
        parts.push_back({sx, sy, ex, ey, 7});
        parts.push_back({ex, ey, wx, wy, 6});
        parts.push_back({wx, wy, wx, wy, 7});
        float gx = p.hip_x + s * 9, gy = p.hip_y + 2;
        float kx, ky, fx, fy;
        limb_end(gx, gy, p.leg[side][0], thigh, kx, ky);
        limb_end(kx, ky, p.leg[side][1], shin, fx, fy);
        parts.push_back({gx, gy, kx, ky, 10});
        parts.push_back({kx, ky, fx, fy, 8});
        parts.push_back({fx, fy, fx + s * 10, fy + 2, 5});
    }
    return parts;
}

static float body_sdf(const std::vector<Capsule> &parts, float x, float y) {
    float d = 1e30f;
    for (const Capsule &c : parts) d = std::min(d, sd_segment(x, y, c.ax, c.ay, c.bx, c.by, c.r));
    return d;
}

// The pose of loop `loop` at phase p (0..1, one cycle).
static Pose pose_at(int loop, float p) {
    float s = std::sin(p * 2 * PI), c = std::cos(p * 2 * PI);
    float bounce = std::fabs(std::sin(p * 2 * PI));
    Pose q{};
    q.hip_x = W / 2;
    q.hip_y = 150;
    switch (loop) {
    case 0: // bounce and point: right arm punches up and down, hips sway
        q.hip_x += 10 * s;
        q.hip_y += 10 * bounce;
        q.torso = -0.02f * s;
        q.head = 0.03f * c;
        q.arm[1][0] = 0.32f + 0.12f * c;
        q.arm[1][1] = 0.42f + 0.06f * c;
        q.arm[0][0] = -0.12f;
        q.arm[0][1] = 0.12f;
        q.leg[0][0] = -0.04f + 0.05f * s;
        q.leg[0][1] = -0.02f + 0.05f * std::max(0.0f, -s);
        q.leg[1][0] = 0.04f + 0.05f * s;
        q.leg[1][1] = 0.02f - 0.05f * std::max(0.0f, s);
        break;
    case 1: // arms wave overhead in turn, knees lift in turn
        q.hip_y += 6 * bounce;
        q.torso = 0.03f * s;
        q.head = -0.04f * s;
        q.arm[0][0] = -0.38f - 0.08f * s;
        q.arm[0][1] = -0.46f + 0.12f * c;
        q.arm[1][0] = 0.38f - 0.08f * s;
        q.arm[1][1] = 0.46f + 0.12f * c;
        q.leg[0][0] = -0.03f - 0.12f * std::max(0.0f, s);
        q.leg[0][1] = 0.06f * std::max(0.0f, s);
        q.leg[1][0] = 0.03f + 0.12f * std::max(0.0f, -s);
        q.leg[1][1] = -0.06f * std::max(0.0f, -s);
        break;
    case 2: { // jumping jack: p 0 closed, p 0.5 open
        float k = 0.5f - 0.5f * c;
        q.hip_y -= 14 * k;
        q.arm[0][0] = -0.06f - 0.36f * k;
        q.arm[0][1] = -0.04f - 0.4f * k;
        q.arm[1][0] = 0.06f + 0.36f * k;
        q.arm[1][1] = 0.04f + 0.4f * k;
        q.leg[0][0] = -0.02f - 0.07f * k;
        q.leg[0][1] = -0.02f - 0.05f * k;
        q.leg[1][0] = 0.02f + 0.07f * k;
        q.leg[1][1] = 0.02f + 0.05f * k;
        break;
    }
    case 3: { // sway: p 0 leaning left, arms left; p 1 leaning right
        float k = p * 2 - 1;
        q.hip_x -= 18 * k;
        q.torso = 0.06f * k;
        q.head = 0.04f * k;
        q.arm[0][0] = -0.2f + 0.38f * k;
        q.arm[0][1] = -0.35f + 0.55f * k;
        q.arm[1][0] = 0.2f + 0.38f * k;
        q.arm[1][1] = 0.35f + 0.55f * k;
        q.leg[0][0] = -0.05f + 0.03f * k;
        q.leg[0][1] = -0.02f + 0.03f * k;
        q.leg[1][0] = 0.05f + 0.03f * k;
        q.leg[1][1] = 0.02f + 0.03f * k;
        break;
    }
    default: { // robot: forearms snap between up and down
        float k = c > 0 ? 1.0f : -1.0f;
        q.hip_y += 4 * (k > 0);
        q.head = 0.03f * k;
        q.arm[0][0] = -0.25f;
        q.arm[0][1] = -0.25f - 0.25f * k;
        q.arm[1][0] = 0.25f;
        q.arm[1][1] = 0.25f - 0.25f * k;
        q.leg[0][0] = -0.06f;
        q.leg[0][1] = -0.06f;
        q.leg[1][0] = 0.06f;
        q.leg[1][1] = 0.06f;
        break;
    }
    }
    return q;
}

struct LoopLook {
    int frames;
    float phase_of_last; // phase of the last frame: 1 - 1/n for cycles, 1 for the sway
    uint32_t top, bottom, glow;
};

static const LoopLook looks[5] = {
    {6, 5.0f / 6, 0xFFF0A0, 0xFF5A10, 0xFF8020},
    {8, 7.0f / 8, 0x90F8FF, 0xE040FF, 0x40A0FF},
    {2, 0.5f, 0xFFFFFF, 0x70B0FF, 0x80C0FF},
    {4, 1.0f, 0xE8FF90, 0x30C050, 0x60FF60},
    {2, 0.5f, 0xFFD0E0, 0xFF3050, 0xFF3060},
};

static void paint_figure(Image &layer, const Pose &pose, float alpha) {
    std::vector<Capsule> parts = body_of(pose);
    float x0 = W, y0 = H, x1 = 0, y1 = 0;
    for (const Capsule &c : parts) {
        x0 = std::min({x0, c.ax - c.r, c.bx - c.r});
        y0 = std::min({y0, c.ay - c.r, c.by - c.r});
        x1 = std::max({x1, c.ax + c.r, c.bx + c.r});
        y1 = std::max({y1, c.ay + c.r, c.by + c.r});
    }
    paint_sdf(layer, x0, y0, x1, y1, [&](float x, float y) { return body_sdf(parts, x, y); }, {1, 1, 1}, alpha,
              BLEND_MAX);
}

void paint_dancer(Image &img, int variant) {
    int loop = variant / 16, frame = variant % 16;
    const LoopLook &look = looks[loop];
    float phase = look.frames == 1 ? 0 : look.phase_of_last * frame / (look.frames - 1);
    if (loop == 3) phase = frame / 3.0f; // the sway runs from one extreme to the other
    Pose pose = pose_at(loop, phase);
    Image big = image_new(img.w * 2, img.h * 2, {0, 0, 0});
    view_set(big, W, H);
    // Floor light: a pool under the feet.
    glow_spot(big, W / 2, 236, 120, rgb_scale(rgb_hex(look.glow), 0.55f), 1, BLEND_ADD);
    // Motion ghosts of the two previous moments of the smooth loops (the
    // two-frame loops snap between poses, the sway is played both ways).
    Image ghost = image_new(big.w, big.h, {0, 0, 0});
    if (look.frames > 4) {
        float step = 1.0f / (look.frames * 2);
        paint_figure(ghost, pose_at(loop, phase - 2 * step), 0.25f);
        paint_figure(ghost, pose_at(loop, phase - step), 0.45f);
    }
    Image mask = image_new(big.w, big.h, {0, 0, 0});
    paint_figure(mask, pose, 1);
    // Glow around the body.
    Image halo = mask;
    image_composite(halo, ghost, 1, BLEND_MAX);
    image_blur(halo, 14, false);
    Rgb glow = rgb_hex(look.glow);
    Rgb top = rgb_hex(look.top), bottom = rgb_hex(look.bottom);
    for (int y = 0; y < big.h; y++) {
        float t = clamp01((y * view.ky - 40) / 200);
        Rgb body = rgb_mix(top, bottom, t);
        for (int x = 0; x < big.w; x++) {
            size_t i = ((size_t)y * big.w + x) * 3;
            float m = mask.px[i], g = ghost.px[i], h = halo.px[i];
            Rgb c = image_get(big, x, y);
            c = rgb_add(c, rgb_scale(glow, h * 1.4f));
            c = rgb_add(c, rgb_scale(rgb_mix(body, glow, 0.5f), g * 0.6f));
            c = rgb_mix(c, body, m);
            image_set(big, x, y, c);
        }
    }
    img = image_shrink(big, 2);
    image_vignette(img, 1.0f, 8);
    image_black_border(img, 2);
}
