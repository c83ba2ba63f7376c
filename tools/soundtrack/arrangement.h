// The score of the soundtrack: which voices play when, written in beats and
// cut to the show's timeline (show time in patterns of 16 beats).
//
//   0    - 4     intro: low-passed beat opening up, hits on every half pattern
//   4    - 6     first drop
//   6    - 10    main groove, accents on beats 0 and 8 of every pattern
//   10   - 10.5  break, no kick
//   10.5 - 14.5  breakdown: pads and a pulsing kick, speeding up from 14
//   14.5 - 20.5  second groove with the lead, a roll into 20.5
//   20.5 - 22.5  build-up: kick on every beat under a riser
//   22.5 - 28.5  peak, a different layer every half pattern
//   28.5 - 36.5  finale groove
//   36.5 - 40    outro, silent from 39.5
//
// Invariants: every voice with energy below 700 Hz starts on the
// sixteenth-note grid (only the noise snares of rolls use thirty-seconds);
// mix.kicks ends up ascending.
#pragma once

#include "mix.h"

// Plays every voice of the track into the buses of `mix` (already sized).
void arrange_soundtrack(Mix &mix);
