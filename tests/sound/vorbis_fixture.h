// Small Ogg Vorbis files made on the spot with libvorbisenc, for the sound
// tests and the sound benchmark: tones, silence, anything given as samples.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Interleaved float samples (`channels` per frame) encoded at `rate`.
inline std::vector<unsigned char> fixture_encode_ogg(const std::vector<float> &pcm, int channels, int rate = 44100,
                                                     float quality = 0.5f) {
    std::vector<unsigned char> file;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        // The info is cleared even when the encoder refuses the settings; the caller then gets an
        // empty file.
        vorbis_info_clear(&info);
        return file;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page page;
    ogg_packet packet;
    // A page only points into the stream's own buffers, so its bytes are copied before the next
    // libogg call.
    auto put_page = [&file](const ogg_page &p) {
        file.insert(file.end(), p.header, p.header + p.header_len);
        file.insert(file.end(), p.body, p.body + p.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comment);
    // The three headers go in this order, and the flush below ends their page so that audio starts
    // on a fresh one, as Vorbis in Ogg requires.
    ogg_stream_packetin(&os, &header_code);
    while (ogg_stream_flush(&os, &page)) put_page(page);

    const long frames = static_cast<long>(pcm.size() / channels);
    const long chunk = 4096;
    for (long done = 0;; done += chunk) {
        // 22050 frames go in as five chunks of 4096 and one of 1570; one more pass, with nothing
        // left, marks the end.
        long n = frames - done < chunk ? frames - done : chunk;
        if (n <= 0) {
            // Zero frames tell the encoder that the input is over; the blocks it still holds come
            // out below before the loop ends.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; i++)
                for (int c = 0; c < channels; c++) buffer[c][i] = pcm[(done + i) * channels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        }
        // One chunk may give no block or several, so this drains what is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) put_page(page);
            }
        }
        if (n <= 0) break;
    }
    while (ogg_stream_flush(&os, &page)) put_page(page);
    ogg_stream_clear(&os);
    // The block refers to the encoder state and that to the info, so they are cleared in this
    // order, info last.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

// A sine of `hz` at `amplitude`, the same on every channel.
inline std::vector<float> fixture_tone(double hz, double seconds, float amplitude, int channels = 2,
                                       int rate = 44100) {
    long frames = static_cast<long>(seconds * rate);
    std::vector<float> pcm(static_cast<size_t>(frames * channels));
    for (long i = 0; i < frames; i++) {
        float v = amplitude * static_cast<float>(sin(2.0 * M_PI * hz * i / rate));
        for (int c = 0; c < channels; c++) pcm[i * channels + c] = v;
    }
    return pcm;
}

inline std::vector<float> fixture_silence(double seconds, int channels = 2, int rate = 44100) {
    // Cut to whole frames before multiplying by the channels, so no frame is left half filled.
    return std::vector<float>(static_cast<size_t>(static_cast<long>(seconds * rate) * channels), 0.0f);
}

inline bool fixture_write(const std::string &path, const std::vector<unsigned char> &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector's data() may be null, which fwrite must not be given.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed first, whatever the write did; buffered bytes can still fail to reach the disk here,
    // and that counts as failure.
    return fclose(f) == 0 && ok;
}
