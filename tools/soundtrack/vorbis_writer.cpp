/*
 * Streams interleaved float frames through libvorbis and libogg to disk. Chunks are split into
 * channels, and the encoder's blocks become packets, then pages. After setup a single `ok` flag
 * carries any write failure past the remaining output to one shared cleanup, which ends in either
 * the rename or the removal of the temporary file.
 */
#include "vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <string>

#include "soundtrack_timing.h"

namespace {

constexpr int STREAM_SERIAL = 0x51a7c0de;
constexpr long CHUNK_FRAMES = 4096;

bool write_page(FILE *f, const ogg_page &page) {
    return fwrite(page.header, 1, page.header_len, f) == size_t(page.header_len) &&
           fwrite(page.body, 1, page.body_len, f) == size_t(page.body_len);
}

}  // namespace

bool write_vorbis(const char *path, const float *x, long frames, float quality) {
    std::string tmp = std::string(path) + ".tmp";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "soundtrack: cannot write %s\n", tmp.c_str());
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, SAMPLE_RATE, quality) != 0) {
        fprintf(stderr, "soundtrack: vorbis encoder refused quality %.2f\n", quality);
        vorbis_info_clear(&info);
        fclose(f);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Quarrymoth");
    vorbis_comment_add_tag(&comment, "COMMENT", "synthesised by tools/soundtrack");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, STREAM_SERIAL);

    bool ok = true;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing forces the headers out without waiting for a full page, so audio starts on a fresh
    // page as Ogg Vorbis requires.
    ogg_page page;
    while (ok && ogg_stream_flush(&stream, &page)) ok = write_page(f, page);

    long done = 0;
    bool ended = false;
    while (ok && !ended) {
        // The last chunk may be short: 12,271,304 frames give 2,995 full chunks and one of 3,784,
        // after which n is 0.
        long n = frames - done < CHUNK_FRAMES ? frames - done : CHUNK_FRAMES;
        if (n > 0) {
            float **buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i) {
                buffer[0][i] = x[2 * (done + i)];
                buffer[1][i] = x[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
            // The drain below still runs after this, collecting the blocks that the zero count
            // releases.
            ended = true;
        }
        // One chunk may complete no block or several, so drain until the encoder wants more input.
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page)) ok = write_page(f, page);
            }
        }
    }

    while (ok && ogg_stream_flush(&stream, &page)) ok = write_page(f, page);
    // The block goes before the dsp state it belongs to, and info last because the dsp state
    // points to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing flushes buffered data, so a full disk may only show here; it must precede the
    // rename.
    if (fclose(f) != 0) ok = false;
    if (ok && rename(tmp.c_str(), path) != 0) ok = false;
    if (!ok) {
        fprintf(stderr, "soundtrack: writing %s failed\n", path);
        remove(tmp.c_str());
    }
    return ok;
}
