// The loader's picture table against a list written out here from the
// show's own table of pictures: file, alpha file, routine, scale, flags and
// the global each texture goes to, row by row in loading order. (The loader
// tests check that each texture is what its row asks for; this checks that
// the rows ask for the right thing.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/texture.h"
#include "show/assets.h"

namespace {

// Small lambdas build a list of expected rows, filling in the defaults each sort of row shares,
// and the test then compares that list with asset_pictures index by index. Only table fields and
// the addresses of globals are compared, so no picture is decoded and no texture has to exist. The
// order of calls while building is itself under test: a row added to the table needs its twin at
// the same position here. The loading-screen row is kept outside the table and is checked by
// itself.
struct Picture {
    // Owned strings, because some names are built in temporaries or a local buffer that is gone
    // once the row has been added.
    std::string file, alpha;  // alpha "" when none
    bool atlas;               // the bokeh-atlas routine instead of the plain one
    float sx, sy, sz;
    int flags;
    Texture **global;
    // Second global that refers to the same texture, null when there is none.
    Texture **alias;
};

const int NO_MIP = TEX_NO_MIPMAP;

std::vector<Picture> expected_pictures() {
    std::vector<Picture> list;
    auto plain = [&](const char *file, int flags, Texture **global, Texture **alias = nullptr) {
        // The values are matched to Picture's fields by position, so reordering the fields means
        // reordering all three lambdas.
        list.push_back({file, "", false, 1, 1, 1, flags, global, alias});
    };
    auto with_alpha = [&](const char *file, const char *alpha, float sx, float sy, Texture **global) {
        list.push_back({file, alpha, false, sx, sy, 1, NO_MIP, global, nullptr});
    };
    // The three scales are only fillers here, since expect_row skips them for atlas rows.
    auto atlas = [&](const char *file, const char *alpha, Texture **global) {
        list.push_back({file, alpha, true, 1, 1, 1, 0, global, nullptr});
    };

    plain("data/cred_rowan.jpg", 0, &tex_cred_rowan);
    plain("data/cred_alder.jpg", 0, &tex_cred_alder);
    plain("data/cred_birch.jpg", 0, &tex_cred_birch);
    plain("data/cred_hazel.jpg", 0, &tex_cred_hazel);
    plain("data/spiral.jpg", 0, &tex_spiral);
    atlas("data/face_c.jpg", "data/face_a.jpg", &tex_face);
    atlas("data/cface_c.jpg", "data/cface_a.jpg", &tex_cface);
    plain("data/palloteksture.jpg", NO_MIP, &tex_balls1);
    plain("data/palloteksture2.jpg", NO_MIP, &tex_balls2);
    plain("data/palloteksture3.jpg", NO_MIP, &tex_balls3);
    plain("data/palloteksture4.jpg", NO_MIP, &tex_balls4);
    plain("data/light.jpg", 0, &tex_light);
    plain("data/ttest1.jpg", NO_MIP, &tex_ttest1);
    plain("data/ttest2.jpg", NO_MIP, &tex_ttest2);
    plain("data/ttest3.jpg", NO_MIP, &tex_ttest3);
    plain("data/valotpallot3.jpg", NO_MIP, &tex_lightballs);
    plain("data/vinot.jpg", NO_MIP, &tex_vinot);
    plain("data/cylmap3b.jpg", NO_MIP, &tex_cylmap1);
    plain("data/cylmap3b2.jpg", NO_MIP, &tex_cylmap2);
    plain("data/cylmap3b3.jpg", NO_MIP, &tex_cylmap3);
    plain("data/hilite.jpg", NO_MIP, &tex_hilite);
    plain("data/endscreen.jpg", NO_MIP, &tex_endscreen);
    plain("data/alienc64.jpg", NO_MIP, &tex_alien_c64, &tex_alien[0]);
    plain("data/alienpc.jpg", NO_MIP, &tex_alien_pc, &tex_alien[1]);
    plain("data/alienamiga.jpg", NO_MIP, &tex_alien_amiga, &tex_alien[2]);
    plain("data/bg-gfx.jpg", NO_MIP, &tex_bg_gfx);
    with_alpha("data/l_001.jpg", "data/l_001a.jpg", 1, -1, &tex_l001_alpha);
    // The same file comes up again among the pairs, so it has three rows, each with its own
    // global.
    plain("data/raveon64.jpg", NO_MIP, &tex_raveon);
    with_alpha("data/bbex_c.jpg", "data/bbex_a.jpg", 1, -1, &tex_bbex);
    plain("data/stars.jpg", 0, &tex_stars);
    with_alpha("data/vinyl_c.jpg", "data/vinyl_a.jpg", 1, -1, &tex_vinyl);
    with_alpha("data/a8tf.jpg", "data/a8tf_a.jpg", -1, 1, &tex_a8tf);

    // Ten pairs: each file nearest-filtered, then again colour-inverted.
    struct Pair {
        const char *file;
        Texture **plain, **inverted;
    } pairs[] = {
        {"data/tf32.jpg", &tex_tf32, &tex_tf32_inv},       {"data/mk64.jpg", &tex_mk64, &tex_mk64_inv},
        {"data/pr64.jpg", &tex_pr64, &tex_pr64_inv},       {"data/ti64.jpg", &tex_ti64, &tex_ti64_inv},
        {"data/fo64.jpg", &tex_fo64, &tex_fo64_inv},       {"data/tf64.jpg", &tex_tf64, &tex_tf64_inv},
        {"data/2005_64.jpg", &tex_2005_64, &tex_2005_64_inv}, {"data/br64.jpg", &tex_br64, &tex_br64_inv},
        {"data/plur64.jpg", &tex_plur64, &tex_plur64_inv}, {"data/raveon64.jpg", &tex_raveon64, &tex_raveon64_inv},
    };
    // Each pair gives two adjacent rows, the uninverted one first, so ten pairs add 20 rows.
    for (const Pair &p : pairs) {
        plain(p.file, TEX_NEAREST, p.plain);
        plain(p.file, TEX_NEAREST | TEX_INVERT, p.inverted);
    }

    plain("data/spiral2b.jpg", 0, &tex_spiral2);

    // The position decides the global, not the number in the name: j_004 goes to tex_photo[0] and
    // l_001 to tex_photo[46], here without the alpha file it has above.
    const char *photos[48] = {
        "j_004", "d_027", "j_002", "j_010", "j_014", "j_011", "j_022", "j_007", "j_009", "d_025", "j_001", "j_012",
        "j_013", "j_008", "j_031", "j_016", "j_017", "j_018", "j_019", "j_020", "j_021", "j_006", "j_023", "d_022",
        "d_023", "j_026", "j_027", "j_028", "j_029", "j_030", "j_015", "j_032", "j_033", "j_034", "j_035", "j_036",
        "d_001", "d_005", "d_006", "d_007", "d_008", "d_015", "d_016", "d_017", "d_018", "d_019", "l_001", "l_015",
    };
    for (int i = 0; i < 48; i++) plain(("data/" + std::string(photos[i]) + ".jpg").c_str(), 0, &tex_photo[i]);

    // Numbered runs: f_001 ... f_006, ff_001 ... ff_008, ani00_01 ... ani02_02.
    auto numbered = [&](const char *format, int count, Texture **globals) {
        // File numbers start at 1 and array indexes at 0: with the ani01 format, i = 3 gives
        // data/ani01_04.jpg for tex_ani1[3].
        for (int i = 0; i < count; i++) {
            char file[64];
            std::snprintf(file, sizeof file, format, i + 1);
            plain(file, 0, &globals[i]);
        }
    };
    numbered("data/f_%03d.jpg", 6, tex_f);
    numbered("data/ff_%03d.jpg", 8, tex_ff);
    numbered("data/ani00_%02d.jpg", 2, tex_ani0);
    numbered("data/ani01_%02d.jpg", 4, tex_ani1);
    numbered("data/ani02_%02d.jpg", 2, tex_ani2);
    return list;
}

void expect_row(const AssetPicture &row, const Picture &want) {
    EXPECT_EQ(row.path, want.file);
    // A null alpha_path is turned into "" first, as a std::string must not be compared with a null
    // pointer.
    EXPECT_EQ(row.alpha_path ? row.alpha_path : "", want.alpha) << "alpha picture";
    EXPECT_EQ(row.kind, want.atlas ? PICTURE_ATLAS : PICTURE_PLAIN) << "routine";
    if (!want.atlas) {  // the atlas routine takes no scale
        EXPECT_EQ(row.sx, want.sx);
        EXPECT_EQ(row.sy, want.sy);
        EXPECT_EQ(row.sz, want.sz);
    }
    EXPECT_EQ(row.flags, want.flags) << "flags";
    EXPECT_EQ(row.global, want.global) << "global";
    EXPECT_EQ(row.alias, want.alias) << "second reference";
}

TEST(AssetTable, EveryRowIsTheShowsPictureInLoadingOrder) {
    SCOPED_TRACE("the loading-screen picture");
    expect_row(asset_loaderscreen, {"data/loaderscreen.jpg", "", false, 1, -1, 1, 0, &tex_loaderscreen, nullptr});

    std::vector<Picture> want = expected_pictures();
    // Stops the test on a mismatch, because the loop below indexes want up to ASSET_PICTURE_COUNT.
    // The list comes to 32 single rows, 20 from the pairs, 1 spiral, 48 photos and 22 numbered
    // files, 123 in all.
    ASSERT_EQ(want.size(), static_cast<size_t>(ASSET_PICTURE_COUNT));
    for (int i = 0; i < ASSET_PICTURE_COUNT; i++) {
        SCOPED_TRACE(testing::Message() << "row " << i + 1 << ": " << want[i].file);
        expect_row(asset_pictures[i], want[i]);
    }
}

}  // namespace
