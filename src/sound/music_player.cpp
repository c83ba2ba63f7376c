// Soundtrack start-up, shutdown, end callback and error texts.
#include "sound/music_player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "platform/data_dir.h"
#include "sound/band_analysis.h"
#include "sound/show_clock.h"
#include "sound/sound_device.h"
#include "sound/sound_stream.h"

SoundStream *music_stream = nullptr;
int music_channel = -1;
int music_output = SOUND_OUTPUT_DEVICE;
int music_audio_delay_ms = 0;

// The version of the sound layer this player was written against.
#define MUSIC_REQUIRED_LAYER_VERSION 1.0f

SoundStreamCallback music_end_callback = nullptr;

static unsigned char *music_image = nullptr;
static char *music_path = nullptr;  // a copy of the path, for the messages

// The text of every code of the sound layer; codes not listed read "Unknown error".
struct MusicErrorText {
    int code;
    const char *text;
};
static const MusicErrorText music_error_texts[] = {
    {SOUND_OK, "No errors"},
    {SOUND_ERR_INITIALISED, "Cannot call this command after varnSoundInit.  Call varnSoundClose first."},
    {SOUND_ERR_NOT_INITIALISED, "This command failed because varnSoundInit was not called"},
    {SOUND_ERR_INIT, "Error initializing output device."},
    {SOUND_ERR_DEVICE_BUSY, "The output device is already in use and cannot be reused."},
    {SOUND_ERR_PLAY, "Playing the sound failed."},
    {SOUND_ERR_OUTPUT_FORMAT,
     "Soundcard does not support the features needed for this soundsystem (16bit stereo output)"},
    {SOUND_ERR_COOPERATIVE_LEVEL, "Error setting cooperative level for hardware."},
    {SOUND_ERR_CREATE_BUFFER, "Error creating hardware sound buffer."},
    {SOUND_ERR_FILE_NOT_FOUND, "File not found"},
    {SOUND_ERR_FILE_FORMAT, "Unknown file format"},
    {SOUND_ERR_FILE_BAD, "Error loading file"},
    {SOUND_ERR_MEMORY, "Not enough memory "},
    {SOUND_ERR_FILE_VERSION, "The version number of this file format is not supported"},
    {SOUND_ERR_INVALID_PARAM, "An invalid parameter was passed to this function"},
    {SOUND_ERR_NO_EAX, "Tried to use an EAX command on a non EAX enabled channel or output."},
    {SOUND_ERR_CHANNEL_ALLOC, "Failed to allocate a new channel"},
    {SOUND_ERR_RECORD, "Recording not supported on this device"},
    {SOUND_ERR_MEDIAPLAYER, "Required Mediaplayer codec is not installed"},
};

const char *varnMusicErrorString(int code) {
    for (const MusicErrorText &row : music_error_texts)
        if (row.code == code) return row.text;
    return "Unknown error";
}

signed char varnMusicCallback(SoundStream *stream, void *data, int length, void *user) {
    if (!data && music_end_callback) music_end_callback(stream, data, length, user);
    return 1;
}

// Closes the layer, then ends the program with "<path>: <error text>".
[[noreturn]] static void music_file_fatal(int code) {
    varnMusicClose();
    varnFatalf("%s: %s", music_path, varnMusicErrorString(code));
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

// The sound layer started by varnMusicOpenDevice, with no stream on it yet.
static int device_waiting = 0;

void varnMusicOpenDevice() {
    if (device_waiting) return;
    varnMusicClose();  // a second open replaces the first (the show opens once)
    if (varnSoundGetVersion() < MUSIC_REQUIRED_LAYER_VERSION) varnFatal("Sound layer: Wrong library version!");
    if (!varnSoundInit(SOUND_RATE, music_output)) {
        varnSoundClose();
        varnFatal(varnMusicErrorString(varnSoundGetError()));
    }
    varnSoundSetDelayMs(music_audio_delay_ms);
    device_waiting = 1;
}

void varnMusicOpen(const char *path, float tempo, int loop) {
    varnMusicOpenDevice();
    device_waiting = 0;
    varnAnalyseReset();
    music_tempo = tempo;
    free(music_path);
    music_path = strdup(path);

    FILE *file = varnOpenDataFile(path);
    if (!file) {
        varnSoundClose();
        varnFatalFixedf("%s not found", path);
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
    device_waiting = 0;
    varnStreamClose(music_stream);
    music_stream = nullptr;
    music_channel = -1;
    varnSoundClose();
}

void varnMusicCheck() {
    if (!music_stream) return;
    // A lost output, or one back: the stream goes on where the clock is.
    if (varnSoundCheck()) varnStreamResync(music_stream);
    int code = varnStreamGetError(music_stream);
    if (code != SOUND_OK) music_file_fatal(code);
}
