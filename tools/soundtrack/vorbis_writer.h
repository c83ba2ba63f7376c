// Ogg Vorbis encoding of the rendered soundtrack (libvorbisenc, VBR).
//
// The stream serial number is fixed, so the same samples give the same file
// byte for byte. The file is written to "<path>.tmp" and renamed when
// complete: a failed run never leaves a truncated soundtrack behind.
#pragma once

// Encodes interleaved stereo float frames at 44,100 Hz with the given VBR
// quality (-0.1 .. 1.0). Returns false (with a message on stderr) on failure.
bool write_vorbis(const char *path, const float *interleaved, long frames, float quality);
