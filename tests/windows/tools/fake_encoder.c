/* A stand-in for ffmpeg.exe, built for Windows by the Wine test: takes the
 * command line the program gives ffmpeg, reads the raw frames from its
 * standard input and the soundtrack from the file named, checks their sizes
 * and counts, and writes what it found to the output file:
 *   frames N / size WxH / fps F / from S / length T / audio BYTES
 * QUARRYMOTH_FAKE_ENCODER in the environment changes what it does:
 *   fail        says "fake encoder: Unknown encoder 'libx264'" and ends with 1
 *   slow=MS     waits MS milliseconds after each frame
 *   slow=MS,linger  the same, and after the last frame never ends
 *   stall       reads nothing and does nothing, never ending
 * and it writes the frames taken so far to fake-encoder.frames beside
 * itself after each one (a heartbeat every 100 ms while it lingers).
 */
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static wchar_t beat_path[MAX_PATH + 32];

static void heartbeat(const char *what, long long frames) {
    FILE *file = _wfopen(beat_path, L"wb");
    if (!file) return;
    fprintf(file, "%s %lld\n", what, frames);
    fclose(file);
}

static int fail(const char *what) {
    fprintf(stderr, "fake encoder: %s\n", what);
    return 3;
}

int main(void) {
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const wchar_t *mode = _wgetenv(L"QUARRYMOTH_FAKE_ENCODER");
    int slow_ms = mode && wcsncmp(mode, L"slow=", 5) == 0 ? _wtoi(mode + 5) : 0;
    int linger = mode && wcsstr(mode, L",linger") != NULL;
    DWORD n_path = GetModuleFileNameW(NULL, beat_path, MAX_PATH);
    wchar_t *slash = n_path ? wcsrchr(beat_path, L'\\') : NULL;
    wcscpy(slash ? slash + 1 : beat_path, L"fake-encoder.frames");
    if (mode && wcscmp(mode, L"fail") == 0) {
        fprintf(stderr, "fake encoder: Unknown encoder 'libx264'\n");
        return 1;
    }
    if (mode && wcscmp(mode, L"stall") == 0) Sleep(INFINITE);
    int width = 0, height = 0, fps = 0, inputs = 0;
    const wchar_t *from = L"", *length = L"", *audio = NULL, *pixel_format = L"";
    for (int i = 1; i + 1 < argc; i++) {
        if (wcscmp(argv[i], L"-video_size") == 0) swscanf(argv[i + 1], L"%dx%d", &width, &height);
        else if (wcscmp(argv[i], L"-framerate") == 0) fps = _wtoi(argv[i + 1]);
        else if (wcscmp(argv[i], L"-pix_fmt") == 0 && !*pixel_format) pixel_format = argv[i + 1];
        else if (wcscmp(argv[i], L"-ss") == 0) from = argv[i + 1];
        else if (wcscmp(argv[i], L"-t") == 0) length = argv[i + 1];
        else if (wcscmp(argv[i], L"-i") == 0) {
            if (inputs == 0 && wcscmp(argv[i + 1], L"pipe:0") != 0) return fail("the frames are not on pipe:0");
            if (inputs == 1) audio = argv[i + 1];
            inputs++;
        }
    }
    if (width <= 0 || height <= 0 || fps <= 0) return fail("no -video_size or -framerate");
    if (wcscmp(pixel_format, L"bgra") != 0) return fail("the frames are not bgra");
    if (!audio) return fail("no soundtrack input");
    const wchar_t *output = argv[argc - 1];
    /* The soundtrack: an Ogg file, read whole. */
    FILE *sound = _wfopen(audio, L"rb");
    if (!sound) return fail("cannot open the soundtrack");
    char magic[4] = {0};
    long long audio_bytes = fread(magic, 1, 4, sound);
    if (memcmp(magic, "OggS", 4) != 0) return fail("the soundtrack is not an Ogg file");
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, sound)) > 0) audio_bytes += n;
    fclose(sound);
    /* The frames. */
    _setmode(0, _O_BINARY);
    long long frame_bytes = (long long)width * height * 4, got = 0, frames = 0;
    while ((n = fread(block, 1, sizeof block, stdin)) > 0) {
        got += n;
        while (got >= (frames + 1) * frame_bytes) {
            frames++;
            heartbeat("frames", frames);
            if (slow_ms) Sleep(slow_ms);
        }
    }
    for (long long beat = 0; linger; beat++) {
        heartbeat("lingering", beat);
        Sleep(100);
    }
    if (got % frame_bytes != 0) return fail("a frame cut short");
    FILE *out = _wfopen(output, L"wb");
    if (!out) return fail("cannot write the output");
    fprintf(out, "frames %lld\nsize %dx%d\nfps %d\nfrom %ls\nlength %ls\naudio %lld\n", frames, width, height, fps,
            from, length, audio_bytes);
    fclose(out);
    return 0;
}
