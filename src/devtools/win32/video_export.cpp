// The ffmpeg pipe on Windows: ffmpeg.exe found beside the program or on
// PATH, started with CreateProcess on two anonymous pipes (the frames in, its
// messages out) inside a job object that kills it when this process ends in
// any way, the temporary file beside the video, and the ways a video stops.
// The video is drawn by this process alone (no helpers).
#include "devtools/video_export.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/timer.h"
#include "devtools/render_progress.h"
#include "gfx/flash_limiter.h"
#include "platform/display.h"
#include "platform/gl_api.h"
#include "platform/win32/wide_text.h"

const int video_bytes_per_pixel = 4;
const unsigned int video_read_format = GL_BGRA;
int video_stall_seconds = VIDEO_STALL_SECONDS;
const int video_jobs_max = 1;
const int video_windowless = 0;
int video_worker = 0;
int video_workers = 1;

enum VideoState {
    VIDEO_NONE,      // no video here
    VIDEO_PREPARED,  // a video is under way, its encoder not started
    VIDEO_ENCODING,  // the encoder writes the temporary file
    VIDEO_DONE,      // the encoder has ended and the temporary file is dealt with
};

// The encoder while it runs. The texts are UTF-8.
struct VideoEncoder {
    std::atomic<int> state;
    HANDLE process, job, pipe, messages, reader;
    std::string program;  // ffmpeg.exe as found
    std::string output;   // the file asked for, as given
    std::string temp;     // the file ffmpeg writes, beside it
    int fps, total_frames;
    std::atomic<int> frames_written;
    double started, cpu_seconds;
};
static VideoEncoder encoder;

static std::atomic<int> interrupts{0};

// The encoder's last words: the tail of what it wrote to its error stream,
// which also goes on to this program's stderr as it comes.
static CRITICAL_SECTION said_lock;
static char said[2048];
static size_t said_length = 0;

// A frame write under way: when it began or last moved (seconds); 0 when
// none is. The watchdog stops an encoder that takes nothing and does no work
// for video_stall_seconds.
static std::atomic<double> writing_since{0.0};
static std::atomic<int> stalled{0};

static double now_seconds() { return varnClockMs() / 1000.0; }

// A process's processor time, kernel and user, in 100 ns ticks; -1 when it
// cannot be read.
static long long processor_ticks(HANDLE process) {
    FILETIME created, ended, kernel, user;
    if (!process || !GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
    ULARGE_INTEGER k, u;
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    return static_cast<long long>(k.QuadPart + u.QuadPart);
}

// The system's text for an error code, in UTF-8, without the final period.
static std::string system_error(DWORD code) {
    wchar_t *text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::string message = n && text ? varnUtf8Text(text) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message;
}

// --- finding ffmpeg.exe --------------------------------------------------------

// The folder of this program, with its final '\'.
static std::string program_folder() {
    wchar_t path[32768];
    DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (n == 0 || n >= sizeof path / sizeof path[0]) return "";
    std::string folder = varnUtf8Text(path);
    size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

static int is_file(const std::string &path) {
    DWORD attributes = GetFileAttributesW(varnWideText(path.c_str()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ffmpeg.exe beside the program, else in the first folder of PATH that holds
// it; "" when neither does.
static std::string find_ffmpeg() {
    std::string beside = program_folder() + "ffmpeg.exe";
    if (is_file(beside)) return beside;
    const wchar_t *path = _wgetenv(L"PATH");
    std::string folders = path ? varnUtf8Text(path) : "";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t end = folders.find(';', at);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(at, end - at);
        // A folder may be written in quotes.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
        if (!folder.empty()) {
            if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
            if (is_file(folder + "ffmpeg.exe")) return folder + "ffmpeg.exe";
        }
        at = end + 1;
    }
    return "";
}

int varnFfmpegAvailable() { return !find_ffmpeg().empty(); }

// --- the command line ----------------------------------------------------------

// One argument as the C runtime's parser reads it back: in quotes when it
// holds a space, a tab or a quote (or is empty), backslashes doubled before a
// quote and at the end.
static void append_quoted(std::wstring *line, const std::wstring &argument) {
    if (!line->empty()) *line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        *line += argument;
        return;
    }
    *line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        line->append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        *line += c;
    }
    line->append(backslashes * 2, L'\\');
    *line += L'"';
}

// --- the temporary file ----------------------------------------------------------

// Makes a new empty file beside `target`: "show.part-XXXXXX.mp4" for
// "show.mp4" (the same folder, so that the move is a rename; the same
// extension, which ffmpeg picks the container by); 0 with the system's error
// code when it cannot.
static DWORD create_temp(std::string *temp, const std::string &target) {
    size_t slash = target.find_last_of("\\/");
    size_t dot = target.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = target.size();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned seed = static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentProcessId()) << 16);
    for (int attempt = 0; attempt < 100; attempt++) {
        char middle[8];
        for (int i = 0; i < 6; i++) {
            seed = seed * 1103515245u + 12345u;
            middle[i] = letters[(seed >> 16) % (sizeof letters - 1)];
        }
        middle[6] = '\0';
        std::string name = target.substr(0, dot) + ".part-" + middle + target.substr(dot);
        HANDLE file = CreateFileW(varnWideText(name.c_str()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            *temp = name;
            return 0;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
    }
    return ERROR_FILE_EXISTS;
}

static void remove_file(const std::string &path) { DeleteFileW(varnWideText(path.c_str()).c_str()); }

void varnVideoCheck(const char *output) {
    if (varnVideoContainer(output) == VIDEO_UNKNOWN)
        varnFatalf("cannot write %s: the video file must end in .mp4 or .webm", output);
    encoder.program = find_ffmpeg();
    if (encoder.program.empty())
        varnFatalf("--video needs ffmpeg.exe: not beside the program (%s) nor in a folder on PATH; put "
                   "ffmpeg.exe in one of them (Windows builds: https://ffmpeg.org/download.html)",
                   program_folder().c_str());
    // An existing file must be one we may write (a folder or a read-only
    // file is refused), and a new file must be creatable beside it: the
    // temporary file, made and removed at once.
    std::wstring wide = varnWideText(output);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) varnFatalf("cannot write %s: %s", output, system_error(GetLastError()).c_str());
        CloseHandle(file);
    }
    std::string temp;
    DWORD error = create_temp(&temp, output);
    if (error) varnFatalf("cannot write %s: %s", output, system_error(error).c_str());
    remove_file(temp);
    encoder.output = output;
}

// --- stopping at once ------------------------------------------------------------
//
// A second Ctrl+C (on the console handler's thread), a fatal error or a
// stalled encoder stops the video at once: the encoder is ended, the
// temporary file removed, and one line says what was kept. `owner` keeps the
// stop from running while the main thread changes what it reads (starting
// the encoder, renaming the file): a stop asked for then is carried out as
// soon as the change is complete.

enum { OWNER_NONE, OWNER_MAIN, OWNER_STOP };
static std::atomic<int> owner{OWNER_NONE};
static std::atomic<int> stop_pending{0};

// "quarrymoth: video: stopped after N of M frames; show.mp4 not written\n"
static std::string stopped_text() {
    std::string t = VARN_MESSAGE_PREFIX "video: stopped ";
    int written = encoder.frames_written;
    if (encoder.state == VIDEO_ENCODING && written > 0)
        t += "after " + std::to_string(written) + " of " + std::to_string(encoder.total_frames) + " frames; ";
    else
        t += "before the first frame; ";
    if (encoder.output.empty())
        t += "nothing written";
    else if (GetFileAttributesW(varnWideText(encoder.output.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES)
        t += encoder.output + " left as it was";
    else
        t += encoder.output + " not written";
    return t + "\n";
}

static void end_encoder_process() {
    if (encoder.job) TerminateJobObject(encoder.job, VARN_EXIT_FATAL);
    if (encoder.process) {
        TerminateProcess(encoder.process, VARN_EXIT_FATAL);
        WaitForSingleObject(encoder.process, 5000);
    }
}

static void stop_now(const char *reason) {
    std::string t;
    if (render_progress.bar_open) {
        render_progress.bar_open = 0;
        t += "\n";
    }
    if (reason) t += reason;
    end_encoder_process();
    if (encoder.state == VIDEO_ENCODING) remove_file(encoder.temp);
    if (encoder.state != VIDEO_DONE) t += stopped_text();
    encoder.state = VIDEO_NONE;
    fputs(t.c_str(), stderr);
    fflush(stderr);
}

// 1 when stopped here; 0 when there is nothing to stop or the main thread is
// changing it (the stop waits for the change); -1 when a stop is under way
// already on another thread, which ends the process.
static int try_stop_now(const char *reason) {
    if (encoder.state == VIDEO_NONE) return 0;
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

static void begin_change() {
    int expected = OWNER_NONE;
    while (!owner.compare_exchange_strong(expected, OWNER_MAIN)) {
        if (expected == OWNER_STOP) Sleep(INFINITE);  // being stopped: the process ends
        expected = OWNER_NONE;
    }
}

static void end_change() {
    owner = OWNER_NONE;
    if (stop_pending && try_stop_now(interrupted_twice) == 1) _exit(VARN_EXIT_FATAL);
}

void varnVideoInterrupt() {
    if (++interrupts < 2) return;
    if (try_stop_now(interrupted_twice) == 1) _exit(VARN_EXIT_FATAL);
}

static void stop_on_fatal() {
    if (try_stop_now(nullptr) < 0) Sleep(INFINITE);  // another thread stops and ends the process
}

static void prepare_video() {
    if (encoder.state != VIDEO_NONE) return;
    InitializeCriticalSection(&said_lock);
    encoder.state = VIDEO_PREPARED;
    varnSetCleanupHook(stop_on_fatal);
}

int varnVideoDefaultJobs() { return 1; }

void varnVideoStartWorkers(int count) {
    if (count > 1)
        varnFatalf("--jobs %d: on Windows a video is drawn by the program alone; leave --jobs out", count);
    prepare_video();
}

// --- the encoder's messages and activity -------------------------------------------

// Copies what the encoder writes to its error stream to ours, keeping the tail.
static DWORD WINAPI read_messages(void *) {
    char buffer[1024];
    DWORD n;
    while (ReadFile(encoder.messages, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        fwrite(buffer, 1, n, stderr);
        fflush(stderr);
        // The buffer is half the tail's size: the tail keeps the last of before.
        static_assert(sizeof buffer < sizeof said, "the tail holds a whole read");
        EnterCriticalSection(&said_lock);
        size_t keep = said_length + n > sizeof said ? sizeof said - n : said_length;
        memmove(said, said + said_length - keep, keep);
        memcpy(said + keep, buffer, n);
        said_length = keep + n;
        LeaveCriticalSection(&said_lock);
    }
    return 0;
}

// The encoder's last line of its own, or "".
static std::string last_said() {
    EnterCriticalSection(&said_lock);
    std::string text(said, said_length);
    LeaveCriticalSection(&said_lock);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t cut = text.find_last_of("\r\n");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// What shows the encoder at work: its file's size, its processor time and
// the bytes it has read and written.
struct EncoderActivity {
    long long size, ticks, io;
};

static EncoderActivity encoder_activity() {
    EncoderActivity a = {-1, -1, -1};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(varnWideText(encoder.temp.c_str()).c_str(), GetFileExInfoStandard, &data))
        a.size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    a.ticks = processor_ticks(encoder.process);
    // Wine reports the caller's own times for another process: there the
    // encoder's time tells nothing (ours moves as we draw).
    if (a.ticks == processor_ticks(GetCurrentProcess())) a.ticks = -1;
    IO_COUNTERS io;
    if (encoder.process && GetProcessIoCounters(encoder.process, &io))
        a.io = static_cast<long long>(io.ReadTransferCount + io.WriteTransferCount);
    return a;
}

static int encoder_moved(EncoderActivity *seen) {
    EncoderActivity now = encoder_activity();
    int moved = now.size != seen->size || now.ticks != seen->ticks || now.io != seen->io;
    *seen = now;
    return moved;
}

// While encoding: an encoder that takes no byte of a frame and does no work
// for video_stall_seconds is ended, so that the write fails and the main
// thread reports the stall.
static DWORD WINAPI watch_encoder(void *) {
    EncoderActivity seen = encoder_activity();
    double seen_at = now_seconds();
    while (encoder.state == VIDEO_ENCODING && !stalled) {
        Sleep(250);
        double since = writing_since;
        double now = now_seconds();
        if (encoder_moved(&seen) || since == 0.0) {
            seen_at = now;
            continue;
        }
        if (now - since >= video_stall_seconds && now - seen_at >= video_stall_seconds) {
            stalled = 1;
            if (encoder.process) TerminateProcess(encoder.process, VARN_EXIT_FATAL);
        }
    }
    return 0;
}

// The exit code of the encoder once it has ended, waited for as long as it
// works; an encoder that does no work for video_stall_seconds fails the video.
static DWORD wait_encoder() {
    EncoderActivity seen = encoder_activity();
    double seen_at = now_seconds();
    while (WaitForSingleObject(encoder.process, 200) == WAIT_TIMEOUT) {
        if (encoder_moved(&seen)) seen_at = now_seconds();
        else if (now_seconds() - seen_at >= video_stall_seconds)
            varnFatalf("ffmpeg stalled finishing %s: no work done for %d s", encoder.output.c_str(),
                       video_stall_seconds);
    }
    DWORD code = 0;
    GetExitCodeProcess(encoder.process, &code);
    long long ticks = processor_ticks(encoder.process);
    encoder.cpu_seconds = ticks > 0 ? ticks / 1e7 : 0.0;
    // Its last words are in once its error stream has ended.
    if (encoder.reader) WaitForSingleObject(encoder.reader, 2000);
    return code;
}

[[noreturn]] static void encoder_failed() {
    if (encoder.pipe) CloseHandle(encoder.pipe);
    encoder.pipe = nullptr;
    if (stalled)
        varnFatalf("ffmpeg stalled writing %s: no frame taken and no work done for %d s", encoder.output.c_str(),
                   video_stall_seconds);
    DWORD code = wait_encoder();
    std::string words = last_said();
    if (words.empty()) varnFatalf("ffmpeg failed writing %s (exit code %lu)", encoder.output.c_str(), code);
    varnFatalf("ffmpeg failed writing %s (exit code %lu): %s", encoder.output.c_str(), code, words.c_str());
}

// --- starting it ------------------------------------------------------------------

void varnVideoStart(const VideoJob *job, int total_frames) {
    prepare_video();
    encoder.output = job->output;
    if (encoder.program.empty()) encoder.program = find_ffmpeg();
    // Interrupted while loading: no encoder, no file; the old one stays.
    if (interrupts > 0) return;
    // The frames' pipe and the messages' pipe; only the encoder's ends are inherited.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE frames_in = nullptr, frames_out = nullptr, said_in = nullptr, said_out = nullptr;
    if (!CreatePipe(&frames_in, &frames_out, &inherit, 1 << 20) || !CreatePipe(&said_in, &said_out, &inherit, 0))
        varnFatalf("cannot start ffmpeg: %s", system_error(GetLastError()).c_str());
    SetHandleInformation(frames_out, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(said_in, HANDLE_FLAG_INHERIT, 0);
    std::vector<std::string> arguments = varnVideoArguments(job);
    // A job that ends its processes when its last handle closes: the
    // encoder never outlives this program, however it ends.
    HANDLE job_object = CreateJobObjectW(nullptr, nullptr);
    if (job_object) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        memset(&limits, 0, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_object, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    // The temporary file and the encoder come into being together, as far as
    // the stop path can tell.
    begin_change();
    DWORD made = create_temp(&encoder.temp, encoder.output);
    DWORD error = made;
    PROCESS_INFORMATION started = {};
    if (!made) {
        arguments.front() = encoder.program;
        arguments.back() = encoder.temp;
        std::wstring line;
        for (const std::string &a : arguments) append_quoted(&line, varnWideText(a.c_str()));
        STARTUPINFOW startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = frames_in;
        startup.hStdOutput = said_out;
        startup.hStdError = said_out;
        // Suspended until it is in the job; a console of its own, never shown,
        // so that Ctrl+C on ours reaches only this program.
        if (!CreateProcessW(varnWideText(encoder.program.c_str()).c_str(), &line[0], nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
            error = GetLastError();
            remove_file(encoder.temp);
        }
    }
    if (!error) {
        // Where the job cannot take it (Windows 7 inside another job), the
        // stop path still ends it.
        if (job_object && !AssignProcessToJobObject(job_object, started.hProcess)) {
            CloseHandle(job_object);
            job_object = nullptr;
        }
        encoder.process = started.hProcess;
        encoder.job = job_object;
        encoder.frames_written = 0;
        encoder.state = VIDEO_ENCODING;
        ResumeThread(started.hThread);
        CloseHandle(started.hThread);
    } else if (job_object) {
        CloseHandle(job_object);
    }
    end_change();
    CloseHandle(frames_in);
    CloseHandle(said_out);
    if (error) {
        CloseHandle(frames_out);
        CloseHandle(said_in);
        if (made) varnFatalf("cannot write %s: %s", job->output, system_error(error).c_str());
        varnFatalf("cannot start %s: %s", encoder.program.c_str(), system_error(error).c_str());
    }
    encoder.pipe = frames_out;
    encoder.messages = said_in;
    encoder.reader = CreateThread(nullptr, 0, read_messages, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, watch_encoder, nullptr, 0, nullptr);
    encoder.fps = job->fps;
    encoder.total_frames = total_frames;
    encoder.started = now_seconds();
    varnProgressStart("video", total_frames);
}

// --- the frames ---------------------------------------------------------------------

// Writes n bytes to the encoder; 0 when it has gone (or was ended as stalled).
static int write_all(const unsigned char *bytes, size_t n) {
    writing_since = now_seconds();
    while (n > 0) {
        DWORD chunk = n > (1u << 20) ? (1u << 20) : static_cast<DWORD>(n), written = 0;
        if (!WriteFile(encoder.pipe, bytes, chunk, &written, nullptr) || written == 0) {
            writing_since = 0.0;
            return 0;
        }
        bytes += written;
        n -= written;
        writing_since = now_seconds();
    }
    writing_since = 0.0;
    return 1;
}

void varnVideoWriteFrame(unsigned char *pixels, int width, int height) {
    if (!encoder.pipe) return;
    if (reduce_flashing) varnFlashLimitPixels(pixels, width, height, video_bytes_per_pixel, 1, 1.0f / encoder.fps);
    // Rows top first, in one write.
    static std::string frame;
    size_t row = static_cast<size_t>(width) * video_bytes_per_pixel;
    frame.resize(row * height);
    for (int y = 0; y < height; y++) memcpy(&frame[row * y], pixels + row * (height - 1 - y), row);
    if (!write_all(reinterpret_cast<const unsigned char *>(frame.data()), frame.size())) encoder_failed();
    encoder.frames_written++;
    varnProgressReport(encoder.frames_written, 0);
}

int varnVideoStopped() { return 0; }

// --- finishing ------------------------------------------------------------------------

// Once the encoder has ended well: a file with frames replaces the video, an
// empty one goes. Returns 1 when the video was replaced.
static int keep_or_remove() {
    int kept = 0;
    DWORD error = 0;
    begin_change();
    if (encoder.frames_written > 0) {
        kept = MoveFileExW(varnWideText(encoder.temp.c_str()).c_str(), varnWideText(encoder.output.c_str()).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        error = GetLastError();
    } else {
        remove_file(encoder.temp);
    }
    encoder.state = VIDEO_DONE;
    end_change();
    if (encoder.frames_written > 0 && !kept)
        varnFatalf("cannot write %s: %s; the video is in %s", encoder.output.c_str(), system_error(error).c_str(),
                   encoder.temp.c_str());
    return kept;
}

void varnVideoFinish() {
    if (encoder.state == VIDEO_NONE) return;
    int encoding = encoder.state == VIDEO_ENCODING;
    int complete = encoding && encoder.frames_written >= encoder.total_frames;
    if (encoding) varnProgressReport(encoder.frames_written, 1);
    varnProgressEndLine();
    if (encoder.pipe) CloseHandle(encoder.pipe);
    encoder.pipe = nullptr;
    DWORD code = encoding ? wait_encoder() : 0;
    if (code != 0 && encoder.frames_written > 0) encoder_failed();
    double took = now_seconds() - encoder.started;
    double length = static_cast<double>(encoder.frames_written) / (encoder.fps > 0 ? encoder.fps : 1);
    int kept = encoding && keep_or_remove();
    if (kept) {
        if (complete)
            fprintf(stderr,
                    VARN_MESSAGE_PREFIX "video: %s written, %d frames (%.2f s at %d fps) in %.1f s, %.2fx real time\n",
                    encoder.output.c_str(), encoder.frames_written.load(), length, encoder.fps, took,
                    took > 0 ? length / took : 0.0);
        else
            fprintf(stderr, VARN_MESSAGE_PREFIX "video: stopped after %d of %d frames; %s holds the %.2f s rendered\n",
                    encoder.frames_written.load(), encoder.total_frames, encoder.output.c_str(), length);
    } else {
        fputs(stopped_text().c_str(), stderr);
        encoder.state = VIDEO_DONE;
    }
    if (encoding) {
        long long ticks = processor_ticks(GetCurrentProcess());
        double own = ticks > 0 ? ticks / 1e7 : 0.0;
        fprintf(stderr, VARN_MESSAGE_PREFIX "video: processor time %.1f s rendering, %.1f s encoding\n", own,
                encoder.cpu_seconds);
    }
    encoder.state = VIDEO_NONE;
}
