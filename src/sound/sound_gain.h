// The show's own volume: one gain on every sample handed to the output.
//
// Set from the main thread (the volume keys, mute, the pause); applied by the
// mix on the mixing thread, as a ramp over one buffer from the previous
// buffer's gain to the new one, so that a step makes no click. The first
// buffer takes the gain set before it whole. At a gain of 1 the samples pass
// untouched. The stream, the clock and the spectrum the picture follows never
// see it.
#pragma once

// 0 (silent) to 1 (as decoded); values outside are held to that range.
void varnSetSoundGain(float gain);
float varnGetSoundGain();
// Interleaved stereo frames, in place: the mixing thread, once per buffer.
void varnApplySoundGain(float *samples, int frames);
