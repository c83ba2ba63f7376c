// Soundtrack start-up, shutdown, end callback and error texts.
#include "sound/music_player.h"

#include <cstdio>
#include <cstdlib>

#include "core/fatal.h"
#include "app/shell.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"
#include "sound/sound_stream.h"
#include "sound/band_analysis.h"

SoundStream *music_stream = nullptr;
int music_channel = -1;
int music_output = SOUND_OUTPUT_DEVICE;

// The version of the sound layer this player was written against.
#define MUSIC_REQUIRED_LAYER_VERSION 1.0f

static unsigned char *music_image = nullptr;
static char music_path[1024];

static const char *const error_texts[] = {
    "No errors",
    "Cannot call this command after varnSoundInit.  Call varnSoundClose first.",
    "This command failed because varnSoundInit was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

const char *varnMusicErrorString(int code) {
    if (code < 0 || code >= static_cast<int>(sizeof error_texts / sizeof error_texts[0])) return "Unknown error";
    return error_texts[code];
}

signed char varnMusicCallback(SoundStream *, void *data, int, void *) {
    if (!data) quit_requested++;
    return 1;
}

// Closes the layer, then ends the program with "<path>: <error text>".
[[noreturn]] static void music_file_fatal(int code) {
    char message[sizeof music_path + 128];  // the path and the longest error text
    varnMusicClose();
    snprintf(message, sizeof message, "%s: %s", music_path, varnMusicErrorString(code));
    varnFatal(message);
}

// Reads the whole file; null with *code set on failure.
static unsigned char *read_image(FILE *file, size_t *size, int *code) {
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0) {
        *code = SOUND_ERR_FILE_BAD;
        return nullptr;
    }
    // One byte more than the file so that an empty file still gets a block.
    unsigned char *image = static_cast<unsigned char *>(malloc(static_cast<size_t>(length) + 1));
    if (!image) {
        *code = SOUND_ERR_MEMORY;
        return nullptr;
    }
    if (fread(image, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        free(image);
        *code = SOUND_ERR_FILE_BAD;
        return nullptr;
    }
    *size = static_cast<size_t>(length);
    return image;
}

void varnMusicOpen(const char *path, float tempo, int loop) {
    varnMusicClose();  // a second open replaces the first (the show opens once)
    varnAnalyseReset();
    music_tempo = tempo;
    snprintf(music_path, sizeof music_path, "%s", path);

    if (varnSoundGetVersion() < MUSIC_REQUIRED_LAYER_VERSION) varnFatal("Sound layer: Wrong library version!");
    if (!varnSoundInit(SOUND_RATE, music_output)) {
        varnSoundClose();
        varnFatal(varnMusicErrorString(varnSoundGetError()));
    }

    FILE *file = fopen(path, "rb");
    if (!file) {
        char message[1024];
        varnSoundClose();
        snprintf(message, sizeof message, "%s not found", path);
        varnFatal(message);
    }
    size_t size = 0;
    int code = SOUND_OK;
    unsigned char *image = read_image(file, &size, &code);
    fclose(file);
    if (!image) music_file_fatal(code);
    free(music_image);  // the previous stream, if any, is closed
    music_image = image;

    music_stream = varnStreamOpen(music_image, size, loop ? SOUND_STREAM_LOOP : SOUND_STREAM_ONCE);
    if (!music_stream) music_file_fatal(varnSoundGetError());
    varnStreamSetEndCallback(music_stream, varnMusicCallback, nullptr);

    if (music_channel < 0) {
        music_channel = varnStreamPlay(music_stream, 1);
        if (music_channel < 0) music_file_fatal(SOUND_ERR_PLAY);
        varnStreamSetPaused(music_stream, 0);
    }
    varnAnalyse();
}

void varnMusicClose() {
    varnStreamClose(music_stream);
    music_stream = nullptr;
    music_channel = -1;
    varnSoundClose();
}

void varnMusicCheck() {
    if (!music_stream) return;
    int code = varnStreamGetError(music_stream);
    if (code != SOUND_OK) music_file_fatal(code);
}
