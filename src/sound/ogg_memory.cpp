// libvorbisfile over a memory image, and the page-structure check.
#include "sound/ogg_memory.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/sound_device.h"

// Ogg page header: "OggS", version, header type, granule position (8),
// serial (4), sequence (4), checksum (4), segment count; then the segment
// table, one length byte per segment; then the body.
#define OGG_HEADER_BYTES 27
#define OGG_FLAG_END_OF_STREAM 0x04

// Walks the image page by page and takes each page's length from its own header. A segment table
// holding 255 and 10, for example, makes a page of 27 + 2 + 265 = 294 bytes.
int varnOggCheckImage(const unsigned char *data, size_t size) {
    if (size == 0) return SOUND_ERR_FILE_BAD;
    size_t pos = 0;
    int last_flags = 0;
    int pages = 0;
    while (pos < size) {
        if (size - pos < 4 || memcmp(data + pos, "OggS", 4) != 0)
            return pages == 0 ? SOUND_ERR_FILE_FORMAT : SOUND_ERR_FILE_BAD;
        if (size - pos < OGG_HEADER_BYTES) return SOUND_ERR_FILE_BAD;
        int segments = data[pos + 26];
        // The whole segment table must lie inside the image before the loop below reads it; the
        // body can be checked only once its length is added up.
        if (size - pos < static_cast<size_t>(OGG_HEADER_BYTES + segments)) return SOUND_ERR_FILE_BAD;
        size_t body = 0;
        for (int i = 0; i < segments; i++) body += data[pos + OGG_HEADER_BYTES + i];
        size_t page = OGG_HEADER_BYTES + static_cast<size_t>(segments) + body;
        if (size - pos < page) return SOUND_ERR_FILE_BAD;
        last_flags = data[pos + 5];
        pos += page;
        pages++;
    }
    // A non-empty image has passed at least one page by now, so the flags are those of the final
    // page. End-of-stream pages in the middle, as in a chained file, do not matter.
    return (last_flags & OGG_FLAG_END_OF_STREAM) ? SOUND_OK : SOUND_ERR_FILE_BAD;
}

// Works like fread: hands out whole items only, and 0 at the end of the image.
static size_t memory_read(void *ptr, size_t size, size_t count, void *source) {
    OggMemory *m = static_cast<OggMemory *>(source);
    if (size == 0 || m->pos >= m->size) return 0;
    size_t items = (m->size - m->pos) / size;
    if (items > count) items = count;
    memcpy(ptr, m->data + m->pos, items * size);
    m->pos += items * size;
    return items;
}

// Landing exactly on the end is allowed, so the decoder can measure the image. A refused seek
// leaves the cursor where it was.
static int memory_seek(void *source, ogg_int64_t offset, int whence) {
    OggMemory *m = static_cast<OggMemory *>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(m->pos);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(m->size);
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->size)) return -1;
    m->pos = static_cast<size_t>(to);
    return 0;
}

static long memory_tell(void *source) { return static_cast<long>(static_cast<OggMemory *>(source)->pos); }

OggVorbis_File *varnOggOpen(OggMemory *cursor, int *error) {
    OggVorbis_File *vf = static_cast<OggVorbis_File *>(calloc(1, sizeof(OggVorbis_File)));
    if (!vf) {
        *error = SOUND_ERR_MEMORY;
        return nullptr;
    }
    cursor->pos = 0;
    // There is no close callback, so ov_clear leaves the cursor and the image to their owner.
    ov_callbacks callbacks = {memory_read, memory_seek, nullptr, memory_tell};
    int result = ov_open_callbacks(cursor, vf, nullptr, 0, callbacks);
    if (result != 0) {
        free(vf);  // ov_open_callbacks clears what it set up on failure
        switch (result) {
            case OV_ENOTVORBIS: *error = SOUND_ERR_FILE_FORMAT; break;
            case OV_EVERSION: *error = SOUND_ERR_FILE_VERSION; break;
            default: *error = SOUND_ERR_FILE_BAD; break;
        }
        return nullptr;
    }
    if (!ov_seekable(vf) || ov_pcm_total(vf, -1) < 0) {
        varnOggClose(vf);
        *error = SOUND_ERR_FILE_BAD;
        return nullptr;
    }
    *error = SOUND_OK;
    return vf;
}

// Null is accepted, which lets varnStreamOpen clean up without knowing how far it got.
void varnOggClose(OggVorbis_File *vf) {
    if (!vf) return;
    ov_clear(vf);
    free(vf);
}
