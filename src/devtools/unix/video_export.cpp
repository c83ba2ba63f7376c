// The ffmpeg pipe: command line, processes, frames, the temporary file and
// the ways a video stops.
#include "devtools/video_export.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/fatal.h"
#include "core/timer.h"
#include "devtools/frame_capture.h"
#include "devtools/render_progress.h"
#include "devtools/video_quality.h"
#include "gfx/flash_limiter.h"
#include "platform/display.h"
#include "platform/gl_api.h"

extern char **environ;

// Four bytes a pixel in the framebuffer's own order: the cheapest read.
const int video_bytes_per_pixel = 4;
const unsigned int video_read_format = GL_BGRA;
int video_stall_seconds = VIDEO_STALL_SECONDS;
const int video_jobs_max = VIDEO_JOBS_MAX;
const int video_windowless = 1;

// Where worker 0's video stands; the stop path reads it, from a signal
// handler too.
enum VideoState {
    VIDEO_NONE,      // no video here (or a helper process)
    VIDEO_PREPARED,  // a video is under way, its encoder not started
    VIDEO_ENCODING,  // the encoder writes the temporary file
    VIDEO_DONE,      // the encoder has ended and the temporary file is dealt with
};

// The encoder while it runs.
struct VideoEncoder {
    volatile sig_atomic_t state;
    volatile sig_atomic_t pid;             // leader of its own process group; -1 once reaped
    int pipe_fd;
    char output[4096];                     // the file asked for, as given
    char target[PATH_MAX];                 // the file replaced: output with its symbolic links resolved
    char temp[PATH_MAX + 32];              // the file ffmpeg writes, next to the target
    int fps;
    int width, height;                     // every frame's size, as the encoder was told
    int total_frames;
    volatile sig_atomic_t frames_written;
    double started;                        // seconds, varnClockMs() / 1000
    double cpu_seconds;                    // the encoder's processor time, once it has ended
};
static VideoEncoder encoder = {VIDEO_NONE, -1, -1, "", "", "", 0, 0, 0, 0, 0, 0.0, 0.0};

int video_worker = 0;
int video_workers = 1;

// The helpers as worker 0 sees them: the reading end of each one's frame
// pipe, its process until it has been waited for, and the file its error
// stream goes to.
struct VideoHelper {
    int fd;
    volatile sig_atomic_t pid;
    int log_fd;
};
static VideoHelper helpers[VIDEO_JOBS_MAX];  // 1 .. video_workers - 1
static int helper_frame_fd = -1;   // in a helper: the writing end of its pipe
static int helper_logging = 0;     // in a helper: its error stream is its file
static int helpers_stopped = 0;    // a helper ended before its last frame
static int helper_failed = 0;      // the first helper that failed, else 0
static char helper_failure[64];    // how it ended
static double helpers_cpu_seconds = 0;

// SIGINT and SIGTERM as counted by varnVideoInterrupt.
static std::atomic<int> interrupts{0};

static double now_seconds() { return varnClockMs() / 1000.0; }

static double cpu_seconds_of(const struct rusage *usage) {
    return usage->ru_utime.tv_sec + usage->ru_stime.tv_sec +
           (usage->ru_utime.tv_usec + usage->ru_stime.tv_usec) / 1e6;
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

// --- the temporary file ------------------------------------------------------

// "dir/show.part-XXXXXX.mp4" for "dir/show.mp4": the same directory (the
// rename is atomic) and the same extension (ffmpeg picks the container by it).
static int temp_template(char *out, size_t size, const char *target) {
    const char *slash = strrchr(target, '/');
    const char *dot = strrchr(target, '.');
    if (!dot || (slash && dot < slash)) dot = target + strlen(target);
    int n = snprintf(out, size, "%.*s.part-XXXXXX%s", static_cast<int>(dot - target), target, dot);
    return n > 0 && static_cast<size_t>(n) < size ? static_cast<int>(strlen(dot)) : -1;
}

// Creates a new empty file next to `target` in temp, with the mode a new
// file gets under the umask (not mkstemp's 0600); 0 with errno set when it
// cannot be made.
static int create_temp(char *temp, size_t size, const char *target) {
    int suffix = temp_template(temp, size, target);
    if (suffix < 0) {
        errno = ENAMETOOLONG;
        return 0;
    }
    int fd = mkostemps(temp, suffix, O_CLOEXEC);
    if (fd < 0) return 0;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return 1;
}

// The file a video replaces: `output`, or what its symbolic link points to.
static void resolve_target(char *target, size_t size, const char *output) {
    char resolved[PATH_MAX];
    snprintf(target, size, "%s", realpath(output, resolved) ? resolved : output);
}

void varnVideoCheck(const char *output) {
    if (varnVideoContainer(output) == VIDEO_UNKNOWN)
        varnFatalf("cannot write %s: the video file must end in .mp4 or .webm", output);
    if (!varnFfmpegAvailable())
        varnFatalf(
            "--video needs the ffmpeg program: install the package ffmpeg (apt-get install "
            "ffmpeg)");
    // An existing file must be one we may write (a directory, a file without
    // write permission are refused), and a new file must be creatable beside
    // it: the temporary file, made and removed at once.
    char target[PATH_MAX], temp[PATH_MAX + 32];
    resolve_target(target, sizeof target, output);
    if (access(target, F_OK) == 0) {
        int fd = open(target, O_WRONLY | O_CLOEXEC);
        if (fd < 0) varnFatalf("cannot write %s: %s", output, strerror(errno));
        close(fd);
    }
    if (!create_temp(temp, sizeof temp, target))
        varnFatalf("cannot write %s: %s", output, strerror(errno));
    unlink(temp);
    // Named from here on when a video stops before its encoder starts.
    snprintf(encoder.output, sizeof encoder.output, "%s", output);
    memcpy(encoder.target, target, sizeof target);
}

// --- the guard ---------------------------------------------------------------
//
// A SIGKILL (or the kernel's out-of-memory killer) gives worker 0 no chance
// to clean up. A small process forked as the video starts (before loading,
// helpers and threads) holds the reading end of a pipe that only worker 0
// writes to; worker 0 tells it the
// temporary file as it is made and the encoder's process group as it is
// spawned, and that each is dealt with as soon as it is (the file renamed or
// removed, the encoder killed or ended and about to be reaped: a group is
// never killed after its number may have been given to another). When the
// pipe ends with either still told, worker 0 has died: the guard kills the
// group and removes the file, then ends. It ignores the terminal's signals
// (Ctrl+C, a closed terminal) and holds no other file: the encoder sees the
// end of its input as before. Messages: 'F' and the file's name with its
// NUL, 'G' and the group's number, 'f' (file dealt with), 'g' (group gone).
// Only async-signal-safe calls, on both sides: the stop path tells it from a
// signal handler, and the guard starts in a child of a threaded process.

// The signals a crash comes by (see on_crash below).
static const int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

static int guard_fd = -1;                    // worker 0's writing end; -1: no guard
static volatile sig_atomic_t guard_pid = 0;  // until waited for

static void guard_write(const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (guard_fd >= 0 && size > 0) {
        ssize_t n = write(guard_fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the guard has gone (SIGPIPE is ignored): nothing more to tell
        p += n;
        size -= static_cast<size_t>(n);
    }
}

static void guard_say(char what) { guard_write(&what, 1); }

static void guard_tell_file(const char *path) {
    guard_say('F');
    guard_write(path, strlen(path) + 1);
}

static void guard_tell_group(pid_t group) {
    guard_say('G');
    guard_write(&group, sizeof group);
}

// The guard's life: read what worker 0 tells until the pipe ends.
[[noreturn]] static void guard_run(int fd) {
    static char file[sizeof encoder.temp];
    size_t length = 0;
    int have_file = 0, reading_name = 0;
    pid_t group = 0;
    unsigned char group_bytes[sizeof(pid_t)];
    size_t group_got = sizeof group_bytes;  // sizeof: not reading a group's number
    for (;;) {
        unsigned char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; i++) {
            unsigned char c = buffer[i];
            if (reading_name) {
                if (c == '\0') {
                    file[length] = '\0';
                    reading_name = 0;
                    have_file = 1;
                } else if (length + 1 < sizeof file) {
                    file[length++] = static_cast<char>(c);
                }
            } else if (group_got < sizeof group_bytes) {
                group_bytes[group_got++] = c;
                if (group_got == sizeof group_bytes) memcpy(&group, group_bytes, sizeof group);
            } else if (c == 'F') {
                reading_name = 1;
                have_file = 0;
                length = 0;
            } else if (c == 'G') {
                group_got = 0;
                group = 0;
            } else if (c == 'f') {
                have_file = 0;
            } else if (c == 'g') {
                group = 0;
            }
        }
    }
    // Worker 0 has gone without saying the encoder and its file were dealt with.
    if (group > 0 && group_got == sizeof group_bytes) {
        kill(-group, SIGKILL);
        struct timespec settle = {0, 50000000};  // the encoder's last write lands before the file goes
        nanosleep(&settle, nullptr);
    }
    if (have_file && file[0]) unlink(file);
    _exit(0);
}

// Starts the guard (worker 0, before the temporary file exists; as soon as
// a video is under way, when the process holds little memory, for a
// forked process shares all of it); without one (no process to be had)
// the video goes on as before.
static void guard_start() {
    if (guard_fd >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        prctl(PR_SET_NAME, "video guard");
        struct sigaction action = {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
            sigaction(sig, &action, nullptr);
        action.sa_handler = SIG_DFL;
        for (int sig : crash_signals) sigaction(sig, &action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Its pipe as its input, every other file closed (above all the
        // encoder's pipe, were one open: the encoder must see its end).
        if (dup2(fds[0], 0) != 0) _exit(0);
        int closed = 0;
#ifdef SYS_close_range
        closed = syscall(SYS_close_range, 1U, ~0U, 0U) == 0;
#endif
        if (!closed)
            for (int fd = 1; fd < 65536; fd++) close(fd);
        guard_run(0);
    }
    close(fds[0]);
    guard_fd = fds[1];
    guard_pid = pid;
}

// Ends the guard once the video is dealt with, and waits for it (from the
// stop path too: async-signal-safe).
static void guard_end() {
    if (guard_fd < 0) return;
    close(guard_fd);
    guard_fd = -1;
    pid_t pid = guard_pid;
    guard_pid = 0;
    while (pid > 0 && waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// --- stopping at once --------------------------------------------------------
//
// A second Ctrl+C, a fatal error or an encoder that stalls stops the video at
// once: the encoder and the helpers are killed, the temporary file removed,
// and one line says what was kept. The second Ctrl+C does it from its signal
// handler, on whichever thread the signal lands, so the path uses only
// async-signal-safe calls. `owner` keeps it from running while worker 0
// changes what it reads (spawning, reaping, renaming): a stop asked for then
// is left `pending` and carried out as soon as the change is complete.

enum { OWNER_NONE, OWNER_MAIN, OWNER_STOP };
static std::atomic<int> owner{OWNER_NONE};
static std::atomic<int> stop_pending{0};

// Text built without stdio, for the signal handler.
struct PlainText {
    char s[PATH_MAX + 512];
    size_t n;
};

static void put(PlainText *t, const char *s) {
    while (*s && t->n + 1 < sizeof t->s) t->s[t->n++] = *s++;
    t->s[t->n] = '\0';
}

static void put_int(PlainText *t, long v) {
    char digits[24];
    int n = 0;
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do digits[n++] = static_cast<char>('0' + u % 10); while ((u /= 10) > 0 && n < 23);
    if (v < 0) put(t, "-");
    while (n > 0) {
        char c[2] = {digits[--n], '\0'};
        put(t, c);
    }
}

static void write_text(const PlainText *t) {
    size_t done = 0;
    while (done < t->n) {
        ssize_t w = write(2, t->s + done, t->n - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
}

// What a video that ends without a new file leaves behind, after
// "quarrymoth: video: stopped ...; ".
static void put_not_written(PlainText *t) {
    if (!encoder.output[0]) {
        put(t, "nothing written");
    } else if (access(encoder.target, F_OK) == 0) {
        put(t, encoder.output);
        put(t, " left as it was");
    } else {
        put(t, encoder.output);
        put(t, " not written");
    }
}

// "quarrymoth: video: stopped after N of M frames; show.mp4 not written\n"
static void put_stopped(PlainText *t) {
    put(t, VARN_MESSAGE_PREFIX "video: stopped ");
    if (encoder.state == VIDEO_ENCODING && encoder.frames_written > 0) {
        put(t, "after ");
        put_int(t, encoder.frames_written);
        put(t, " of ");
        put_int(t, encoder.total_frames);
        put(t, " frames; ");
    } else {
        put(t, "before the first frame; ");
    }
    put_not_written(t);
    put(t, "\n");
}

// The encoder (`group`: its whole process group, the guard told it is gone
// before its number is free) or a helper.
static void kill_and_reap(pid_t pid, int group) {
    if (pid <= 0) return;
    if (!group || kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
    if (group) guard_say('g');
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The stop itself; `reason` (or null) is said first.
static void stop_now(const char *reason) {
    if (render_progress.bar_open) {
        render_progress.bar_open = 0;
        if (write(2, "\n", 1) < 0) {
        }
    }
    PlainText t = {};
    if (reason) put(&t, reason);
    kill_and_reap(encoder.pid, 1);
    encoder.pid = -1;
    for (int w = 1; w < video_workers; w++) {
        kill_and_reap(helpers[w].pid, 0);
        helpers[w].pid = 0;
    }
    if (encoder.state == VIDEO_ENCODING) {
        unlink(encoder.temp);
        guard_say('f');
    }
    if (encoder.state != VIDEO_DONE) put_stopped(&t);
    encoder.state = VIDEO_NONE;
    guard_end();  // told all it needs: it ends at once, and is waited for
    write_text(&t);
}

// Stops the video: 1 when stopped here; 0 when there is nothing to stop, or
// worker 0 is changing it (the stop then waits until the change is done);
// -1 when a stop is under way already (on another thread, or the one this
// signal handler interrupted), which ends the process.
static int try_stop_now(const char *reason) {
    if (video_worker != 0 || encoder.state == VIDEO_NONE) return 0;
    int expected = OWNER_NONE;
    if (!owner.compare_exchange_strong(expected, OWNER_STOP)) {
        if (expected == OWNER_STOP) return -1;
        stop_pending = 1;
        return 0;
    }
    stop_now(reason);
    return 1;
}

static const char interrupted_twice[] = VARN_MESSAGE_PREFIX "interrupted again: stopping at once\n";

// Worker 0 begins a change of what the stop path reads.
static void begin_change() {
    int expected = OWNER_NONE;
    while (!owner.compare_exchange_strong(expected, OWNER_MAIN)) {
        if (expected == OWNER_STOP) for (;;) pause();  // being stopped: the process ends
        expected = OWNER_NONE;
    }
}

// ... and ends it, carrying out a stop asked for meanwhile.
static void end_change() {
    owner = OWNER_NONE;
    if (stop_pending && try_stop_now(interrupted_twice) == 1) _exit(VARN_EXIT_FATAL);
}

void varnVideoInterrupt() {
    if (++interrupts < 2) return;
    if (try_stop_now(interrupted_twice) == 1) _exit(VARN_EXIT_FATAL);
}

// The fatal path's clean-up: the error has been said; stop and say what was
// kept. (A fatal error never comes from inside a change.)
static void stop_on_fatal() {
    if (try_stop_now(nullptr) < 0) for (;;) pause();  // another thread stops and ends the process
}

// A crash (a fault, or an abort such as the allocator's on a damaged heap)
// stops the video at once as a fatal error does: the encoder killed, its
// temporary file removed, one line saying what was kept. Then the signal
// goes on to what was there before (the default: the process ends by it; a
// sanitizer's handler: its report). Only the calls a signal handler may make.
static struct sigaction crash_before[sizeof crash_signals / sizeof crash_signals[0]];

static void on_crash(int sig) {
    PlainText t = {};
    put(&t, VARN_MESSAGE_PREFIX "video: crashed (signal ");
    put_int(&t, sig);
    put(&t, ")\n");
    int expected = OWNER_NONE;
    // Whatever worker 0 was changing, it will not finish: stop regardless,
    // unless a stop is under way already.
    if (owner.compare_exchange_strong(expected, OWNER_STOP) || expected == OWNER_MAIN) {
        owner = OWNER_STOP;
        if (encoder.state != VIDEO_NONE) stop_now(t.s);
    }
    for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; i++)
        if (crash_signals[i] == sig) sigaction(sig, &crash_before[i], nullptr);
    raise(sig);  // delivered as this handler returns
}

static void arm_crash_stop() {
    struct sigaction action = {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; i++)
        sigaction(crash_signals[i], &action, &crash_before[i]);
}

// Worker 0 of a video from here on: its stop path armed, for fatal errors
// and crashes, its children waited for (a parent that ignored SIGCHLD would
// have them reaped unseen, every wait failing and every exit status reading 0).
static void prepare_video() {
    signal(SIGCHLD, SIG_DFL);
    if (video_worker != 0 || encoder.state != VIDEO_NONE) return;
    encoder.state = VIDEO_PREPARED;
    varnSetCleanupHook(stop_on_fatal);
    arm_crash_stop();
    guard_start();  // here while the process is small: before loading, helpers and threads
}

// --- waiting for children ----------------------------------------------------

// Waits for child pid up to `seconds`; 1 with its status and processor time
// once it has ended, 0 when the time ran out, -1 (errno set) when it cannot
// be waited for. Worker 0 clears *pid_slot as it reaps, so that the stop
// path never kills a reaped process.
static int wait_child(volatile sig_atomic_t *pid_slot, int *status, double *cpu, double seconds) {
    double deadline = now_seconds() + seconds;
    for (;;) {
        struct rusage usage = {};
        begin_change();
        // The encoder's guard hears it has ended while its number is still its own.
        if (pid_slot == &encoder.pid && *pid_slot > 0) {
            siginfo_t info = {};
            if (waitid(P_PID, static_cast<id_t>(*pid_slot), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == *pid_slot)
                guard_say('g');
        }
        pid_t r = wait4(*pid_slot, status, WNOHANG, &usage);
        int error = errno;
        if (r > 0 || (r < 0 && error != EINTR)) *pid_slot = r > 0 ? 0 : -1;
        end_change();
        if (r > 0) {
            *cpu = cpu_seconds_of(&usage);
            return 1;
        }
        if (r < 0 && error != EINTR) {
            errno = error;
            return -1;
        }
        if (now_seconds() >= deadline) return 0;
        struct timespec pause_time = {0, 5000000};
        nanosleep(&pause_time, nullptr);
    }
}

// Waits up to `seconds` for fd to be ready for `events`, the time running
// from `since`; 0 when the time ran out. Signals do not end the wait.
static int wait_ready(int fd, short events, double since, double seconds) {
    for (;;) {
        double left = since + seconds - now_seconds();
        if (left <= 0) return 0;
        struct pollfd p = {fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (n > 0) return 1;
        if (n < 0 && errno != EINTR) return 1;  // let the read or write report it
    }
}

// --- helper processes --------------------------------------------------------

int varnVideoDefaultJobs() {
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) return 1;
    return n > 4 ? 4 : static_cast<int>(n);
}

// An unlinked file for a helper's error stream, appended to by the helper,
// read back by worker 0; -1 when none can be made (the stream is then lost).
static int open_helper_log() {
    FILE *file = tmpfile();
    if (!file) return -1;
    int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    fclose(file);
    if (fd >= 0) fcntl(fd, F_SETFL, O_APPEND);
    return fd;
}

void varnVideoStartWorkers(int count) {
    if (count < 1) count = 1;
    if (count > VIDEO_JOBS_MAX) count = VIDEO_JOBS_MAX;
    prepare_video();
    int fds[VIDEO_JOBS_MAX][2];
    for (int w = 1; w < count; w++) {
        if (pipe2(fds[w], O_CLOEXEC) != 0)
            varnFatalf("cannot start the video's helper processes: %s", strerror(errno));
        // Room for most of a frame: a helper draws on while worker 0 is busy.
        fcntl(fds[w][1], F_SETPIPE_SZ, 1 << 20);
        helpers[w].log_fd = open_helper_log();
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
        if (pid < 0) varnFatalf("cannot start the video's helper processes: %s", strerror(errno));
        if (pid > 0) {
            helpers[w].pid = pid;
            video_workers = w + 1;  // the stop path kills the helpers started so far
            continue;
        }
        // The helper keeps the writing end of its own pipe only, so that
        // worker 0 sees the end of a pipe when its helper ends.
        for (int v = 1; v < count; v++) {
            close(fds[v][0]);
            if (v != w) close(fds[v][1]);
        }
        if (guard_fd >= 0) close(guard_fd);  // worker 0's alone: its end is the guard's signal
        guard_fd = -1;
        guard_pid = 0;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(VARN_EXIT_FATAL);
        signal(SIGINT, SIG_IGN);   // worker 0 ends the video on Ctrl+C
        signal(SIGPIPE, SIG_DFL);  // and ends a helper by closing its pipe
        timer_reports = 0;
        encoder.state = VIDEO_NONE;
        varnSetCleanupHook(nullptr);
        for (size_t i = 0; i < sizeof crash_signals / sizeof crash_signals[0]; i++)
            sigaction(crash_signals[i], &crash_before[i], nullptr);
        // Its error stream goes to a file worker 0 reads when the helper
        // fails: what it says reaches the user with the failure.
        if (helpers[w].log_fd >= 0) helper_logging = dup2(helpers[w].log_fd, 2) == 2;
        for (int v = 1; v < count; v++)
            if (helpers[v].log_fd >= 0) close(helpers[v].log_fd);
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

// Worker 0 waits for helper w, which has ended or been stopped, and adds up
// its processor time. A helper fails when it ends with an error, cannot be
// waited for, or, unless `stopped` (worker 0 closed its pipe or killed it,
// needing it no more), ends by a signal; the first failure is kept for the
// report.
static void wait_helper(int w, int stopped) {
    if (helpers[w].pid <= 0) return;
    int status = 0;
    double cpu = 0;
    int waited = wait_child(&helpers[w].pid, &status, &cpu, video_stall_seconds);
    char failure[sizeof helper_failure] = "";
    if (waited == 0) {
        begin_change();
        kill_and_reap(helpers[w].pid, 0);
        helpers[w].pid = 0;
        end_change();
        snprintf(failure, sizeof failure, "did not end within %d s", video_stall_seconds);
    } else if (waited < 0) {
        snprintf(failure, sizeof failure, "cannot be waited for: %s", strerror(errno));
    } else {
        helpers_cpu_seconds += cpu;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            snprintf(failure, sizeof failure, "exit status %d", WEXITSTATUS(status));
        else if (WIFSIGNALED(status) && !stopped)
            snprintf(failure, sizeof failure, "killed by signal %d", WTERMSIG(status));
    }
    if (failure[0] && !helper_failed) {
        helper_failed = w;
        memcpy(helper_failure, failure, sizeof failure);
    }
}

// Prints the last lines helper w wrote to its error stream (its own
// messages), each as "quarrymoth: helper process w: ...".
static void print_helper_lines(int w) {
    enum { LINES = 5, TAIL = 2048 };
    int fd = helpers[w].log_fd;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return;
    off_t from = st.st_size > TAIL ? st.st_size - TAIL : 0;
    char text[TAIL];
    ssize_t n = pread(fd, text, sizeof text, from);
    if (n <= 0) return;
    std::vector<std::string> lines;
    std::string line;
    for (ssize_t i = 0; i < n; i++) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    if (from > 0 && !lines.empty()) lines.erase(lines.begin());  // cut by the window
    size_t first = lines.size() > LINES ? lines.size() - LINES : 0;
    for (size_t i = first; i < lines.size(); i++) {
        fprintf(stderr, VARN_MESSAGE_PREFIX "helper process %d: %s\n", w, varnBoxText(lines[i].c_str()));
    }
}

// --- the encoder -------------------------------------------------------------

// Ends the program naming the file and the encoder's exit status (waited for
// here unless the caller already has it); the fatal path removes the
// temporary file.
[[noreturn]] static void encoder_failed(int status);

// What shows the encoder at work while it takes no frame or finishes its
// file: the file's size, the encoder's processor time (its own and its
// ended children's) and the bytes it has read and written, where the kernel
// counts them. The faststart rewrite of a long H.264 file leaves the size
// alone for minutes on a slow disk, but reads and writes all the while.
struct EncoderActivity {
    long long size, ticks, io;
};

// The first number after `key` in the text, or 0.
static long long number_after(const char *text, const char *key) {
    const char *at = strstr(text, key);
    return at ? atoll(at + strlen(key)) : 0;
}

// A small /proc file's text, empty when it cannot be read.
static void read_proc(char *text, size_t size, const char *what) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(encoder.pid), what);
    text[0] = '\0';
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = read(fd, text, size - 1);
    text[n > 0 ? n : 0] = '\0';
    close(fd);
}

static EncoderActivity encoder_activity() {
    EncoderActivity a = {-1, -1, -1};
    struct stat st;
    if (stat(encoder.temp, &st) == 0) a.size = st.st_size;
    if (encoder.pid <= 0) return a;
    // /proc/<pid>/stat: utime, stime, cutime and cstime are fields 14 to 17,
    // the 12th to 15th after the command's closing parenthesis.
    char text[1024];
    read_proc(text, sizeof text, "stat");
    const char *fields = strrchr(text, ')');
    long long utime, stime, cutime, cstime;
    if (fields && sscanf(fields + 1, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %lld %lld %lld %lld",
                         &utime, &stime, &cutime, &cstime) == 4)
        a.ticks = utime + stime + cutime + cstime;
    read_proc(text, sizeof text, "io");
    a.io = number_after(text, "rchar:") + number_after(text, "wchar:");
    return a;
}

// 1 when the encoder's activity differs from *seen, which it then becomes.
static int encoder_moved(EncoderActivity *seen) {
    EncoderActivity now = encoder_activity();
    int moved = now.size != seen->size || now.ticks != seen->ticks || now.io != seen->io;
    *seen = now;
    return moved;
}

// Waits for the encoder to end, as long as it works: its exit status, or -1
// when a signal ended it. An encoder that shows no activity for
// video_stall_seconds, or cannot be waited for, fails the video; otherwise
// only a second Ctrl+C cuts the wait short.
static int wait_encoder() {
    int status = 0, waited;
    EncoderActivity seen = encoder_activity();
    while ((waited = wait_child(&encoder.pid, &status, &encoder.cpu_seconds, video_stall_seconds)) == 0) {
        if (!encoder_moved(&seen))
            varnFatalf("ffmpeg stalled finishing %s: no work done for %d s", encoder.output,
                       video_stall_seconds);
    }
    if (waited < 0)
        varnFatalf("ffmpeg writing %s cannot be waited for: %s", encoder.output, strerror(errno));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static void encoder_failed(int status) {
    if (encoder.pipe_fd >= 0) close(encoder.pipe_fd);
    encoder.pipe_fd = -1;
    if (encoder.pid > 0) status = wait_encoder();
    varnFatalf("ffmpeg failed writing %s (exit status %d)", encoder.output, status);
}

[[noreturn]] static void encoder_stalled() {
    varnFatalf("ffmpeg stalled writing %s: no frame taken and no work done for %d s", encoder.output,
               video_stall_seconds);
}

void varnVideoStart(const VideoJob *job, int total_frames) {
    if (video_worker > 0) {
        encoder.pipe_fd = helper_frame_fd;
        encoder.total_frames = total_frames;
        encoder.width = job->width;
        encoder.height = job->height;
        // What it said while loading, worker 0 said too: from here on, its own.
        if (helper_logging && ftruncate(2, 0) != 0) {
        }
        return;
    }
    prepare_video();
    snprintf(encoder.output, sizeof encoder.output, "%s", job->output);
    resolve_target(encoder.target, sizeof encoder.target, job->output);
    // Interrupted while loading: no encoder, no file; the old one stays.
    if (interrupts > 0) return;
    std::vector<std::string> arguments = varnVideoArguments(job);
    std::vector<char *> argv;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) varnFatalf("cannot start ffmpeg: %s", strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that Ctrl+C on the terminal reaches only us;
    // default SIGPIPE and SIGINT whatever we ignore, and no signal blocked.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // A dead encoder (or guard) shows as a failed write, not as a signal.
    signal(SIGPIPE, SIG_IGN);
    // The guard first (started with the video already, unless the caller
    // skipped the helpers' start), so that no file or encoder outlives this process.
    guard_start();
    // The temporary file and the encoder come into being together, as far as
    // the stop path can tell.
    begin_change();
    int made = create_temp(encoder.temp, sizeof encoder.temp, encoder.target);
    int error = made ? 0 : errno;
    pid_t pid = -1;
    if (made) {
        guard_tell_file(encoder.temp);
        arguments.back() = encoder.temp;
        for (std::string &s : arguments) argv.push_back(&s[0]);
        argv.push_back(nullptr);
        error = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
        if (error != 0) {
            unlink(encoder.temp);
            guard_say('f');
        }
    }
    if (error == 0) {
        guard_tell_group(pid);
        encoder.pid = pid;
        encoder.frames_written = 0;
        encoder.state = VIDEO_ENCODING;
    }
    end_change();
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (error != 0) {
        close(fds[1]);
        if (!made) varnFatalf("cannot write %s: %s", job->output, strerror(error));
        varnFatalf("cannot start ffmpeg: %s", strerror(error));
    }
    // A larger pipe lets the renderer run about a frame ahead of the encoder
    // (the default 64 KiB holds a twentieth of one); where refused, the
    // default. Non-blocking, so that a stalled encoder is noticed.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    encoder.pipe_fd = fds[1];
    encoder.fps = job->fps;
    encoder.total_frames = total_frames;
    encoder.width = job->width;
    encoder.height = job->height;
    encoder.started = now_seconds();
    varnProgressStart("video", total_frames);
}

// Writes all of v (n pieces) to fd; 0 on an error. On worker 0's
// non-blocking encoder pipe, the stall limit without a byte taken and
// without the encoder at work (busy with frames it has, or writing them out)
// stops the video; a helper's blocking pipe to worker 0 waits until worker 0
// reads or ends.
static int write_all(int fd, struct iovec *v, int n) {
    double since = now_seconds();
    EncoderActivity seen = {};
    int seen_since = 0;  // seen is the encoder's activity at `since`
    while (n > 0) {
        ssize_t written = writev(fd, v, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) return 0;
            if (!seen_since) seen = encoder_activity();
            seen_since = 1;
            if (!wait_ready(fd, POLLOUT, since, video_stall_seconds)) {
                if (!encoder_moved(&seen)) encoder_stalled();
                since = now_seconds();
            }
            continue;
        }
        since = now_seconds();
        seen_since = 0;
        // Skip what went out, part of a piece included.
        size_t w = static_cast<size_t>(written);
        while (n > 0 && w >= v->iov_len) {
            w -= v->iov_len;
            v++;
            n--;
        }
        if (n > 0) {
            v->iov_base = static_cast<unsigned char *>(v->iov_base) + w;
            v->iov_len -= w;
        }
    }
    return 1;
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
        if (!write_all(fd, rows, n)) return 0;
        y -= n;
    }
    return 1;
}

// --- limiting on a thread of its own ----------------------------------------
//
// With reduce_flashing, worker 0 hands every frame, in the order it is
// encoded, to a thread of its own that runs the flash limiter over it, and
// writes the limited frames to the encoder in that same order as they come
// back. Drawing, relaying and encoding never wait on the limiting (unless
// every slot holds a frame not yet written); the limiter still sees the
// frames one after the other, so the video is the same whatever the number
// of processes. Frames sit in the slots rows top first, as they go out.
//
// The main thread owns submitted and written, the limiter thread limited;
// a slot belongs to the limiter from its submission until it is limited, to
// the main thread otherwise. A fatal error leaves the thread to _Exit.
struct LimitQueue {
    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<unsigned char>> slots;
    long submitted, limited, written;
    int width, height;
    size_t size;
    float seconds;
    int running, quit;
    double cpu_seconds;  // the thread's processor time, once it has ended
    double waited;       // seconds the main thread waited for a limited frame
};
// Never destroyed: an exit that skips varnVideoFinish must not end the
// process in std::thread's destructor.
static LimitQueue &limit_queue = *new LimitQueue();

static unsigned char *limit_slot_data(long n) {
    return limit_queue.slots[static_cast<size_t>(n) % limit_queue.slots.size()].data();
}

static void limit_run() {
    // Ctrl+C and SIGTERM are the main thread's to take.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    LimitQueue &q = limit_queue;
    for (;;) {
        long n;
        {
            std::unique_lock<std::mutex> guard(q.lock);
            q.changed.wait(guard, [&q] { return q.quit || q.limited < q.submitted; });
            if (q.quit) {
                struct timespec cpu = {};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
                q.cpu_seconds = cpu.tv_sec + cpu.tv_nsec / 1e9;
                return;
            }
            n = q.limited;
        }
        varnFlashLimitPixels(limit_slot_data(n), q.width, q.height, video_bytes_per_pixel, 0, q.seconds);
        {
            std::lock_guard<std::mutex> guard(q.lock);
            q.limited = n + 1;
        }
        q.changed.notify_all();
    }
}

// Room for every process's frame of a round and two more: the main thread
// hands on a round while the limiter works through the one before.
static void limit_start(int width, int height) {
    LimitQueue &q = limit_queue;
    if (q.running) return;
    q.width = width;
    q.height = height;
    q.size = static_cast<size_t>(width) * height * video_bytes_per_pixel;
    q.seconds = 1.0f / encoder.fps;
    q.slots.assign(static_cast<size_t>(video_workers) + 2, std::vector<unsigned char>(q.size));
    q.submitted = q.limited = q.written = 0;
    q.quit = 0;
    q.cpu_seconds = q.waited = 0;
    q.running = 1;
    q.thread = std::thread(limit_run);
}

// Writes the limited frames to the encoder, in order; with `all`, every
// frame submitted, waiting for the limiter as long as it takes.
static void write_limited(int all) {
    LimitQueue &q = limit_queue;
    for (;;) {
        long n;
        {
            std::unique_lock<std::mutex> guard(q.lock);
            if (all && q.limited == q.written && q.written < q.submitted) {
                double since = now_seconds();
                q.changed.wait(guard, [&q] { return q.limited > q.written; });
                q.waited += now_seconds() - since;
            }
            if (q.written >= q.limited) return;
            n = q.written;
        }
        struct iovec whole = {limit_slot_data(n), q.size};
        if (!write_all(encoder.pipe_fd, &whole, 1)) encoder_failed(-1);
        q.written = n + 1;  // the limiter never reads it: the main thread's alone
        encoder.frames_written++;
    }
}

// The slot for the next frame; while every slot holds a frame not yet
// written, the limited ones are written out (or waited for).
static unsigned char *limit_slot() {
    LimitQueue &q = limit_queue;
    for (;;) {
        write_limited(0);
        std::unique_lock<std::mutex> guard(q.lock);
        if (static_cast<size_t>(q.submitted - q.written) < q.slots.size()) return limit_slot_data(q.submitted);
        double since = now_seconds();
        q.changed.wait(guard, [&q] { return q.limited > q.written; });
        q.waited += now_seconds() - since;
    }
}

static void limit_submit() {
    {
        std::lock_guard<std::mutex> guard(limit_queue.lock);
        limit_queue.submitted++;
    }
    limit_queue.changed.notify_all();
}

// Every submitted frame limited and written, then the thread ended.
static void limit_finish() {
    LimitQueue &q = limit_queue;
    if (!q.running) return;
    write_limited(1);
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.quit = 1;
    }
    q.changed.notify_all();
    q.thread.join();
    q.running = 0;
    q.slots.clear();
}

// --- frames in order ---------------------------------------------------------

// Frames worker 0 has taken in the order they are encoded (its own and the
// helpers'); with reduce_flashing the encoder gets them once limited.
static int frames_taken = 0;

// Passes helper w's next frame of `size` bytes to the encoder (or the
// limiter); 0 when the helper ended, or drew nothing for the stall limit
// (it is then killed), before sending it whole: the video stops there.
static int relay_frame(int w, size_t size) {
    static unsigned char *frame = nullptr;
    static size_t capacity = 0;
    unsigned char *into = nullptr;
    if (reduce_flashing) {
        into = limit_slot();
    } else {
        if (size > capacity) {
            free(frame);
            frame = static_cast<unsigned char *>(malloc(size));
            if (!frame) varnFatalf("out of memory for the video's frames");
            capacity = size;
        }
        into = frame;
    }
    size_t got = 0;
    int hung = 0;
    double since = now_seconds();
    while (got < size) {
        if (!wait_ready(helpers[w].fd, POLLIN, since, video_stall_seconds)) {
            hung = 1;
            break;
        }
        ssize_t n = read(helpers[w].fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        since = now_seconds();
    }
    if (got < size) {
        close(helpers[w].fd);
        helpers[w].fd = -1;
        if (hung) {
            begin_change();
            kill_and_reap(helpers[w].pid, 0);
            helpers[w].pid = 0;
            end_change();
            if (!helper_failed) {
                helper_failed = w;
                snprintf(helper_failure, sizeof helper_failure, "drew nothing for %d s", video_stall_seconds);
            }
        }
        wait_helper(w, 0);  // a helper ends early with an error, or by SIGTERM with none
        return 0;
    }
    // The frame is whole (rows top first, as the helper wrote them): on to
    // the limiter, or straight to the encoder.
    if (reduce_flashing) {
        limit_submit();
    } else {
        struct iovec whole = {into, size};
        if (!write_all(encoder.pipe_fd, &whole, 1)) encoder_failed(-1);
        encoder.frames_written++;
    }
    return 1;
}

void varnVideoWriteFrame(unsigned char *pixels, int width, int height) {
    if (encoder.pipe_fd < 0) return;
    // The limiter's slots, the helpers' frames and the encoder's stream all
    // have the video's size: a frame of another would overrun them.
    if (width != encoder.width || height != encoder.height)
        varnFatalf("a frame of %dx%d in a %dx%d video", width, height, encoder.width, encoder.height);
    if (video_worker > 0) {
        // The pipe to worker 0 only fails when worker 0 has gone: go quietly.
        if (!write_rows(encoder.pipe_fd, pixels, width, height)) _exit(VARN_EXIT_FATAL);
        return;
    }
    size_t row = static_cast<size_t>(width) * video_bytes_per_pixel, size = row * height;
    if (reduce_flashing) {
        limit_start(width, height);
        unsigned char *slot = limit_slot();
        for (int y = 0; y < height; y++) memcpy(slot + row * y, pixels + row * (height - 1 - y), row);
        limit_submit();
    } else {
        if (!write_rows(encoder.pipe_fd, pixels, width, height)) encoder_failed(-1);
        encoder.frames_written++;
    }
    frames_taken++;
    // The helpers' frames up to this worker's next one, in order.
    while (!helpers_stopped && frames_taken < encoder.total_frames && frames_taken % video_workers != 0) {
        if (!relay_frame(frames_taken % video_workers, size)) {
            helpers_stopped = 1;
            break;
        }
        frames_taken++;
    }
    if (reduce_flashing) write_limited(0);
    varnProgressReport(encoder.frames_written, 0);
}

int varnVideoStopped() { return helpers_stopped; }

// Worker 0 waits for the helpers, their pipes closed; helpers still at work
// when the video stopped early are no longer needed and are killed (one stuck
// in a frame would never notice its closed pipe).
static void end_helpers(int complete) {
    for (int w = 1; w < video_workers; w++) {
        if (!complete && helpers[w].pid > 0) {
            begin_change();
            kill(helpers[w].pid, SIGKILL);
            end_change();
        }
        wait_helper(w, 1);
    }
}

// Once the encoder has ended well: a file with frames replaces the target,
// an empty one goes. Returns 1 when the target was replaced.
static int keep_or_remove() {
    int kept = 0, error = 0;
    begin_change();
    if (encoder.frames_written > 0) {
        kept = rename(encoder.temp, encoder.target) == 0;
        error = errno;
    } else {
        unlink(encoder.temp);
    }
    // Renamed, removed, or (the rename failed) kept where the message says.
    guard_say('f');
    encoder.state = VIDEO_DONE;
    end_change();
    if (encoder.frames_written > 0 && !kept)
        varnFatalf("cannot write %s: %s; the video is in %s", encoder.output, strerror(error),
                   encoder.temp);
    return kept;
}

void varnVideoFinish() {
    if (video_worker > 0) {
        if (encoder.pipe_fd >= 0) close(encoder.pipe_fd);
        encoder.pipe_fd = -1;
        return;
    }
    if (encoder.state == VIDEO_NONE) return;
    if (encoder.state == VIDEO_ENCODING) limit_finish();
    int encoding = encoder.state == VIDEO_ENCODING;
    int complete = encoding && encoder.frames_written >= encoder.total_frames;
    if (encoding) varnProgressReport(encoder.frames_written, 1);
    varnProgressEndLine();
    // The encoder's pipe closes first: no helper can keep it from finishing the file.
    if (encoder.pipe_fd >= 0) close(encoder.pipe_fd);
    encoder.pipe_fd = -1;
    for (int w = 1; w < video_workers; w++) {
        if (helpers[w].fd >= 0) close(helpers[w].fd);
        helpers[w].fd = -1;
    }
    int status = encoding ? wait_encoder() : 0;
    // Without a frame there is no file to keep, whatever ffmpeg made of nothing.
    if (status != 0 && encoder.frames_written > 0) encoder_failed(status);
    double took = now_seconds() - encoder.started;
    double length = static_cast<double>(encoder.frames_written) / (encoder.fps > 0 ? encoder.fps : 1);
    int kept = encoding && keep_or_remove();
    if (kept) {
        if (complete)
            fprintf(stderr,
                    VARN_MESSAGE_PREFIX
                    "video: %s written, %d frames (%.2f s at %d fps) in %.1f s, %.2fx real time\n",
                    encoder.output, encoder.frames_written, length, encoder.fps, took,
                    took > 0 ? length / took : 0.0);
        else
            fprintf(stderr,
                    VARN_MESSAGE_PREFIX
                    "video: stopped after %d of %d frames; %s holds the %.2f s rendered\n",
                    encoder.frames_written, encoder.total_frames, encoder.output, length);
    } else {
        PlainText t = {};
        put_stopped(&t);
        fputs(t.s, stderr);
        encoder.state = VIDEO_DONE;
    }
    guard_end();
    end_helpers(complete);
    if (encoding) {
        // Where the time went: this program (loading, rendering, reading back) and the encoder.
        struct rusage self = {};
        getrusage(RUSAGE_SELF, &self);
        double own = cpu_seconds_of(&self);
        if (video_workers > 1)
            fprintf(stderr,
                    VARN_MESSAGE_PREFIX
                    "video: processor time %.1f s rendering in %d processes, %.1f s encoding\n",
                    own + helpers_cpu_seconds, video_workers, encoder.cpu_seconds);
        else
            fprintf(stderr, VARN_MESSAGE_PREFIX "video: processor time %.1f s rendering, %.1f s encoding\n",
                    own, encoder.cpu_seconds);
        if (reduce_flashing)
            fprintf(stderr,
                    VARN_MESSAGE_PREFIX
                    "video: limiting flashes %.1f s of it on a thread of its own; frames waited %.1f s for it\n",
                    limit_queue.cpu_seconds, limit_queue.waited);
    }
    encoder.state = VIDEO_NONE;
    if (helper_failed) {
        print_helper_lines(helper_failed);
        if (kept)
            varnFatalf("a helper process drawing the video failed (%s); %s holds the frames before it",
                       helper_failure, encoder.output);
        varnFatalf("a helper process drawing the video failed (%s)", helper_failure);
    }
}
