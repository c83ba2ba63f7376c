// --audio-delay: whole milliseconds either way, within two seconds.
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "parse_options.h"

namespace {

// Runs sixteen texts through the parser twice, joined by = and as a separate argument, since the
// two spellings must agree. Accepted rows compare the stored milliseconds, refused rows the error
// text; 2000 passes and 2001 does not, so the limit itself is included.
TEST(AudioDelayOption, WholeMillisecondsEitherWay) {
    struct Case {
        const char *text;
        bool taken;
        int ms;
    } cases[] = {
        {"0", true, 0},         {"120", true, 120},      {"-250", true, -250},  {"2000", true, 2000},
        {"-2000", true, -2000}, {"007", true, 7},        {"2001", false, 0},    {"-2001", false, 0},
        {"+5", false, 0},       {"1.5", false, 0},       {"-", false, 0},       {"--5", false, 0},
        {"", false, 0},         {"5ms", false, 0},       {" 5", false, 0},      {"1e2", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        for (bool joined : {false, true}) {
            std::string one = std::string("--audio-delay=") + c.text;
            Parsed p = joined ? parse({one.c_str()}) : parse({"--audio-delay", c.text});
            if (c.taken) {
                EXPECT_EQ(p.result, OPTIONS_RUN) << p.err;
                EXPECT_EQ(p.options.audio_delay_ms, c.ms);
            } else {
                // Stops at the opening quote so that one expectation fits all the refused texts;
                // the ms column is not read for them.
                expect_usage_error(p, "bad audio delay '");
            }
        }
    }
    // Without a value, and by default.
    expect_usage_error(parse({"--audio-delay"}), "bad audio delay ''");
    EXPECT_EQ(parse({}).options.audio_delay_ms, 0);
}

}  // namespace
