// Every sound test runs on SDL's dummy audio driver: it plays silently in real
// time, like a sound card nobody listens to.
#include "sound/sound_test_env.h"

#include <SDL3/SDL.h>
#include <cstdlib>

static const int dummy_audio = SDL_setenv_unsafe("SDL_AUDIODRIVER", "dummy", 1);
