// The painters of the picture generator: one routine per kind of picture,
// each filling an Image of the size the picture table gives it. The
// `variant` argument picks the member of a family (which word card, which
// photograph, which animation frame, colour or alpha of a pair).
//
// Invariants callers rely on:
// - A painter depends only on its image size and variant (every random
//   number comes from an Rng seeded from a fixed text), so repeated runs
//   paint identical pixels.
// - Colour pictures that the show draws additively and clamped keep black
//   edges; multiply masks keep white where the picture must stay; alpha
//   pictures are grey, white where the colour picture shows.
#pragma once

#include "raster.h"

using Painter = void (*)(Image &img, int variant);

// Title art and lettering (title_art.cpp).
void paint_loader_screen(Image &img, int variant);
void paint_end_card(Image &img, int variant);
void paint_word_card(Image &img, int variant); // variant: index into the card words
void paint_monogram(Image &img, int variant);
void paint_credit(Image &img, int variant);    // 0 ROWAN, 1 ALDER, 2 BIRCH, 3 HAZEL
void paint_emblem(Image &img, int variant);    // 0 colour, 1 alpha
// The loading screen's moth, body at (cx, cy) in view units; cx must be the
// middle of the view (the wings mirror about it). Also on the desktop icon.
void paint_moth(Image &img, float cx, float cy);

// Pixel-art aliens of the three platforms (platform_aliens.cpp).
void paint_alien(Image &img, int variant); // 0 C64, 1 VGA PC, 2 Amiga

// Party photographs (party_photos.cpp).
void paint_photo(Image &img, int variant);      // variant: the photo's number
void paint_photo_mask(Image &img, int variant); // soft-edged alpha for a photo

// Dancing-figure animation frames (dancers.cpp).
// variant = loop * 16 + frame, loops in the order f, ff, ani00, ani01, ani02.
void paint_dancer(Image &img, int variant);

// Sprites, masks and the record (sprites.cpp).
void paint_face(Image &img, int variant); // 0 face colour, 1 face alpha, 2/3 the alien face
void paint_ball(Image &img, int variant); // 0..3: the four ball textures
void paint_light(Image &img, int variant);
void paint_highlight(Image &img, int variant);
void paint_vinyl(Image &img, int variant); // 0 colour, 1 alpha

// Backgrounds, maps and test textures (backdrops.cpp).
void paint_stars(Image &img, int variant);
void paint_spiral(Image &img, int variant);     // 0 spiral, 1 the flash spiral
void paint_chrome_map(Image &img, int variant); // 0..2
void paint_test_texture(Image &img, int variant); // 0..2: ttest1..3
void paint_colour_clouds(Image &img, int variant);
void paint_stripes(Image &img, int variant);
void paint_light_streak(Image &img, int variant); // 0 colour, 1 alpha
void paint_light_balls(Image &img, int variant);
