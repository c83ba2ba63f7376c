// The ffmpeg pipe: command line, process, frames, progress.
#include "devtools/video_export.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/fatal.h"
#include "core/timer.h"
#include "platform/gl_api.h"

extern char **environ;

// Four bytes a pixel in the framebuffer's own order: the cheapest read.
const int video_bytes_per_pixel = 4;
const unsigned int video_read_format = GL_BGRA;

// The encoder process while it runs.
struct VideoEncoder {
    pid_t pid;
    int pipe_fd;
    char output[4096];
    int fps;
    int total_frames;
    int frames_written;
    double started;        // monotonic seconds
    double last_report;
    int terminal;          // stderr is a terminal: redraw the bar
    double cpu_seconds;    // the encoder's processor time, once it has ended
};
static VideoEncoder encoder = {-1, -1, "", 0, 0, 0, 0.0, 0.0, 0, 0.0};

int video_worker = 0;
int video_workers = 1;

// The helpers as worker 0 sees them: the reading end of each one's frame pipe
// and its process, until it has been waited for.
struct VideoHelper {
    int fd;
    pid_t pid;
};
static VideoHelper helpers[VIDEO_JOBS_MAX];  // 1 .. video_workers - 1
static int helper_frame_fd = -1;   // in a helper: the writing end of its pipe
static int helper_stderr = -1;     // in a helper: its error stream, kept aside until it draws
static int helpers_stopped = 0;    // a helper ended before its last frame
static char helper_failure[64];     // how the first helper that failed ended, else empty
static double helpers_cpu_seconds = 0;

static double now_seconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int varnVideoContainer(const char *path) {
    const char *dot = strrchr(path, '.');
    const char *slash = strrchr(path, '/');
    if (!dot || (slash && dot < slash)) return VIDEO_UNKNOWN;
    if (strcasecmp(dot, ".mp4") == 0) return VIDEO_MP4;
    if (strcasecmp(dot, ".webm") == 0) return VIDEO_WEBM;
    return VIDEO_UNKNOWN;
}

// Milliseconds as seconds with three decimals, exactly.
static std::string seconds_text(int ms) {
    char text[32];
    snprintf(text, sizeof text, "%d.%03d", ms / 1000, ms % 1000);
    return text;
}

std::vector<std::string> varnVideoArguments(const VideoJob *job) {
    char size[32], rate[16];
    snprintf(size, sizeof size, "%dx%d", job->width, job->height);
    snprintf(rate, sizeof rate, "%d", job->fps);
    std::vector<std::string> a = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y",
        // the frames: raw pixels on standard input
        "-f", "rawvideo", "-pix_fmt", "bgra", "-video_size", size, "-framerate", rate, "-i", "pipe:0",
        // the soundtrack's stretch, cut sample-exactly by decoding from the start position
        "-ss", seconds_text(job->start_ms), "-t", seconds_text(job->duration_ms), "-i", job->audio,
        "-map", "0:v:0", "-map", "1:a:0"};
    // Both encoders at their fast settings: on a software-rendered show the
    // encoder shares the processor with the renderer. Measured on the show at
    // 640x480: x264 superfast takes 60% of veryfast's time for the same SSIM
    // (+12% size); VP9 realtime speed 8 reaches x264's SSIM at CRF 24, where
    // "good" speed 5 takes five times as long.
    if (job->container == VIDEO_WEBM) {
        a.insert(a.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "24", "-b:v", "0",
                           "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
                           "-c:a", "libopus", "-b:a", "160k"});
    } else {
        // CRF 18: visually lossless for upload.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "18", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"});
    }
    // An interrupted render leaves the audio longer than the picture: end with the picture.
    a.insert(a.end(), {"-shortest", job->output});
    return a;
}

int varnFfmpegAvailable() {
    const char *path = getenv("PATH");
    if (!path || !*path) path = "/usr/bin:/bin";
    const char *p = path;
    while (*p) {
        const char *end = strchr(p, ':');
        size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
        char candidate[4096];
        if (length > 0 && length + 8 < sizeof candidate) {
            snprintf(candidate, sizeof candidate, "%.*s/ffmpeg", static_cast<int>(length), p);
            struct stat st;
            if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && access(candidate, X_OK) == 0) return 1;
        }
        if (!end) break;
        p = end + 1;
    }
    return 0;
}

void varnVideoCheck(const char *output) {
    if (varnVideoContainer(output) == VIDEO_UNKNOWN)
        varnFatalf("Cannot write %s: the video file must end in .mp4 or .webm", output);
    if (!varnFfmpegAvailable())
        varnFatal("--video needs the ffmpeg program: install the package ffmpeg (apt-get install ffmpeg)");
    // Opening for writing is the only sure test; a file made by the test goes again.
    int existed = access(output, F_OK) == 0;
    int fd = open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) varnFatalf("Cannot write %s: %s", output, strerror(errno));
    close(fd);
    if (!existed) unlink(output);
}

static void clock_text(char *out, int size, double seconds) {
    int s = seconds > 0 ? static_cast<int>(seconds + 0.5) : 0;
    snprintf(out, size, "%d:%02d", s / 60, s % 60);
}

void varnVideoProgressText(char *out, int size, int done, int total, double seconds, int terminal) {
    double fraction = total > 0 ? static_cast<double>(done) / total : 1.0;
    if (fraction > 1.0) fraction = 1.0;
    double rate = seconds > 0 ? done / seconds : 0.0;
    char left[16];
    if (rate > 0) clock_text(left, sizeof left, (total - done) / rate);
    else snprintf(left, sizeof left, "?");
    int percent = static_cast<int>(fraction * 100);
    if (terminal) {
        enum { BAR = 30 };
        char bar[BAR + 1];
        int filled = static_cast<int>(fraction * BAR);
        for (int i = 0; i < BAR; i++) bar[i] = i < filled ? '#' : '-';
        bar[BAR] = '\0';
        snprintf(out, size, "\r[%s] %3d%%  %d/%d frames  %.1f fps  %s left ", bar, percent, done, total, rate,
                 left);
    } else {
        snprintf(out, size, "video: %d%%, %d/%d frames, %.1f fps, %s left\n", percent, done, total, rate, left);
    }
}

int varnVideoDefaultJobs() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) return 1;
    return n > 4 ? 4 : static_cast<int>(n);
}

void varnVideoStartWorkers(int count) {
    if (count < 1) count = 1;
    if (count > VIDEO_JOBS_MAX) count = VIDEO_JOBS_MAX;
    int fds[VIDEO_JOBS_MAX][2];
    for (int w = 1; w < count; w++) {
        if (pipe2(fds[w], O_CLOEXEC) != 0) varnFatalf("Cannot start the video's helper processes: %s", strerror(errno));
        // Room for most of a frame: a helper draws on while worker 0 is busy.
        fcntl(fds[w][1], F_SETPIPE_SZ, 1 << 20);
    }
    // Mesa's software renderer gives each process as many drawing threads as
    // there are processors; shared out, one each (or the processors per
    // process) keeps them busy without the threads waiting on one another.
    // A value the user set stands.
    if (count > 1) {
        long each = sysconf(_SC_NPROCESSORS_ONLN) / count;
        char threads[24];
        snprintf(threads, sizeof threads, "%d", each > 1 ? static_cast<int>(each < 64 ? each : 64) : 1);
        setenv("LP_NUM_THREADS", threads, 0);
    }
    pid_t parent = getpid();
    fflush(stdout);
    fflush(stderr);
    for (int w = 1; w < count; w++) {
        pid_t pid = fork();
        if (pid < 0) varnFatalf("Cannot start the video's helper processes: %s", strerror(errno));
        if (pid > 0) {
            helpers[w].pid = pid;
            continue;
        }
        // The helper keeps the writing end of its own pipe only, so that
        // worker 0 sees the end of a pipe when its helper ends.
        for (int v = 1; v < count; v++) {
            close(fds[v][0]);
            if (v != w) close(fds[v][1]);
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(VARN_EXIT_FATAL);
        signal(SIGINT, SIG_IGN);   // worker 0 ends the video on Ctrl+C
        signal(SIGPIPE, SIG_DFL);  // and ends a helper by closing its pipe
        timer_reports = 0;
        // Until it draws, what fails in a helper fails in worker 0 as well,
        // which says so: the helper's error stream waits.
        helper_stderr = fcntl(2, F_DUPFD_CLOEXEC, 0);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (helper_stderr >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
        helper_frame_fd = fds[w][1];
        video_worker = w;
        video_workers = count;
        return;
    }
    for (int w = 1; w < count; w++) {
        close(fds[w][1]);
        helpers[w].fd = fds[w][0];
    }
    video_worker = 0;
    video_workers = count;
}

void varnVideoStart(const VideoJob *job, int total_frames) {
    if (video_worker > 0) {
        encoder.pipe_fd = helper_frame_fd;
        encoder.total_frames = total_frames;
        if (helper_stderr >= 0) {
            dup2(helper_stderr, 2);
            close(helper_stderr);
            helper_stderr = -1;
        }
        return;
    }
    std::vector<std::string> arguments = varnVideoArguments(job);
    std::vector<char *> argv;
    for (std::string &s : arguments) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) varnFatal("Cannot start ffmpeg: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that Ctrl+C on the terminal reaches only us;
    // default SIGPIPE and SIGINT whatever we ignore.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    int error = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (error != 0) {
        close(fds[1]);
        varnFatalf("Cannot start ffmpeg: %s", strerror(error));
    }
    // A larger pipe lets the renderer run about a frame ahead of the encoder
    // (the default 64 KiB holds a twentieth of one); where refused, the default.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // A dead encoder shows as a failed write, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    encoder.pid = pid;
    encoder.pipe_fd = fds[1];
    snprintf(encoder.output, sizeof encoder.output, "%s", job->output);
    encoder.fps = job->fps;
    encoder.total_frames = total_frames;
    encoder.frames_written = 0;
    encoder.started = encoder.last_report = now_seconds();
    encoder.terminal = isatty(2);
}

// Waits for the encoder; its exit status, or -1 when a signal ended it.
static int wait_encoder() {
    int status = 0;
    struct rusage usage = {};
    while (wait4(encoder.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    encoder.pid = -1;
    encoder.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the program naming the file and the encoder's exit status (waited for
// here unless the caller already has it).
[[noreturn]] static void encoder_failed(int status) {
    if (encoder.pipe_fd >= 0) close(encoder.pipe_fd);
    encoder.pipe_fd = -1;
    if (encoder.pid > 0) status = wait_encoder();
    if (encoder.terminal) fprintf(stderr, "\n");
    varnFatalf("ffmpeg failed writing %s (exit status %d)", encoder.output, status);
}

static void report_progress(int force) {
    double now = now_seconds();
    double interval = encoder.terminal ? 0.25 : 5.0;
    if (!force && now - encoder.last_report < interval) return;
    encoder.last_report = now;
    char text[256];
    varnVideoProgressText(text, sizeof text, encoder.frames_written, encoder.total_frames, now - encoder.started,
                          encoder.terminal);
    fputs(text, stderr);
    fflush(stderr);
}

// Writes the frame's rows top first to fd, in gathered writes; 0 on an error.
static int write_rows(int fd, const unsigned char *pixels, int width, int height) {
    size_t row = static_cast<size_t>(width) * video_bytes_per_pixel;
    int y = height - 1;
    while (y >= 0) {
        struct iovec rows[512];
        int n = 0;
        for (; n < 512 && y - n >= 0; n++) {
            rows[n].iov_base = const_cast<unsigned char *>(pixels) + static_cast<size_t>(y - n) * row;
            rows[n].iov_len = row;
        }
        struct iovec *v = rows;
        int left = n;
        while (left > 0) {
            ssize_t written = writev(fd, v, left);
            if (written < 0) {
                if (errno == EINTR) continue;
                return 0;
            }
            // Skip what went out, part of a row included.
            size_t w = static_cast<size_t>(written);
            while (left > 0 && w >= v->iov_len) {
                w -= v->iov_len;
                v++;
                left--;
            }
            if (left > 0) {
                v->iov_base = static_cast<unsigned char *>(v->iov_base) + w;
                v->iov_len -= w;
            }
        }
        y -= n;
    }
    return 1;
}

// Worker 0 waits for helper w, which has closed its pipe, and adds up its
// processor time. A helper fails when it ends with an error or, unless
// `closed` (worker 0 closed its pipe, which ends it with SIGPIPE), by a signal;
// the first failure is kept for the report.
static void wait_helper(int w, int closed) {
    int status = 0;
    struct rusage usage = {};
    while (wait4(helpers[w].pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    helpers[w].pid = 0;
    helpers_cpu_seconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (helper_failure[0]) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        snprintf(helper_failure, sizeof helper_failure, "exit status %d", WEXITSTATUS(status));
    else if (WIFSIGNALED(status) && !closed)
        snprintf(helper_failure, sizeof helper_failure, "killed by signal %d", WTERMSIG(status));
}

// Passes helper w's next frame of `size` bytes to the encoder; 0 when the
// helper ended before sending it whole (the video stops there).
static int relay_frame(int w, size_t size) {
    static unsigned char *frame = nullptr;
    static size_t capacity = 0;
    if (size > capacity) {
        free(frame);
        frame = static_cast<unsigned char *>(malloc(size));
        if (!frame) varnFatal("Out of memory for the video's frames");
        capacity = size;
    }
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(helpers[w].fd, frame + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got < size) {
        close(helpers[w].fd);
        helpers[w].fd = -1;
        wait_helper(w, 0);  // a helper ends early with an error, or by SIGTERM with none
        return 0;
    }
    // The frame is whole (rows top first, as the helper wrote them): on to the encoder.
    const unsigned char *p = frame;
    size_t left = size;
    while (left > 0) {
        ssize_t n = write(encoder.pipe_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) encoder_failed(-1);
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 1;
}

void varnVideoWriteFrame(const unsigned char *pixels, int width, int height) {
    if (encoder.pipe_fd < 0) return;
    if (video_worker > 0) {
        // The pipe to worker 0 only fails when worker 0 has gone: go quietly.
        if (!write_rows(encoder.pipe_fd, pixels, width, height)) _exit(VARN_EXIT_FATAL);
        return;
    }
    if (!write_rows(encoder.pipe_fd, pixels, width, height)) encoder_failed(-1);
    encoder.frames_written++;
    // The helpers' frames up to this worker's next one, in order.
    size_t size = static_cast<size_t>(width) * height * video_bytes_per_pixel;
    while (!helpers_stopped && encoder.frames_written < encoder.total_frames &&
           encoder.frames_written % video_workers != 0) {
        if (!relay_frame(encoder.frames_written % video_workers, size)) {
            helpers_stopped = 1;
            break;
        }
        encoder.frames_written++;
    }
    report_progress(0);
}

int varnVideoStopped() { return helpers_stopped; }

// Worker 0 closes the helpers' pipes (a helper still drawing ends at its next
// frame) and waits for them.
static void end_helpers() {
    for (int w = 1; w < video_workers; w++) {
        if (helpers[w].fd >= 0) close(helpers[w].fd);
        helpers[w].fd = -1;
        if (helpers[w].pid <= 0) continue;
        wait_helper(w, 1);
    }
}

void varnVideoFinish() {
    if (video_worker > 0) {
        if (encoder.pipe_fd >= 0) close(encoder.pipe_fd);
        encoder.pipe_fd = -1;
        return;
    }
    if (encoder.pid <= 0) return;
    end_helpers();
    report_progress(1);
    if (encoder.terminal) fprintf(stderr, "\n");
    close(encoder.pipe_fd);
    encoder.pipe_fd = -1;
    int status = wait_encoder();
    if (status != 0) encoder_failed(status);
    double took = now_seconds() - encoder.started;
    double length = static_cast<double>(encoder.frames_written) / encoder.fps;
    if (encoder.frames_written < encoder.total_frames)
        fprintf(stderr, "video: stopped after %d of %d frames; %s holds the %.2f s rendered\n",
                encoder.frames_written, encoder.total_frames, encoder.output, length);
    else
        fprintf(stderr, "video: %s written, %d frames (%.2f s at %d fps) in %.1f s, %.2fx real time\n",
                encoder.output, encoder.frames_written, length, encoder.fps, took, took > 0 ? length / took : 0.0);
    // Where the time went: this program (loading, rendering, reading back) and the encoder.
    struct rusage self = {};
    getrusage(RUSAGE_SELF, &self);
    double own = self.ru_utime.tv_sec + self.ru_stime.tv_sec + (self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
    if (video_workers > 1)
        fprintf(stderr, "video: processor time %.1f s rendering in %d processes, %.1f s encoding\n",
                own + helpers_cpu_seconds, video_workers, encoder.cpu_seconds);
    else
        fprintf(stderr, "video: processor time %.1f s rendering, %.1f s encoding\n", own, encoder.cpu_seconds);
    if (helper_failure[0])
        varnFatalf("A helper process drawing the video failed (%s); %s holds the frames before it",
                   helper_failure, encoder.output);
}
