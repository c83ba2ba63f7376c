// The soundtrack encoder run by the build: renders the track and writes it
// as Ogg Vorbis to the path given on the command line, printing how long
// each step took and the master figures.
#include <chrono>
#include <cstdio>

#include "mastering.h"
#include "soundtrack.h"
#include "soundtrack_timing.h"
#include "vorbis_writer.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.ogg\n", argv[0]);
        return 2;
    }
    using clock = std::chrono::steady_clock;
    auto t0 = clock::now();
    Soundtrack track;
    render_soundtrack(track);
    auto t1 = clock::now();
    if (!write_vorbis(argv[1], track.samples.data(), track.frames, 0.5f)) return 1;
    auto t2 = clock::now();
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    printf("soundtrack: %.2f s of audio, rendered in %.2f s, encoded in %.2f s (total %.2f s)\n",
           double(track.frames) / SAMPLE_RATE, seconds(t1 - t0), seconds(t2 - t1), seconds(t2 - t0));
    printf("soundtrack: master gain %+.2f dB, loudness %.2f LUFS, peak %.2f dBFS\n", track.master_gain_db,
           loudness_lufs(track.samples.data(), track.frames), peak_dbfs(track.samples.data(), track.frames));
    return 0;
}
