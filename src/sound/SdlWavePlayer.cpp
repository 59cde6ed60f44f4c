#include "SdlWavePlayer.h"

#include "Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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

SdlWavePlayer::SdlWavePlayer() = default;

SdlWavePlayer::~SdlWavePlayer()
{
    if (device_ == Device::Open) {
        stop();
        for (const Cached& c : std::as_const(cache_))
            Mix_FreeChunk(c.chunk);
        cache_.clear();
        Mix_CloseAudio();
    }
    if (sdlStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kBufferFrames, nullptr, 0) != 0)
        return false;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0 || freq <= 0) {
        Mix_CloseAudio();
        return false;
    }
    frequency_ = freq;
    bytesPerSecond_ = freq * channels * int(SDL_AUDIO_BITSIZE(format) / 8);
    Mix_AllocateChannels(1);
    device_ = Device::Open;
    return true;
}

void SdlWavePlayer::stop()
{
    if (device_ == Device::Open)
        Mix_HaltChannel(-1);
    if (chunk_ && chunkOwned_)
        Mix_FreeChunk(chunk_);
    chunk_ = nullptr;
    chunkOwned_ = false;
}

Mix_Chunk* SdlWavePlayer::decode(const QByteArray& sound)
{
    SDL_RWops* rw = SDL_RWFromConstMem(sound.constData(), int(sound.size()));
    if (!rw)
        return nullptr;
    ++decodes_;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (chunk && chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    // The conversion leaves the samples in its scratch buffer, several
    // times their size; a kept sound gets a buffer of its own size.
    if (chunk && chunk->allocated) {
        if (auto* fit = static_cast<Uint8*>(SDL_malloc(chunk->alen))) {
            SDL_memcpy(fit, chunk->abuf, chunk->alen);
            SDL_free(chunk->abuf);
            chunk->abuf = fit;
        }
    }
    return chunk;
}

void SdlWavePlayer::evictFor(qsizetype bytes)
{
    // Only called between sounds: nothing in the cache is playing.
    while (!cache_.isEmpty() && cachedBytes_ + bytes > kCacheBytes) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        cachedBytes_ -= qsizetype(oldest->chunk->alen);
        Mix_FreeChunk(oldest->chunk);
        cache_.erase(oldest);
    }
}

bool SdlWavePlayer::isPlaying() const
{
    return device_ == Device::Open && chunk_ && Mix_Playing(0) != 0;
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
        const qsizetype size = qsizetype(chunk_->alen);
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
    const unsigned lengthMs = unsigned((quint64(chunk_->alen) * 1000) / quint64(bytesPerSecond_));
    const unsigned start = SDL_GetTicks();
    if (Mix_PlayChannel(0, chunk_, 0) < 0) {
        stop();
        return false;
    }
    if (!(flags & SND_ASYNC))
        waitUntilEnded(start, lengthMs);
    return true;
}

void SdlWavePlayer::waitUntilEnded(unsigned startTicks, unsigned lengthMs)
{
    // The mixer is done when it has handed the last samples to the device;
    // they are heard one buffer later.
    const unsigned bufferMs = unsigned((quint64(kBufferFrames) * 1000) / unsigned(frequency_));
    const unsigned limit = lengthMs + 2 * bufferMs + kSyncSlackMs;
    while (Mix_Playing(0) && SDL_GetTicks() - startTicks < limit)
        SDL_Delay(kPollMs);
    if (Mix_Playing(0)) {
        // A stuck device: give up on the sound rather than block for good.
        stop();
        return;
    }
    const unsigned elapsed = SDL_GetTicks() - startTicks;
    if (elapsed < limit)
        SDL_Delay(std::min(bufferMs, limit - elapsed));
}

} // namespace sw
