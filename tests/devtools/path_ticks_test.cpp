// The path and tick writers: their exact text, the files, and Escape.
#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <cstdio>
#include <string>

#include "app/events.h"
#include "app/shell.h"
#include "devtools/devtools_test_env.h"
#include "devtools/output_dir.h"
#include "devtools/path_ticks.h"

namespace {

// Gets a formatter's text by running it on a temporary file. ftell gives the length because
// writing began at offset 0, and the rewind is required: C allows reading after writing on one
// stream only once it has been repositioned.
std::string formatted(void (*format)(FILE *)) {
    FILE *f = tmpfile();
    format(f);
    std::string text(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    size_t n = fread(&text[0], 1, text.size(), f);
    fclose(f);
    text.resize(n);
    return text;
}

// The tables are globals that outlive a test, so both counts are zeroed before and after each one.
// Zeroing a count is enough to empty its table.
struct Tables : ::testing::Test {
    void SetUp() override { camera_path_count = tick_count = 0; }
    void TearDown() override { camera_path_count = tick_count = 0; }
};

TEST_F(Tables, TicksArePatternAndSixtyFourthWithCSemantics) {
    varnRecordTick(130);  // 64*2 + 2
    varnRecordTick(0);
    varnRecordTick(63);
    varnRecordTick(-1);   // arithmetic shift and C remainder: 64*-1 + -1
    EXPECT_EQ(formatted(varnFormatTicks),
              "static int ticktable[]={\n"
              " 64*2 + 2,\n"
              " 64*0 + 0,\n"
              " 64*0 + 63,\n"
              " 64*-1 + -1,\n"
              "};\n");
}

// The number column is 15 wide after one separating space: 1.5000000 has 9 characters and gets 6
// more spaces, -1234.5000000 has 13 and gets 2. 1e-7 still shows as the last of the seven
// decimals.
TEST_F(Tables, PathPointsArePaddedToFifteenWithSevenDecimals) {
    varnRecordPathPoint(1.5f, -2.0f, 0.25f);
    varnRecordPathPoint(-1234.5f, 0.0f, 1e-7f);
    EXPECT_EQ(formatted(varnFormatPath),
              "static Splinept camera[]={\n"
              "  {0,       1.5000000,      -2.0000000,       0.2500000},\n"
              "  {1,   -1234.5000000,       0.0000000,       0.0000001},\n"
              "};\n");
}

TEST_F(Tables, EmptyTablesGiveJustTheDeclaration) {
    EXPECT_EQ(formatted(varnFormatTicks), "static int ticktable[]={\n};\n");
    EXPECT_EQ(formatted(varnFormatPath), "static Splinept camera[]={\n};\n");
}

// Each table has its own capacity, and a refused entry must leave the count as it was.
TEST_F(Tables, FullTablesRefuseMoreEntries) {
    for (int i = 0; i < TICK_CAPACITY; i++) ASSERT_TRUE(varnRecordTick(i));
    EXPECT_FALSE(varnRecordTick(1));
    EXPECT_EQ(tick_count, TICK_CAPACITY);
    for (int i = 0; i < CAMERA_PATH_CAPACITY; i++) ASSERT_TRUE(varnRecordPathPoint(0, 0, 0));
    EXPECT_FALSE(varnRecordPathPoint(1, 1, 1));
    EXPECT_EQ(camera_path_count, CAMERA_PATH_CAPACITY);
}

TEST_F(Tables, WritersReplaceTheirFilesInTheOutputDirectory) {
    std::string dir = varnTestScratchDir("writers");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    // The old text is 53 bytes and the new one 39, so a writer that did not truncate would leave
    // 14 old bytes at the end.
    FILE *old = fopen((dir + "/ticks.inc").c_str(), "w");
    fputs("an older, longer file that must be replaced entirely\n", old);
    fclose(old);
    varnRecordTick(130);
    varnRecordPathPoint(1.5f, -2.0f, 0.25f);
    EXPECT_TRUE(varnWriteTicks());
    EXPECT_TRUE(varnWritePath());
    std::vector<unsigned char> ticks = varnTestReadFile(dir + "/ticks.inc");
    EXPECT_EQ(std::string(ticks.begin(), ticks.end()), "static int ticktable[]={\n 64*2 + 2,\n};\n");
    std::vector<unsigned char> path = varnTestReadFile(dir + "/path.inc");
    // Writing does not empty the table, so formatting it again gives the text to compare with.
    EXPECT_EQ(std::string(path.begin(), path.end()), formatted(varnFormatPath));
}

TEST_F(Tables, AFileThatCannotBeCreatedIsReportedAndNamed) {
    // The output directory is accepted although "missing" does not exist; the failure first
    // appears when a file is created.
    std::string dir = varnTestScratchDir("unwritable") + "/missing";
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    varnRecordTick(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(varnWriteTicks());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("quarrymoth: cannot create " + dir + "/ticks.inc"), std::string::npos) << err;
}

// Escape writes "ticks.inc" only when ticks were recorded, then quits.
TEST_F(Tables, EscapeWritesTicksOnlyWhenThereAreSome) {
    std::string dir = varnTestScratchDir("escape");
    ASSERT_TRUE(varnSetOutputDir(dir.c_str()));
    SDL_Event escape = {};
    escape.type = SDL_EVENT_KEY_DOWN;
    escape.key.key = SDLK_ESCAPE;
    // Counted from the current value, since quit_requested is shared and each Escape adds one.
    int quits = quit_requested.load();
    varnWndProc(&escape);
    EXPECT_EQ(quit_requested.load(), quits + 1);
    // Even an empty table is written as a declaration, so reading no bytes shows that the writer
    // did not run.
    EXPECT_TRUE(varnTestReadFile(dir + "/ticks.inc").empty()) << "no ticks, no file";
    EXPECT_TRUE(varnTestReadFile(dir + "/path.inc").empty());

    varnRecordTick(64 * 5 + 3);
    varnWndProc(&escape);
    EXPECT_EQ(quit_requested.load(), quits + 2);
    std::vector<unsigned char> ticks = varnTestReadFile(dir + "/ticks.inc");
    EXPECT_EQ(std::string(ticks.begin(), ticks.end()), "static int ticktable[]={\n 64*5 + 3,\n};\n");
    EXPECT_TRUE(varnTestReadFile(dir + "/path.inc").empty()) << "the path writer is not called";
    // Clears the two requests made here so that they do not carry over into later tests.
    quit_requested = 0;
}

}  // namespace
