#include "SdlWavePlayer.h"

#include "Sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#endif


namespace sw {

namespace {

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
        SDL_CloseAudioDevice(deviceId_);
        device_ = Device::Failed;
        feeding_ = nullptr;
        stop();
        for (const Cached& c : std::as_const(cache_))
            release(c.chunk);
        cache_.clear();
    }
    if (sdlStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
        SDL_memcpy(stream, s->buf + p->fed_, n);
        p->fed_ += n;
        if (p->fed_ >= s->len)
            p->feeding_ = nullptr;
    }
    SDL_memset(stream + n, p->silence_, std::size_t(len) - n);
    if (auto tap = outputTap.load(std::memory_order_relaxed))
        tap(stream, len);
}

void SdlWavePlayer::release(Samples* s)
{
    if (s) {
        SDL_free(s->buf);
        delete s;
    }
}

bool SdlWavePlayer::open()
{
    if (device_ != Device::Unopened)
        return device_ == Device::Open;
    device_ = Device::Failed;

    SDL_LogSetOutputFunction(dropLogMessage, nullptr);
    quietAlsa();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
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
    deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (deviceId_ == 0 || have.freq <= 0)
        return false;
    frequency_ = have.freq;
    silence_ = have.silence;
    bytesPerSecond_ = have.freq * have.channels * int(SDL_AUDIO_BITSIZE(have.format) / 8);
    device_ = Device::Open;
    SDL_PauseAudioDevice(deviceId_, 0);
    return true;
}

void SdlWavePlayer::stop()
{
    if (device_ == Device::Open) {
        SDL_LockAudioDevice(deviceId_);
        feeding_ = nullptr;
        SDL_UnlockAudioDevice(deviceId_);
    }
    if (chunk_ && chunkOwned_)
        release(chunk_);
    chunk_ = nullptr;
    chunkOwned_ = false;
}

SdlWavePlayer::Samples* SdlWavePlayer::decode(const QByteArray& sound)
{
    SDL_RWops* rw = SDL_RWFromConstMem(sound.constData(), int(sound.size()));
    if (!rw)
        return nullptr;
    ++decodes_;
    SDL_AudioSpec spec{};
    Uint8* wav = nullptr;
    Uint32 wavLen = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &wav, &wavLen))
        return nullptr;
    SDL_AudioCVT cvt{};
    const int needed = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels,
                                         frequency_);
    Uint8* out = nullptr;
    std::size_t outLen = 0;
    if (needed == 0) {
        out = wav;
        outLen = wavLen;
        wav = nullptr;
    } else if (needed > 0 && (cvt.buf = static_cast<Uint8*>(SDL_malloc(std::size_t(wavLen) * cvt.len_mult)))) {
        SDL_memcpy(cvt.buf, wav, wavLen);
        cvt.len = int(wavLen);
        if (SDL_ConvertAudio(&cvt) == 0) {
            outLen = std::size_t(cvt.len_cvt);
            // The conversion works in a buffer several times the samples'
            // size; a kept sound gets one of its own size.
            out = static_cast<Uint8*>(SDL_malloc(std::max<std::size_t>(outLen, 1)));
            if (out)
                SDL_memcpy(out, cvt.buf, outLen);
        }
        SDL_free(cvt.buf);
    }
    SDL_FreeWAV(wav);
    const unsigned frame = kChannels * 2;
    outLen -= outLen % frame;
    if (!out || outLen == 0) {
        SDL_free(out);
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
    SDL_LockAudioDevice(deviceId_);
    const bool on = feeding_ != nullptr;
    SDL_UnlockAudioDevice(deviceId_);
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
    const unsigned start = SDL_GetTicks();
    SDL_LockAudioDevice(deviceId_);
    feeding_ = chunk_;
    fed_ = 0;
    SDL_UnlockAudioDevice(deviceId_);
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
    while (feeding() && SDL_GetTicks() - startTicks < limit)
        SDL_Delay(kPollMs);
    if (feeding()) {
        // A stuck device: give up on the sound rather than block for good.
        stop();
        return;
    }
    const unsigned elapsed = SDL_GetTicks() - startTicks;
    if (elapsed < limit)
        SDL_Delay(std::min(bufferMs, limit - elapsed));
}

} // namespace sw
