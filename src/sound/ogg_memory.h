// Ogg Vorbis decoding from a file image held in memory.
//
// Owns the read cursor that libvorbisfile pulls from, and the check of the
// image's page structure made before a stream is opened: an Ogg file is a run
// of complete pages, the last one flagged end-of-stream. A file that breaks
// off (a copy cut short, a download interrupted) otherwise decodes silently
// to its break and ends early, so it is refused up front instead.
//
// Each decoder gets its own cursor; the image is shared and never written.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggVorbis_File;

struct OggMemory {
    const unsigned char *data;
    size_t size;
    size_t pos;
};

// SOUND_OK for a run of complete Ogg pages ending on an end-of-stream page;
// SOUND_ERR_FILE_FORMAT when it does not start like an Ogg file at all;
// SOUND_ERR_FILE_BAD when it is empty, cut short or damaged further on.
int varnOggCheckImage(const unsigned char *data, size_t size);

// Opens a seekable Vorbis decoder over the cursor (which must outlive it).
// Null with *error set (SOUND_ERR_FILE_FORMAT, _FILE_BAD, _FILE_VERSION,
// _MEMORY) on failure.
OggVorbis_File *varnOggOpen(OggMemory *cursor, int *error);
void varnOggClose(OggVorbis_File *vf);
