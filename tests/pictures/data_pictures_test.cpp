// The pictures of data/: every file the asset loader reads exists after the
// build, is a three-component baseline JPEG of the size its role asks for,
// has a same-size grey alpha partner where the loader reads one, keeps the
// edges and masks its drawing mode needs, and comes out byte for byte the
// same from every run of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// How the show draws a picture, which decides what its edges must be.
enum Role {
    CLAMPED_ADD, // added to the frame with clamped edges: the border must be black
    OTHER,       // tiled, sphere-mapped, alpha or otherwise drawn
};

struct Expected {
    std::string name;
    int width, height;
    std::string alpha; // the alpha partner the loader reads with it, if any
    Role role;
};

// The loader's files, written out independently of the generator's table.
std::vector<Expected> expected_pictures() {
    // These 41 entries plus the 8 cards, 47 photos and 22 numbered frames added below make the 118
    // that the folder test asserts. A picture added to or dropped from the loader has to change
    // here and in that count together. An alpha partner is named in its colour picture's entry and
    // also has an entry of its own, so its size and format are checked like any other file's.
    std::vector<Expected> e = {
        {"loaderscreen.jpg", 512, 512, "", OTHER},
        {"cred_rowan.jpg", 256, 256, "", CLAMPED_ADD},
        {"cred_alder.jpg", 256, 256, "", CLAMPED_ADD},
        {"cred_birch.jpg", 256, 256, "", CLAMPED_ADD},
        {"cred_hazel.jpg", 256, 256, "", CLAMPED_ADD},
        {"spiral.jpg", 256, 256, "", OTHER},
        {"face_c.jpg", 128, 128, "face_a.jpg", OTHER},
        {"face_a.jpg", 128, 128, "", OTHER},
        {"cface_c.jpg", 128, 128, "cface_a.jpg", OTHER},
        {"cface_a.jpg", 128, 128, "", OTHER},
        {"palloteksture.jpg", 256, 256, "", OTHER},
        {"palloteksture2.jpg", 256, 256, "", OTHER},
        {"palloteksture3.jpg", 256, 256, "", OTHER},
        {"palloteksture4.jpg", 256, 256, "", OTHER},
        {"light.jpg", 256, 256, "", OTHER},
        {"ttest1.jpg", 256, 256, "", OTHER},
        {"ttest2.jpg", 256, 256, "", OTHER},
        {"ttest3.jpg", 256, 256, "", OTHER},
        {"valotpallot3.jpg", 256, 256, "", OTHER},
        {"vinot.jpg", 256, 256, "", OTHER},
        {"cylmap3b.jpg", 256, 256, "", OTHER},
        {"cylmap3b2.jpg", 256, 256, "", OTHER},
        {"cylmap3b3.jpg", 256, 256, "", OTHER},
        {"hilite.jpg", 256, 256, "", OTHER},
        {"endscreen.jpg", 512, 512, "", CLAMPED_ADD},
        {"alienc64.jpg", 256, 128, "", CLAMPED_ADD},
        {"alienpc.jpg", 256, 128, "", CLAMPED_ADD},
        {"alienamiga.jpg", 256, 128, "", CLAMPED_ADD},
        {"bg-gfx.jpg", 256, 256, "", CLAMPED_ADD},
        {"l_001.jpg", 256, 256, "l_001a.jpg", CLAMPED_ADD},
        {"l_001a.jpg", 256, 256, "", CLAMPED_ADD},
        {"raveon64.jpg", 64, 64, "", CLAMPED_ADD},
        {"bbex_c.jpg", 256, 256, "bbex_a.jpg", OTHER},
        {"bbex_a.jpg", 256, 256, "", OTHER},
        {"stars.jpg", 512, 512, "", OTHER},
        {"vinyl_c.jpg", 512, 512, "vinyl_a.jpg", CLAMPED_ADD},
        {"vinyl_a.jpg", 512, 512, "", OTHER},
        {"a8tf.jpg", 512, 512, "a8tf_a.jpg", OTHER},
        {"a8tf_a.jpg", 512, 512, "", OTHER},
        {"tf32.jpg", 32, 32, "", CLAMPED_ADD},
        {"spiral2b.jpg", 512, 512, "", OTHER},
    };
    for (const char *card : {"mk64", "pr64", "ti64", "fo64", "tf64", "2005_64", "br64", "plur64"})
        e.push_back({std::string(card) + ".jpg", 64, 64, "", CLAMPED_ADD});
    for (const char *photo :
         {"j_004", "d_027", "j_002", "j_010", "j_014", "j_011", "j_022", "j_007", "j_009", "d_025",
          "j_001", "j_012", "j_013", "j_008", "j_031", "j_016", "j_017", "j_018", "j_019", "j_020",
          "j_021", "j_006", "j_023", "d_022", "d_023", "j_026", "j_027", "j_028", "j_029", "j_030",
          "j_015", "j_032", "j_033", "j_034", "j_035", "j_036", "d_001", "d_005", "d_006", "d_007",
          "d_008", "d_015", "d_016", "d_017", "d_018", "d_019", "l_015"})
        e.push_back({std::string(photo) + ".jpg", 256, 256, "", CLAMPED_ADD});
    char name[32];
    for (int i = 1; i <= 6; i++) {
        // Zero-padded to three digits, so i = 1 gives f_001.jpg. The longest name built in this
        // buffer, ani00_01.jpg, is well within its 32 bytes.
        std::snprintf(name, sizeof name, "f_%03d.jpg", i);
        e.push_back({name, 256, 256, "", CLAMPED_ADD});
    }
    for (int i = 1; i <= 8; i++) {
        std::snprintf(name, sizeof name, "ff_%03d.jpg", i);
        e.push_back({name, 256, 256, "", CLAMPED_ADD});
    }
    // Frames per loop. Loops are numbered from 0 but their frames from 1, so the names run
    // ani00_01 to ani00_02, ani01_01 to ani01_04 and ani02_01 to ani02_02.
    const int loop_frames[3] = {2, 4, 2};
    for (int loop = 0; loop < 3; loop++)
        for (int i = 1; i <= loop_frames[loop]; i++) {
            std::snprintf(name, sizeof name, "ani%02d_%02d.jpg", loop, i);
            e.push_back({name, 256, 256, "", CLAMPED_ADD});
        }
    return e;
}

struct Decoded {
    // Stays false until decode() has read the whole picture and found three components. The pixel
    // helpers below step through rgb three bytes at a time, so the tests assert ok before calling
    // them.
    bool ok = false;
    bool baseline = false;
    int width = 0, height = 0, components = 0;
    std::vector<unsigned char> rgb; // rows top to bottom
};

// A file that cannot be opened gives an empty vector rather than an error, so callers have to test
// for emptiness themselves.
std::vector<unsigned char> read_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// True when the first frame header of the file is SOF0 (baseline DCT).
bool first_frame_is_baseline(const std::vector<unsigned char> &b) {
    // Starts past the two-byte start-of-image marker, which decode() has already checked and which
    // carries no length field.
    size_t i = 2;
    // Two marker bytes and two length bytes must be present before they are read. Running out of
    // data without meeting a frame header counts as not baseline.
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        unsigned char marker = b[i + 1];
        // The frame headers lie in C0 to CF, but C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning) share that range without being frames. Without the exclusions,
        // a Huffman table placed before the frame header would make a baseline file look like
        // another kind.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker == 0xC0;
        // The big-endian length counts its own two bytes but not the marker, hence the extra 2. A
        // segment FF E0 00 10 at offset 2 has length 16, so the next marker is at 2 + 2 + 16 = 20.
        i += 2 + (b[i + 2] << 8 | b[i + 3]);
    }
    return false;
}

Decoded decode(const std::string &path) {
    Decoded d;
    std::vector<unsigned char> bytes = read_bytes(path);
    // Turns away missing, empty and non-JPEG files before libjpeg sees them: its standard error
    // handler exits the process, which would stop the remaining tests instead of failing this one.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return d;
    d.baseline = first_frame_is_baseline(bytes);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from this buffer without copying it, so bytes has to outlive the
    // decompression.
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    // The component count stored in the file, not the count the decoder writes out. A
    // one-component grey JPEG therefore ends with ok false, even though its pixels decode.
    d.components = cinfo.num_components;
    jpeg_start_decompress(&cinfo);
    // The output dimensions are settled by jpeg_start_decompress, so they are read after it and
    // not straight after the header.
    d.width = cinfo.output_width;
    d.height = cinfo.output_height;
    d.rgb.resize((size_t)d.width * d.height * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is the index of the next row and moves on with each read, so it serves
        // as both loop counter and row offset.
        JSAMPROW row = &d.rgb[(size_t)cinfo.output_scanline * d.width * cinfo.output_components];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    d.ok = d.components == 3;
    return d;
}

// v & (v - 1) clears the lowest set bit, which leaves zero only when there was just one: 64 & 63
// is 0, but 96 & 95 is 64. Zero would pass that test too, so it is ruled out first.
bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

std::string data_path(const std::string &name) { return std::string(QUARRYMOTH_DATA_DIR) + "/" + name; }

int brightest_border_byte(const Decoded &d) {
    int best = 0;
    for (int y = 0; y < d.height; y++)
        for (int x = 0; x < d.width; x++) {
            // Skips the interior, leaving a frame one texel wide along the four sides. Those are
            // the texels that clamping repeats.
            if (x != 0 && y != 0 && x != d.width - 1 && y != d.height - 1) continue;
            for (int c = 0; c < 3; c++) best = std::max(best, (int)d.rgb[((size_t)y * d.width + x) * 3 + c]);
        }
    return best;
}

// Averages over the three channels together. The picture must have been decoded, since an empty
// rgb would divide by zero.
double mean_byte(const Decoded &d) {
    double sum = 0;
    for (unsigned char v : d.rgb) sum += v;
    return sum / d.rgb.size();
}

unsigned char grey_at(const Decoded &d, int x, int y) {
    const unsigned char *p = &d.rgb[((size_t)y * d.width + x) * 3];
    // The bytes are promoted to int before the addition, so a sum of up to 765 does not wrap. The
    // mean is unweighted and rounds down.
    return (unsigned char)((p[0] + p[1] + p[2]) / 3);
}

} // namespace

TEST(DataPictures, TheDataFolderHoldsExactlyTheLoadersPictures) {
    std::vector<Expected> e = expected_pictures();
    std::set<std::string> expected;
    for (const Expected &p : e) expected.insert(p.name);
    // The vector's size catches a lost or added entry; the set's size, equal to it, shows that no
    // name is listed twice. The set comparison at the end could not reveal a duplicate.
    ASSERT_EQ(e.size(), 118u);
    ASSERT_EQ(expected.size(), 118u);
    // A misspelt name would leave a missing file and a stray one.
    std::set<std::string> found;
    DIR *dir = opendir(QUARRYMOTH_DATA_DIR);
    ASSERT_NE(dir, nullptr);
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Other files in the folder are ignored, as are the "." and ".." entries. The match is
        // case-sensitive.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) found.insert(name);
    }
    closedir(dir);
    EXPECT_EQ(found, expected);
}

TEST(DataPictures, EveryFileIsABaselineColourJpegOfItsSize) {
    for (const Expected &p : expected_pictures()) {
        SCOPED_TRACE(p.name);
        Decoded d = decode(data_path(p.name));
        // An ASSERT ends the test at the first undecodable file, as its other fields would mean
        // nothing. The EXPECTs below let the loop go on and report further files.
        ASSERT_TRUE(d.ok) << "missing, unreadable or not three-component";
        EXPECT_TRUE(d.baseline);
        EXPECT_EQ(d.width, p.width);
        EXPECT_EQ(d.height, p.height);
        // Not implied by the two size checks: it also fails when the table above itself gives a
        // size that is not a power of two.
        EXPECT_TRUE(power_of_two(d.width) && power_of_two(d.height));
    }
}

TEST(DataPictures, AlphaPartnersMatchTheirColourPictureAndAreGrey) {
    int partners = 0;
    for (const Expected &p : expected_pictures()) {
        if (p.alpha.empty()) continue;
        SCOPED_TRACE(p.name + " + " + p.alpha);
        partners++;
        Decoded colour = decode(data_path(p.name)), alpha = decode(data_path(p.alpha));
        ASSERT_TRUE(colour.ok && alpha.ok);
        EXPECT_EQ(alpha.width, colour.width);
        EXPECT_EQ(alpha.height, colour.height);
        // The loader takes the alpha from the red byte: a grey picture keeps
        // it the same whichever channel is read.
        int worst = 0;
        // One step per pixel, comparing red with green and red with blue. JPEG stores luma and
        // chroma with loss, so a grey picture can come back with slightly unequal channels; up to
        // 8 levels are allowed.
        for (size_t i = 0; i < alpha.rgb.size(); i += 3)
            worst = std::max({worst, std::abs(alpha.rgb[i] - alpha.rgb[i + 1]), std::abs(alpha.rgb[i] - alpha.rgb[i + 2])});
        EXPECT_LE(worst, 8);
        // An alpha that is all black or all white shows nothing of its shape.
        double m = mean_byte(alpha);
        EXPECT_GT(m, 10);
        EXPECT_LT(m, 245);
    }
    // Guards the loop itself: if the alpha names vanished from the table, every entry would be
    // skipped and the test would pass without checking anything.
    EXPECT_EQ(partners, 6);
}

TEST(DataPictures, ClampedAdditivePicturesHaveBlackEdges) {
    // Clamping repeats the edge texels over the rest of the screen; anything
    // but black there would wash the whole frame.
    for (const Expected &p : expected_pictures()) {
        if (p.role != CLAMPED_ADD) continue;
        SCOPED_TRACE(p.name);
        Decoded d = decode(data_path(p.name));
        ASSERT_TRUE(d.ok);
        // The allowance of 24 levels is for JPEG loss, which can lift black texels near bright
        // ones above zero.
        EXPECT_LE(brightest_border_byte(d), 24);
    }
}

TEST(DataPictures, MasksAndCardsHaveTheirDrawingModesTones) {
    // Multiply masks keep the picture where they are white.
    for (const char *mask : {"palloteksture2.jpg", "palloteksture3.jpg"}) {
        Decoded d = decode(data_path(mask));
        ASSERT_TRUE(d.ok);
        EXPECT_GE(grey_at(d, d.width / 2, d.height / 2), 200) << mask;
    }
    Decoded light_multiply = decode(data_path("ttest3.jpg"));
    ASSERT_TRUE(light_multiply.ok);
    EXPECT_GT(mean_byte(light_multiply), 170);
    // Word cards: white lettering on black.
    for (const char *card : {"mk64.jpg", "pr64.jpg", "ti64.jpg", "fo64.jpg", "tf64.jpg", "2005_64.jpg", "br64.jpg",
                             "plur64.jpg", "raveon64.jpg", "tf32.jpg"}) {
        SCOPED_TRACE(card);
        Decoded d = decode(data_path(card));
        ASSERT_TRUE(d.ok);
        int white = 0;
        for (size_t i = 0; i < d.rgb.size(); i += 3)
            if (d.rgb[i] > 220 && d.rgb[i + 1] > 220 && d.rgb[i + 2] > 220) white++;
        // At least a twelfth of the card, in whole texels: more than 341 of the 4096 in a 64x64
        // card, more than 85 of the 1024 in tf32.jpg. The mean below sets the opposite limit, so a
        // card that is mostly white fails.
        EXPECT_GT(white, d.width * d.height / 12);
        EXPECT_LT(mean_byte(d), 128);
    }
}

TEST(DataPictures, PhotosAndAnimationFramesAreAllDifferent) {
    // A painter that ignored which photo or frame it paints would repeat
    // pictures; compare 16x16 block means of every pair.
    std::vector<std::string> names;
    for (const Expected &p : expected_pictures())
        for (const char *prefix : {"j_", "d_", "f_", "ff_", "ani", "l_001.", "l_015."})
            if (p.name.rfind(prefix, 0) == 0)
            names.push_back(p.name);
    // The 48 are the 47 photos of the table's second list plus l_001.jpg; the rest are the f_, ff_
    // and ani frames.
    ASSERT_EQ(names.size(), 48u + 6 + 8 + 8);
    std::vector<std::vector<double>> sig;
    for (const std::string &n : names) {
        Decoded d = decode(data_path(n));
        ASSERT_TRUE(d.ok) << n;
        // Sums for 256 blocks of three channels, 768 values in all. In a 256x256 picture the pixel
        // x = 17, y = 40 falls in column 17 * 16 / 256 = 1 and row 40 * 16 / 256 = 2, so its block
        // is 2 * 16 + 1 = 33.
        std::vector<double> s(16 * 16 * 3, 0);
        for (int y = 0; y < d.height; y++)
            for (int x = 0; x < d.width; x++)
                for (int c = 0; c < 3; c++)
                    s[((y * 16 / d.height) * 16 + x * 16 / d.width) * 3 + c] += d.rgb[((size_t)y * d.width + x) * 3 + c];
        // Turns sums into means by dividing by the pixels per block, 16 * 16 = 256 here. This
        // needs both sides to be multiples of 16.
        for (double &v : s) v /= (d.width / 16) * (d.height / 16);
        sig.push_back(s);
    }
    for (size_t a = 0; a < names.size(); a++)
        for (size_t b = a + 1; b < names.size(); b++) {
            double diff = 0;
            for (size_t i = 0; i < sig[a].size(); i++) diff += std::abs(sig[a][i] - sig[b][i]);
            // The mean absolute difference per block and channel has to exceed half a grey level.
            // Averaging over blocks first keeps fine noise from making two otherwise equal
            // pictures count as different.
            EXPECT_GT(diff / sig[a].size(), 0.5) << names[a] << " and " << names[b] << " look the same";
        }
}

TEST(DataPictures, TwoGeneratorRunsWriteIdenticalBytes) {
    const std::string generator = std::string(QUARRYMOTH_BINARY_DIR) + "/picture_generator";
    // Writable arrays rather than string constants, because mkdtemp replaces the XXXXXX in place
    // with the name it creates.
    char first[] = "/tmp/pictures-run1-XXXXXX", second[] = "/tmp/pictures-run2-XXXXXX";
    ASSERT_NE(mkdtemp(first), nullptr);
    ASSERT_NE(mkdtemp(second), nullptr);
    for (const char *dir : {first, second}) {
        std::string cmd = "'" + generator + "' '" + dir + "' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const Expected &p : expected_pictures()) {
        SCOPED_TRACE(p.name);
        std::vector<unsigned char> a = read_bytes(std::string(first) + "/" + p.name);
        std::vector<unsigned char> b = read_bytes(std::string(second) + "/" + p.name);
        // Two missing files both read as empty and would compare equal, so the first run's file
        // must have content before the comparison counts.
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b) << "runs differ";
        // The build's own data/ came from the same generator.
        EXPECT_TRUE(a == read_bytes(data_path(p.name))) << "data/ differs from a fresh run";
    }
    // Reached only when no ASSERT above has failed; otherwise the two folders stay in /tmp with
    // their pictures.
    std::string cleanup = std::string("rm -rf '") + first + "' '" + second + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(DataPictures, ContactSheetShowsTheDataFolderAndRefusesAnIncompleteOne) {
    const std::string generator = std::string(QUARRYMOTH_BINARY_DIR) + "/picture_generator";
    char dir[] = "/tmp/pictures-sheet-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string sheet = std::string(dir) + "/sheet.jpg";
    std::string cmd = "'" + generator + "' --contact-sheet '" + QUARRYMOTH_DATA_DIR + "' '" + sheet + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Decoded d = decode(sheet);
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.width, 1000);
    EXPECT_GT(d.height, 1000);
    // A data folder without one of the pictures gives no sheet.
    std::string partial = std::string(dir) + "/data";
    // The destination does not exist yet, so cp -r makes partial the copy itself instead of
    // placing a folder inside it. The real data/ is left untouched.
    std::string copy = "cp -r '" + std::string(QUARRYMOTH_DATA_DIR) + "' '" + partial + "' && rm '" + partial +
                       "/j_036.jpg'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    cmd = "'" + generator + "' --contact-sheet '" + partial + "' '" + dir + "/partial.jpg' > /dev/null 2>&1";
    // The generator must report the gap through its exit status. Its error output is expected
    // here, so the command discards it.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}
