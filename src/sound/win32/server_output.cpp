// The sound server's stream on Windows: a shared-mode stream of our own on
// the audio engine (WASAPI), on the default render device, with the engine's
// own clock (IAudioClock: the position played and its performance-counter
// time) as the heard position.
//
// A thread of its own opens the stream, fills the whole buffer before the
// stream starts (no dropout while the first buffers would arrive), then tops
// it up at each of the engine's events. Where anything fails (no device, a
// format the engine refuses) the output is not opened and SDL's plays.
#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/sound_output.h"

// The buffer asked of the engine (100-ns units): 50 ms. (Wine's engine
// reports its position about as much behind as its buffer is long less
// 30 ms: 100 ms put the picture 70 ms late there.)
static const REFERENCE_TIME buffer_hns = 500000;
// How long start-up waits for the stream, and closing for the thread.
static const int open_wait_ms = 2000;
static const int close_wait_ms = 300;
// Between attempts to open the stream again after it was lost.
static const int reopen_every_ms = 1000;

static const CLSID clsid_enumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
static const IID iid_enumerator = {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
static const IID iid_audio_client = {0x1cb9ad4c, 0xdbfa, 0x4c32, {0xb1, 0x78, 0xc2, 0xf5, 0x68, 0xa7, 0x03, 0xb2}};
static const IID iid_render_client = {0xf294acfc, 0x3146, 0x4483, {0xa7, 0xbf, 0xad, 0xdc, 0xa7, 0xc2, 0x60, 0xe2}};
static const IID iid_audio_clock = {0xcd63314f, 0x3fba, 0x4a1b, {0x81, 0x2c, 0xef, 0x96, 0x35, 0x87, 0x28, 0xe7}};
static const GUID subtype_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

enum StreamState { STREAM_NONE, STREAM_OPENING, STREAM_PLAYING, STREAM_FAILED };

// One stream's thread and what it shares with the main thread.
struct WasapiJob {
    std::mutex lock;
    std::condition_variable changed;
    int state = STREAM_OPENING;
    int stop = 0;
    int finished = 0;
    char why[128] = "";
    // The latest position heard: frames played and the steady-clock time.
    int known = 0;
    double heard = 0;
    int64_t heard_ns = 0;
    int rate = 0;
    SoundPull pull = nullptr;
    unsigned generation = 0;
    HANDLE wake = nullptr;
};

static std::shared_ptr<WasapiJob> job;
static int64_t last_attempt_ns = 0;

template <typename T>
static void release(T *&p) {
    if (p) p->Release();
    p = nullptr;
}

static void fail(WasapiJob &j, const char *what, HRESULT hr) {
    std::lock_guard<std::mutex> hold(j.lock);
    snprintf(j.why, sizeof j.why, "%s (0x%08lx)", what, static_cast<unsigned long>(hr));
    j.state = STREAM_FAILED;
    j.changed.notify_all();
}

// The engine's position turned into the steady clock's time.
static void note_position(WasapiJob &j, IAudioClock *clock, UINT64 frequency) {
    UINT64 position = 0, qpc_100ns = 0;
    if (FAILED(clock->GetPosition(&position, &qpc_100ns)) || frequency == 0) return;
    LARGE_INTEGER now, per_second;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&per_second);
    int64_t now_100ns = static_cast<int64_t>(static_cast<double>(now.QuadPart) * 1e7 / per_second.QuadPart);
    int64_t at_ns = varnSoundNowNs() - (now_100ns - static_cast<int64_t>(qpc_100ns)) * 100;
    std::lock_guard<std::mutex> hold(j.lock);
    j.heard = static_cast<double>(position) * j.rate / static_cast<double>(frequency);
    j.heard_ns = at_ns;
    j.known = position > 0;
}

static void run(std::shared_ptr<WasapiJob> shared) {
    WasapiJob &j = *shared;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    bool com = SUCCEEDED(hr);
    IMMDeviceEnumerator *enumerator = nullptr;
    IMMDevice *device = nullptr;
    IAudioClient *client = nullptr;
    IAudioRenderClient *render = nullptr;
    IAudioClock *clock = nullptr;
    UINT32 size = 0;
    UINT64 frequency = 0;
    WAVEFORMATEXTENSIBLE format = {};
    do {
        hr = CoCreateInstance(clsid_enumerator, nullptr, CLSCTX_ALL, iid_enumerator,
                              reinterpret_cast<void **>(&enumerator));
        if (FAILED(hr)) { fail(j, "no audio engine", hr); break; }
        hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
        if (FAILED(hr)) { fail(j, "no audio device", hr); break; }
        hr = device->Activate(iid_audio_client, CLSCTX_ALL, nullptr, reinterpret_cast<void **>(&client));
        if (FAILED(hr)) { fail(j, "the audio device refuses a stream", hr); break; }
        format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        format.Format.nChannels = 2;
        format.Format.nSamplesPerSec = static_cast<DWORD>(j.rate);
        format.Format.wBitsPerSample = 32;
        format.Format.nBlockAlign = 8;
        format.Format.nAvgBytesPerSec = static_cast<DWORD>(j.rate) * 8;
        format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        format.Samples.wValidBitsPerSample = 32;
        format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
        format.SubFormat = subtype_float;
        // The engine converts our rate to its own where they differ.
        DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                      AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
        hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, buffer_hns, 0,
                                reinterpret_cast<WAVEFORMATEX *>(&format), nullptr);
        if (FAILED(hr)) { fail(j, "the audio engine refuses the stream's format", hr); break; }
        if (FAILED(hr = client->SetEventHandle(j.wake)) || FAILED(hr = client->GetBufferSize(&size)) ||
            FAILED(hr = client->GetService(iid_render_client, reinterpret_cast<void **>(&render))) ||
            FAILED(hr = client->GetService(iid_audio_clock, reinterpret_cast<void **>(&clock))) ||
            FAILED(hr = clock->GetFrequency(&frequency))) {
            fail(j, "the audio engine's stream", hr);
            break;
        }
        // The whole buffer before the stream starts.
        BYTE *data = nullptr;
        if (FAILED(hr = render->GetBuffer(size, &data))) { fail(j, "the audio engine's buffer", hr); break; }
        j.pull(reinterpret_cast<float *>(data), static_cast<int>(size), 0, varnSoundNowNs(), j.generation);
        render->ReleaseBuffer(size, 0);
        if (FAILED(hr = client->Start())) { fail(j, "the audio engine does not start the stream", hr); break; }
        {
            std::lock_guard<std::mutex> hold(j.lock);
            j.state = STREAM_PLAYING;
            j.changed.notify_all();
        }
        for (;;) {
            WaitForSingleObject(j.wake, 200);
            {
                std::lock_guard<std::mutex> hold(j.lock);
                if (j.stop) break;
            }
            UINT32 padding = 0;
            if (FAILED(hr = client->GetCurrentPadding(&padding))) {
                fail(j, "the audio device went away", hr);
                break;
            }
            note_position(j, clock, frequency);
            UINT32 room = size - padding;
            if (room == 0) continue;
            if (FAILED(hr = render->GetBuffer(room, &data))) {
                fail(j, "the audio device went away", hr);
                break;
            }
            j.pull(reinterpret_cast<float *>(data), static_cast<int>(room), padding, varnSoundNowNs(), j.generation);
            render->ReleaseBuffer(room, 0);
        }
        client->Stop();
    } while (false);
    release(clock);
    release(render);
    release(client);
    release(device);
    release(enumerator);
    if (com) CoUninitialize();
    std::lock_guard<std::mutex> hold(j.lock);
    j.finished = 1;
    j.changed.notify_all();
}

// Ends the stream's thread, waiting at most close_wait_ms (it is left
// behind when the engine does not return).
static void server_close() {
    if (!job) return;
    std::shared_ptr<WasapiJob> j = job;
    job.reset();
    std::unique_lock<std::mutex> hold(j->lock);
    j->stop = 1;
    SetEvent(j->wake);
    j->changed.wait_for(hold, std::chrono::milliseconds(close_wait_ms), [&] { return j->finished != 0; });
}

static int server_open(int rate, int64_t, SoundPull pull, unsigned generation, int wait, char *why,
                       size_t why_size) {
    server_close();
    last_attempt_ns = varnSoundNowNs();
    std::shared_ptr<WasapiJob> j = std::make_shared<WasapiJob>();
    j->rate = rate;
    j->pull = pull;
    j->generation = generation;
    j->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!j->wake) {
        snprintf(why, why_size, "no event for the audio engine");
        return 0;
    }
    // The handle is the thread's as long as it runs: never closed here.
    std::thread(run, j).detach();
    job = j;
    if (!wait) return 1;
    std::unique_lock<std::mutex> hold(j->lock);
    j->changed.wait_for(hold, std::chrono::milliseconds(open_wait_ms), [&] { return j->state != STREAM_OPENING; });
    if (j->state == STREAM_PLAYING) return 1;
    snprintf(why, why_size, "%s", j->state == STREAM_FAILED ? j->why : "the audio engine does not answer");
    hold.unlock();
    server_close();
    return 0;
}

static int server_playing() {
    if (!job) return 0;
    std::lock_guard<std::mutex> hold(job->lock);
    return job->state == STREAM_PLAYING || job->state == STREAM_OPENING;
}

static int server_ready() { return varnSoundNowNs() - last_attempt_ns >= reopen_every_ms * 1000000LL; }

static int server_heard(double *frame, int64_t *at_ns) {
    if (!job) return 0;
    std::lock_guard<std::mutex> hold(job->lock);
    if (!job->known || job->state != STREAM_PLAYING) return 0;
    *frame = job->heard;
    *at_ns = job->heard_ns;
    return 1;
}

const SoundOutputKind sound_server_output = {
    "server", server_open, server_close, server_close, server_playing, server_ready, server_heard,
};
