// Quiet audio drivers on Unix: ALSA's own error stream.
#include "sound/driver_messages.h"

#include <SDL3/SDL.h>
#include <dlfcn.h>

#include <cstring>

// ALSA's error handler type; ours prints nothing.
typedef void (*AlsaErrorHandler)(const char *file, int line, const char *function, int err, const char *fmt, ...);
static void alsa_quiet(const char *, int, const char *, int, const char *, ...) {}

// Without a sound card the ALSA library prints a stream of its own
// configuration errors on stderr while SDL tries to open its default device;
// SDL's error text says what matters in one line. The library is the one SDL
// has loaded (never loaded here); its handler stays quiet from then on.
void varnQuietDriverMessages() {
    const char *driver = SDL_GetCurrentAudioDriver();
    if (!driver || strcmp(driver, "alsa") != 0) return;
    void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    typedef int (*SetHandler)(AlsaErrorHandler);
    SetHandler set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(alsa_quiet);
    dlclose(alsa);
}
