// Sound benchmark: the audio thread's share of one core while the soundtrack
// plays (goal: at most 3%), and the cost of one spectrum (goal: at most
// 0.2 ms), as medians.
//
// Plays data/soundtrack.ogg of the build when it exists, otherwise a 30-second
// tone-and-noise file made here. Runs on SDL's dummy audio driver unless
// SDL_AUDIODRIVER says otherwise: the decoding work is the same.
#include <SDL3/SDL.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/data_dir.h"
#include "sound/music_player.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/band_analysis.h"
#include "sound/vorbis_fixture.h"

static double cpu_seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

static double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

static std::vector<unsigned char> read_file(const std::string &path) {
    std::vector<unsigned char> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(ftell(f)));
    fseek(f, 0, SEEK_SET);
    if (fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    fclose(f);
    return bytes;
}

// The soundtrack, or a stand-in with a full spectrum.
static std::string soundtrack_path() {
    std::string path = "data/soundtrack.ogg";
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    std::vector<float> pcm = fixture_tone(220, 30.0, 0.4f);
    std::mt19937 noise(1);
    std::uniform_real_distribution<float> uniform(-0.2f, 0.2f);
    for (float &v : pcm) v += uniform(noise);
    path = QUARRYMOTH_BINARY_DIR "/bench_sound_standin.ogg";
    fixture_write(path, fixture_encode_ogg(pcm, 2));
    return path;
}

// Process CPU time minus the main thread's, per second of wall time, while
// the main thread sleeps: the audio thread's share of one core.
static void bench_audio_thread(const std::string &path) {
    varnMusicOpen(path.c_str(), 138.0f, 1);
    varnSeekMs(60000);  // into the music proper
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> shares;
    for (int i = 0; i < 7; i++) {
        double w0 = wall_seconds(), p0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID),
               m0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double w1 = wall_seconds(), p1 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID),
               m1 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        shares.push_back(((p1 - p0) - (m1 - m0)) / (w1 - w0));
    }
    varnMusicClose();
    double share = median(shares);
    printf("audio thread while playing: %.2f%% of one core (median of 7 s; goal <= 3%%: %s)\n", share * 100,
           share <= 0.03 ? "met" : "MISSED");
}

static void bench_spectrum(const std::string &path) {
    std::vector<unsigned char> image = read_file(path);
    varnSoundInit(SOUND_RATE, SOUND_OUTPUT_MANUAL);
    SoundStream *stream = varnStreamOpen(image.data(), image.size(), SOUND_STREAM_ONCE);
    if (!stream) {
        printf("spectrum: cannot open %s\n", path.c_str());
        return;
    }
    music_stream = stream;

    // The FFT alone, on a window already decoded.
    std::vector<float> window(SPECTRUM_WINDOW);
    for (int i = 0; i < SPECTRUM_WINDOW; i++) window[i] = static_cast<float>(sin(i * 0.1) * 0.5);
    float bins[SPECTRUM_BINS];
    std::vector<double> fft;
    for (int batch = 0; batch < 21; batch++) {
        double t0 = wall_seconds();
        for (int i = 0; i < 200; i++) varnSpectrumAt(window.data(), SPECTRUM_WINDOW, 1, SPECTRUM_WINDOW, bins);
        fft.push_back((wall_seconds() - t0) / 200);
    }

    // varnAnalyse as the show calls it: the position moves on by one frame at
    // 60 frames a second (735 samples), decoding as it goes.
    std::vector<double> playing;
    int64_t position = 60 * SOUND_RATE;
    for (int i = 0; i < 600 && position < stream->total_frames; i++) {
        varnStreamSetFrame(stream, position);
        double t0 = wall_seconds();
        varnAnalyse();
        playing.push_back(wall_seconds() - t0);
        position += 735;
    }

    // After a jump (a seek key, or the first frame): the decoder seeks.
    std::vector<double> jumps;
    std::mt19937 pick(2);
    std::uniform_int_distribution<int64_t> anywhere(0, stream->total_frames - 1);
    for (int i = 0; i < 101; i++) {
        varnStreamSetFrame(stream, anywhere(pick));
        double t0 = wall_seconds();
        varnAnalyse();
        jumps.push_back(wall_seconds() - t0);
    }
    music_stream = nullptr;
    varnStreamClose(stream);
    varnSoundClose();

    double per_frame = median(playing);
    printf("spectrum, FFT of one window: %.4f ms (median)\n", median(fft) * 1e3);
    printf("spectrum while playing (decode + FFT): %.4f ms (median of %zu; goal <= 0.2 ms: %s)\n", per_frame * 1e3,
           playing.size(), per_frame <= 0.0002 ? "met" : "MISSED");
    printf("spectrum after a jump (seek + decode + FFT): %.4f ms (median of %zu)\n", median(jumps) * 1e3,
           jumps.size());
}

int main() {
    varnEnterDataHome();  // data/ beside the executable, whatever the current directory
    SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 0);
    std::string path = soundtrack_path();
    printf("playing %s\n", path.c_str());
    bench_audio_thread(path);
    bench_spectrum(path);
    return 0;
}
