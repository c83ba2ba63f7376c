// The progress text of the offline renders: the bar on a terminal, plain
// lines naming the render otherwise.
#include <gtest/gtest.h>

#include "devtools/render_progress.h"

namespace {

TEST(RenderProgress, BarOnATerminalPlainLineOtherwise) {
    char text[256];
    varnProgressText(text, sizeof text, "video", 4170, 16696, 30.0, 1);
    EXPECT_STREQ(text, "\r[#######-----------------------]  24%  4170/16696 frames  139.0 fps  1:30 left ");
    varnProgressText(text, sizeof text, "video", 4170, 16696, 30.0, 0);
    EXPECT_STREQ(text, "quarrymoth: video: 24%, 4170/16696 frames, 139.0 fps, 1:30 left\n");
    varnProgressText(text, sizeof text, "capture", 0, 16696, 0.0, 0);
    EXPECT_STREQ(text, "quarrymoth: capture: 0%, 0/16696 frames, 0.0 fps, ? left\n")
        << "nothing measured yet";
    varnProgressText(text, sizeof text, "video", 835, 835, 5.0, 1);
    EXPECT_STREQ(text, "\r[##############################] 100%  835/835 frames  167.0 fps  0:00 left ");
}

}  // namespace
