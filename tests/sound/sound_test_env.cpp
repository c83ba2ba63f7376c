// Every sound test runs on SDL's dummy audio driver: it plays silently in real
// time, like a sound card nobody listens to.
#include "sound/sound_test_env.h"

#include <cstdlib>

static const int dummy_audio = setenv("SDL_AUDIODRIVER", "dummy", 1);
