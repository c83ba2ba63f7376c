// Start-up sequence, main loop, one frame, shutdown.
#include <SDL3/SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/dialog.h"
#include "app/events.h"
#include "app/options.h"
#include "app/player_controls.h"
#include "app/saved_settings.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/startup.h"
#include "core/fatal.h"
#include "core/timer.h"
#include "devtools/frame_capture.h"
#include "devtools/frame_times.h"
#include "devtools/output_dir.h"
#include "devtools/stats_overlay.h"
#include "devtools/video_export.h"
#include "gfx/render_state.h"
#include "gfx/render_target.h"
#include "platform/capabilities.h"
#include "platform/display.h"
#include "platform/message_box.h"
#include "platform/event_loop.h"
#include "platform/present.h"
#include "platform/process.h"
#include "platform/video.h"
#include "platform/window.h"
#include "show/assets.h"
#include "show/frame_plan.h"
#include "show/timeline.h"
#include "show/warm_up.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"
#include "sound/sound_stream.h"

// Started where no screen can be reached (over SSH without X forwarding, say),
// the show would play invisibly: say so on one line and end with the fatal code.
static void require_display() {
    if (varnDisplayFound()) return;
    varnNotef("no display found; to run headless set SDL_VIDEODRIVER=offscreen, or make a video with --video FILE");
    exit(VARN_EXIT_FATAL);
}

// The desktop's size, for --mode desktop and the dialog's Desktop button,
// measured before any window opens. A desktop outside the sizes the show
// renders at is not offered; --mode desktop then ends with a message.
static void measure_desktop(const Options *options) {
    if (!options || (!options->desktop_mode && options->no_dialog)) return;
    int width = 0, height = 0;
    int found = varnDesktopSize(&width, &height);
    if (found && varnScreenSizeAllowed(width, height)) {
        desktop_width = width;
        desktop_height = height;
    }
    if (!options->desktop_mode) return;
    if (!found) varnFatalf("cannot find the desktop's size: give --mode WIDTHxHEIGHT");
    if (!desktop_width)
        varnFatalf("the desktop is %dx%d, outside the sizes the show renders at (%dx%d to %dx%d): give --mode "
                   "WIDTHxHEIGHT",
                   width, height, SCREEN_WIDTH_MIN, SCREEN_HEIGHT_MIN, SCREEN_WIDTH_MAX, SCREEN_HEIGHT_MAX);
    varnSetScreenSize(desktop_width, desktop_height);
}

void varnInit(const Options *options) {
    require_display();
    measure_desktop(options);
    if (options && !options->no_dialog) {
        int answer = varnRunSetupDialog(options);
        if (answer == DIALOG_EXIT) exit(0);
        if (answer == DIALOG_RUN) varnRememberDialogChoices();
    }
    if (!varnOpenWindow(fullscreen, screen_width, screen_height, 32, 16, SHOW_TITLE, 0, 0, varnWndProc))
        varnFatal("Init failed!");
    varnCheckExtensions();
    varnSaveSettingsIfChanged();  // the dialog's choices, the swap-control box: once the show starts
    varnPresentNext();  // the first frame's surface, on the window the checks left
    // The render target of the frame's size, once the driver (and the window
    // the checks may have replaced) is known.
    varnChooseRenderTarget();
    if (options && options->stats) {
        varnRefreshDrawableSize();
        varnNotef("rendering at %dx%d, render target %dx%d, drawable %dx%d", screen_width, screen_height, rt_width,
                  rt_height, window_width, window_height);
    }
    // No loading frame waits for the display's refresh (the overlay's textures
    // draw the first ones): loading takes as long with VSync as without. The
    // chosen interval is back from the black frame after loading.
    varnUseSwapInterval(0);
    varnInitOverlay();
    varnCheckFramebuffer();
}

// The offline modes (--video, --capture), before the window opens: what can
// fail without rendering fails here.
static void prepare_capture(const Options *options) {
    if (!options) return;
    // A batch render: warnings and errors on stderr only, nobody waits on a box.
    if (options->video_file[0] || options->capture) varnMessageBoxesOff();
    if (options->video_file[0]) {
        if (video_windowless) varnUseOffscreenVideo();  // no window on any screen
        varnVideoCheck(options->video_file);
        capture_mode = CAPTURE_VIDEO;
        capture_fps = options->fps ? options->fps : VIDEO_FPS_DEFAULT;
        // Every process started here draws its share of the frames from now on.
        varnVideoStartWorkers(options->jobs ? options->jobs : varnVideoDefaultJobs());
    } else if (options->capture) {
        int error = varnMakeDirectories(options->capture_dir);
        if (error) varnFatalf("cannot create the directory %s: %s", options->capture_dir, strerror(error));
        error = varnDirectoryWritable(options->capture_dir);
        if (error) varnFatalf("cannot write into the directory %s: %s", options->capture_dir, strerror(error));
        varnSetOutputDir(options->capture_dir);
        capture_mode = CAPTURE_BMP;
        capture_fps = options->fps ? options->fps : CAPTURE_DEFAULT_FPS;
    }
    // Rendered offline: the music is never heard and never ends by playing.
    if (capture_mode) music_output = SOUND_OUTPUT_MANUAL;
}

// Once the music is open: the stretch to capture (--from/--to within the
// soundtrack, which the options already hold to its planned length: the check
// here is for a soundtrack shorter than planned), and the encoder for a video.
static void start_capture(const Options *options) {
    int length_ms = static_cast<int>(music_stream->total_frames * 1000 / music_stream->rate);
    int start_ms = options->from >= 0 ? varnPatternsToMs(options->from, music_tempo) : 0;
    int end_ms = options->to >= 0 ? varnPatternsToMs(options->to, music_tempo) : length_ms;
    if (end_ms > length_ms) end_ms = length_ms;
    if (start_ms >= end_ms)
        varnFatalf("--from %g is past the end of the show (%.2f patterns)", options->from,
                   varnMsToPatterns(length_ms, music_tempo));
    varnCaptureStart(start_ms, end_ms);
    if (capture_mode != CAPTURE_VIDEO) return;
    capture_frame = video_worker;
    capture_frame_step = video_workers;
    char audio[4096 + 32], cwd[4096];
    if (!varnCurrentDirectory(cwd, sizeof cwd)) varnFatalf("cannot read the current directory: %s", strerror(errno));
    snprintf(audio, sizeof audio, "%s/data/soundtrack.ogg", cwd);
    VideoJob job = {options->video_file, audio, varnVideoContainer(options->video_file), screen_width,
                    screen_height, capture_fps, start_ms, end_ms - start_ms, options->quality};
    varnVideoStart(&job, varnCaptureFrameCount(end_ms - start_ms, capture_fps));
}

void show_init(const Options *options) {
    if (options) {
        show_stats = options->stats;
        show_messages = options->messages;
        timer_reports = options->timers;  // before the helpers of a video start: they keep theirs off
        if (options->mute) music_output = SOUND_OUTPUT_SILENT;
        music_audio_delay_ms = options->audio_delay_ms;
    }
    prepare_capture(options);
    varnInit(options);
    TimerNode *precalc = varnTimerStart("precalc");
    load_assets();
    varnTimerStop(precalc);
    timeline_prepare();  // the renderer compiles the frame's folds now, not mid-show
    // The loading frame: one black frame, then two seconds before the music;
    // the show's frames keep to the chosen swap interval.
    varnResetState(colour_black);
    varnSwapBuffers();
    varnUseSwapInterval(vsync ? 1 : 0);
    // An offline render starts at once; the show waits two seconds, the
    // first of them spent drawing every state of the script once, unseen,
    // so that no frame of the show stalls on the renderer compiling one.
    if (!capture_mode) {
        int64_t quiet_from = varnClockMs();
        // The sound device plays silence through the quiet: its start-up is
        // over before the music.
        varnMusicOpenDevice();
        show_warm_up(warm_up_times(WARM_UP_STEP));
        varnSleep(static_cast<int>(2000 - (varnClockMs() - quiet_from)));
    }
    loading_done++;
    music_end_callback = show_music_end;
    varnMusicOpen("data/soundtrack.ogg", SHOW_TEMPO, loop_music);
    varnFrameTimesStart();
    if (capture_mode) {
        start_capture(options);
        if (varnCaptureFinished()) quit_requested++;  // a helper of a video shorter than the helpers
    } else if (options && options->start > 0) varnSeek(options->start);  // before the first frame
}

// With --stats, a line on stderr whenever the window's drawable takes a new
// size (dragged, full screen and back, another scale), beside the render size.
static void note_drawable_size() {
    static int noted_width = -1, noted_height = -1;
    if (window_width == noted_width && window_height == noted_height) return;
    noted_width = window_width, noted_height = window_height;
    varnNotef("drawable %dx%d, rendering at %dx%d", window_width, window_height, screen_width, screen_height);
}

void show_frame() {
    show_timeline();
    varnPlayerControlsFrame();  // the gain for a pause or a volume key, and their notices
    if (show_stats) varnDrawStats(varnGetTime());
    if (show_messages) varnDrawMessages();
    varnSwapBuffers();
    varnFrameTimesNote();
    if (show_stats) note_drawable_size();
    varnCheckGLError();
    // An offline render ends after its last frame.
    if (capture_mode && (varnCaptureFinished() || varnVideoStopped())) quit_requested++;
}

void show_shutdown() {
    varnSaveSettingsIfChanged();  // the volume keys
    varnFrameTimesFinish();
    varnVideoFinish();
    varnCaptureFinish();
    varnMusicClose();
    varnCloseWindow();
}

void show_main_loop() {
    while (quit_requested.load() == 0) {
        SDL_Event event;
        if (varnPollEvent(&event)) {
            if (event.type == SDL_EVENT_QUIT) quit_requested++;
            varnDispatchEvent(&event);
        } else {
            show_frame();
        }
    }
}
