#include "SdlWavePlayer.h"

#include "Sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <climits>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#endif


namespace sw {

namespace {

// SDL and what it brings along (sound servers, codecs: a third of the
// program's libraries) are loaded at the first sound, not at start.
#define SW_SDL_CALLS(X) \
    X(SDL_LogSetOutputFunction) X(SDL_SetHint) X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice) \
    X(SDL_PauseAudioDevice) X(SDL_LockAudioDevice) \
    X(SDL_UnlockAudioDevice) X(SDL_RWFromConstMem) X(SDL_LoadWAV_RW) \
    X(SDL_BuildAudioCVT) X(SDL_ConvertAudio) X(SDL_malloc) X(SDL_free) \
    X(SDL_FreeWAV) X(SDL_GetTicks) X(SDL_Delay)
struct SdlCalls {
#define SW_SDL_POINTER(name) decltype(&::name) name = nullptr;
    SW_SDL_CALLS(SW_SDL_POINTER)
#undef SW_SDL_POINTER
};
const SdlCalls* sdl = nullptr;

bool loadSdl()
{
    static const bool loaded = [] {
        static SdlCalls calls;
        bool ok = true;
#if defined(__linux__)
        void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
#define SW_SDL_LOAD(name) ok = ok && (calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)));
#else
#define SW_SDL_LOAD(name) calls.name = &::name;
#endif
        SW_SDL_CALLS(SW_SDL_LOAD)
#undef SW_SDL_LOAD
        if (ok)
            sdl = &calls;
        return ok;
    }();
    return loaded;
}

// The program has no log, and a machine without sound must stay quiet.
void dropLogMessage(void*, int, SDL_LogPriority, const char*) {}

#if defined(__linux__)
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA backend loads libasound, which writes its own errors to stderr
// (on a machine without a sound card, for one). Its error handler is global,
// so setting it in our own reference to the library silences SDL's as well;
// the reference is kept for the life of the program.
void quietAlsa()
{
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
        if (setHandler)
            setHandler(dropAlsaMessage);
        return true;
    }();
    (void)done;
}
#else
void quietAlsa() {}
#endif

bool isWaveImage(const QByteArray& b)
{
    // SDL reads memory through an int-sized window.
    return b.size() >= 12 && b.size() <= INT_MAX && b.startsWith("RIFF") && b.mid(8, 4) == "WAVE";
}

// Slack over a sound's own length before a synchronous call gives up on a
// device that stopped taking samples.
constexpr unsigned kSyncSlackMs = 250;
constexpr unsigned kPollMs = 2;

} // namespace

static std::atomic<void (*)(const unsigned char*, int)> outputTap{nullptr};

SdlWavePlayer::SdlWavePlayer() = default;

SdlWavePlayer::~SdlWavePlayer()
{
    if (device_ == Device::Open) {
        sdl->SDL_CloseAudioDevice(deviceId_);
        device_ = Device::Failed;
        feeding_ = nullptr;
        stop();
        for (const Cached& c : std::as_const(cache_))
            release(c.chunk);
        cache_.clear();
    }
    if (sdlStarted_)
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlWavePlayer::setOutputTap(void (*tap)(const unsigned char*, int))
{
    outputTap.store(tap);
}

void SdlWavePlayer::feed(void* self, unsigned char* stream, int len)
{
    auto* p = static_cast<SdlWavePlayer*>(self);
    unsigned n = 0;
    if (const Samples* s = p->feeding_) {
        n = std::min(unsigned(len), s->len - p->fed_);
        std::memcpy(stream, s->buf + p->fed_, n);
        p->fed_ += n;
        if (p->fed_ >= s->len) {
            p->feeding_ = nullptr;
            p->trailing_ = true;
        }
    } else {
        // A whole buffer of silence after the sound: the next one starts
        // after a pause, as from a device that has played it out.
        p->trailing_ = false;
    }
    std::memset(stream + n, p->silence_, std::size_t(len) - n);
    if (auto tap = outputTap.load(std::memory_order_relaxed))
        tap(stream, len);
}

void SdlWavePlayer::release(Samples* s)
{
    if (s) {
        sdl->SDL_free(s->buf);
        delete s;
    }
}

bool SdlWavePlayer::open()
{
    if (device_ != Device::Unopened)
        return device_ == Device::Open;
    device_ = Device::Failed;
    if (!loadSdl())
        return false;

    sdl->SDL_LogSetOutputFunction(dropLogMessage, nullptr);
    quietAlsa();
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    sdlStarted_ = true;

    // No format changes allowed: SDL converts to exactly this, which keeps
    // the length computation below simple.
    SDL_AudioSpec want{}, have{};
    want.freq = kFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = feed;
    want.userdata = this;
    deviceId_ = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0 || have.freq <= 0)
        return false;
    frequency_ = have.freq;
    silence_ = have.silence;
    bytesPerSecond_ = have.freq * have.channels * int(SDL_AUDIO_BITSIZE(have.format) / 8);
    device_ = Device::Open;
    sdl->SDL_PauseAudioDevice(deviceId_, 0);
    return true;
}

void SdlWavePlayer::stop()
{
    if (device_ == Device::Open) {
        sdl->SDL_LockAudioDevice(deviceId_);
        feeding_ = nullptr;
        trailing_ = false;
        sdl->SDL_UnlockAudioDevice(deviceId_);
    }
    if (chunk_ && chunkOwned_)
        release(chunk_);
    chunk_ = nullptr;
    chunkOwned_ = false;
}

SdlWavePlayer::Samples* SdlWavePlayer::decode(const QByteArray& sound)
{
    SDL_RWops* rw = sdl->SDL_RWFromConstMem(sound.constData(), int(sound.size()));
    if (!rw)
        return nullptr;
    ++decodes_;
    SDL_AudioSpec format{};
    Uint8* wav = nullptr;
    Uint32 wavLen = 0;
    if (!sdl->SDL_LoadWAV_RW(rw, 1, &format, &wav, &wavLen))
        return nullptr;
    if (!wav || wavLen == 0) {
        sdl->SDL_FreeWAV(wav);
        return nullptr;
    }
    SDL_AudioCVT cvt{};
    const int needed = sdl->SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, kChannels,
                                         frequency_);
    Uint8* out = nullptr;
    std::size_t outLen = 0;
    if (needed == 0) {
        out = wav;
        outLen = wavLen;
        wav = nullptr;
    } else if (needed > 0 && (cvt.buf = static_cast<Uint8*>(sdl->SDL_malloc(std::size_t(wavLen) * cvt.len_mult)))) {
        std::memcpy(cvt.buf, wav, wavLen);
        cvt.len = int(wavLen);
        if (sdl->SDL_ConvertAudio(&cvt) == 0) {
            outLen = std::size_t(cvt.len_cvt);
            // The conversion works in a buffer several times the samples'
            // size; a kept sound gets one of its own size.
            out = static_cast<Uint8*>(sdl->SDL_malloc(std::max<std::size_t>(outLen, 1)));
            if (out)
                std::memcpy(out, cvt.buf, outLen);
        }
        sdl->SDL_free(cvt.buf);
    }
    sdl->SDL_FreeWAV(wav);
    const unsigned frame = kChannels * 2;
    outLen -= outLen % frame;
    if (!out || outLen == 0) {
        sdl->SDL_free(out);
        return nullptr;
    }
    return new Samples{out, unsigned(outLen)};
}

void SdlWavePlayer::evictFor(qsizetype bytes)
{
    // Only called between sounds: nothing in the cache is playing.
    while (!cache_.isEmpty() && cachedBytes_ + bytes > kCacheBytes) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        cachedBytes_ -= qsizetype(oldest->chunk->len);
        release(oldest->chunk);
        cache_.erase(oldest);
    }
}

bool SdlWavePlayer::isPlaying() const
{
    return device_ == Device::Open && chunk_ && feeding();
}

bool SdlWavePlayer::feeding() const
{
    sdl->SDL_LockAudioDevice(deviceId_);
    const bool on = feeding_ != nullptr || trailing_;
    sdl->SDL_UnlockAudioDevice(deviceId_);
    return on;
}

bool SdlWavePlayer::playSound(const QByteArray& sound, int flags)
{
    // Every request ends the sound that is playing, even one that fails.
    stop();
    if ((flags & SND_PURGE) || sound.isEmpty() || !isWaveImage(sound))
        return false;
    if (!open())
        return false;

    // The converted samples are SDL's own copy; the image itself need not
    // outlive this call.
    auto hit = cache_.find(sound);
    if (hit != cache_.end()) {
        chunk_ = hit->chunk;
    } else {
        chunk_ = decode(sound);
        if (!chunk_)
            return false;
        const qsizetype size = qsizetype(chunk_->len);
        if (size <= kCacheBytes) {
            evictFor(size);
            hit = cache_.insert(sound, Cached{chunk_, 0});
            cachedBytes_ += size;
        } else {
            chunkOwned_ = true;
        }
    }
    if (hit != cache_.end())
        hit->lastUse = ++uses_;
    const unsigned lengthMs = unsigned((quint64(chunk_->len) * 1000) / quint64(bytesPerSecond_));
    const unsigned start = sdl->SDL_GetTicks();
    sdl->SDL_LockAudioDevice(deviceId_);
    feeding_ = chunk_;
    fed_ = 0;
    trailing_ = false;
    sdl->SDL_UnlockAudioDevice(deviceId_);
    if (!(flags & SND_ASYNC))
        waitUntilEnded(start, lengthMs);
    return true;
}

void SdlWavePlayer::waitUntilEnded(unsigned startTicks, unsigned lengthMs)
{
    // The callback is done when it has handed the last samples to the device;
    // they are heard one buffer later.
    const unsigned bufferMs = unsigned((quint64(kBufferFrames) * 1000) / unsigned(frequency_));
    const unsigned limit = lengthMs + 2 * bufferMs + kSyncSlackMs;
    while (feeding() && sdl->SDL_GetTicks() - startTicks < limit)
        sdl->SDL_Delay(kPollMs);
    if (feeding()) {
        // A stuck device: give up on the sound rather than block for good.
        stop();
        return;
    }
    const unsigned elapsed = sdl->SDL_GetTicks() - startTicks;
    if (elapsed < limit)
        sdl->SDL_Delay(std::min(bufferMs, limit - elapsed));
}

} // namespace sw
