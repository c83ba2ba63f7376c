// Pattern keys pressed while the reduced show plays: the show's own frames
// at 60 a second, Right and Left in turn 2, 3 and 5 times a second (each a
// seek of a pattern, as the keys make it), through the screen's limiter and
// then the analyser. The fade to each new place and the history carried
// over keep every rate within the limits; a limiter that started afresh at
// every key and took no jump for a seek (as the show once did: no fade, no
// history) lets the jumps through as flashes, and the analyser fails it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdint>
#include <vector>

#include "flash_analysis.h"
#include "gfx/flash_limiter.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "support/gl_context.h"
#include "support/show_assets.h"

TEST(SeekKeys, NoRateOfPatternKeysFailsTheAnalyser) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    varnTestLoadShowAssets();  // 640 x 480
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, 0);
    const int W = 640, H = 480, FPS = 60;
    const float frame = SHOW_TEMPO / (16.0f * 60 * FPS);  // a frame in patterns
    reduce_flashing = 1;
    std::vector<uint8_t> rgb(3 * W * H);
    // The keys jump between two patterns: in the hall with the words and
    // the beat flashes, and between the tunnel and the hall, pictures far
    // apart in light (where a limiter without the fade and the history lets
    // each jump through as half a flash).
    struct Case {
        float place;      // the first pattern
        float keys;       // presses a second
        int fresh;        // 1: the history reset at every key and no fade
        int want_failed;  // 1: the analyser fails the frames
        int seconds;
    } cases[] = {{7, 2, 0, 0, 5}, {7, 3, 0, 0, 5}, {7, 5, 0, 0, 5}, {4.25f, 5, 0, 0, 3}, {4.25f, 5, 1, 1, 3}};
    for (const Case &c : cases) {
        const float keys = c.keys;
        FlashAnalysis analysis;
        FlashVerdict verdict;
        flash_analysis_start(&analysis, W, H, FPS);
        flash_verdict_start(&verdict, FPS);
        varnFlashLimiterReset();
        float t = c.place, last = t;
        int pressed = 0;
        for (int n = 0; n < c.seconds * FPS; n++) {
            int due = static_cast<int>(n * keys / FPS);
            if (due > pressed) {
                t += pressed % 2 == 0 ? 1.0f : -1.0f;  // Right, then Left
                pressed = due;
                if (c.fresh) varnFlashLimiterReset();
            }
            varnSeekMs(varnPatternsToMs(t, music_tempo));
            show_timeline_at(t);
            // A fresh limiter is told one frame went by, so it fades nothing.
            varnFlashLimitFrame((c.fresh ? frame : t - last) * 16 * 60 / SHOW_TEMPO);
            last = t;
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
            flash_verdict_add(&verdict, flash_analysis_add(&analysis, rgb.data()));
            t += frame;
        }
        flash_verdict_finish(&verdict);
        EXPECT_EQ(verdict.failures != FLASH_PASS, c.want_failed)
            << keys << " keys a second from pattern " << c.place << (c.fresh ? ", the limiter afresh at each" : "")
            << ": " << verdict.failed_frames << " frames fail, peak " << verdict.peak_transitions / 2.0
            << " flashes a second, " << verdict.peak_tile_transitions / 2.0 << " in a tile";
        EXPECT_GE(pressed, static_cast<int>(keys * c.seconds) - 1);
    }
    reduce_flashing = 0;
    varnMusicClose();
}
