#pragma once
#include "WavePlayer.h"

#include <QByteArray>
#include <QHash>

struct Mix_Chunk;

namespace sw {

// WavePlayer on SDL2_mixer. The audio device is opened on the first request
// and closed by the destructor; one instance per program, used from one
// thread. Every failure is silent: without a device nothing plays and every
// call returns at once.
//
// Decoding a WAVE image and converting it to the device format takes about
// as long as a click may, so converted sounds are kept after their first use,
// keyed by the image's bytes (not by where they came from), up to
// kCacheBytes of converted samples; the least recently played go first.
class SdlWavePlayer final : public WavePlayer {
public:
    // The device format; SDL converts every sound to it.
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;       // 16-bit signed, native order
    static constexpr int kBufferFrames = 512; // about 12 ms
    static constexpr qsizetype kCacheBytes = 4 * 1024 * 1024; // about 24 s of sound

    SdlWavePlayer();
    ~SdlWavePlayer() override;
    SdlWavePlayer(const SdlWavePlayer&) = delete;
    SdlWavePlayer& operator=(const SdlWavePlayer&) = delete;

    bool playSound(const QByteArray& sound, int flags) override;

    // True while a sound is being played.
    bool isPlaying() const;
    // Images decoded so far, and the converted bytes held in the cache.
    int decodeCount() const { return decodes_; }
    qsizetype cachedBytes() const { return cachedBytes_; }

private:
    bool open();
    void stop();
    void waitUntilEnded(unsigned startTicks, unsigned lengthMs);

    enum class Device { Unopened, Open, Failed };
    Device device_ = Device::Unopened;
    bool sdlStarted_ = false;
    int bytesPerSecond_ = 0; // of the opened device
    int frequency_ = 0;
    Mix_Chunk* decode(const QByteArray& sound);
    void evictFor(qsizetype bytes);

    struct Cached {
        Mix_Chunk* chunk = nullptr;
        quint64 lastUse = 0;
    };
    QHash<QByteArray, Cached> cache_;
    qsizetype cachedBytes_ = 0;
    quint64 uses_ = 0;
    int decodes_ = 0;
    Mix_Chunk* chunk_ = nullptr; // the playing sound
    bool chunkOwned_ = false;    // too large for the cache: freed when it ends
};

} // namespace sw
