#pragma once
#include "WavePlayer.h"

#include <QByteArray>
#include <QHash>

namespace sw {

// WavePlayer on SDL's own audio: one sound at a time, fed to the device by
// our callback (no mixer library: its decoders' libraries cost start-up).
// The audio device is opened on the first request and closed by the
// destructor; one instance per program, used from one thread. Every failure is silent: without a device nothing plays and every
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
    // Sees every buffer handed to the device, on the audio thread (benches).
    static void setOutputTap(void (*tap)(const unsigned char* stream, int len));

private:
    bool open();
    bool feeding() const;
    void stop();
    void waitUntilEnded(unsigned startTicks, unsigned lengthMs);

    enum class Device { Unopened, Open, Failed };
    Device device_ = Device::Unopened;
    bool sdlStarted_ = false;
    int bytesPerSecond_ = 0; // of the opened device
    int frequency_ = 0;
    struct Samples {
        unsigned char* buf = nullptr;
        unsigned len = 0; // whole frames of the device format
    };
    static void feed(void* self, unsigned char* stream, int len);
    static void release(Samples* s);
    Samples* decode(const QByteArray& sound);
    void evictFor(qsizetype bytes);

    struct Cached {
        Samples* chunk = nullptr;
        quint64 lastUse = 0;
    };
    QHash<QByteArray, Cached> cache_;
    qsizetype cachedBytes_ = 0;
    quint64 uses_ = 0;
    int decodes_ = 0;
    Samples* chunk_ = nullptr;   // the playing sound
    bool chunkOwned_ = false;    // too large for the cache: freed when it ends
    unsigned deviceId_ = 0;        // SDL's device id
    int silence_ = 0;
    // The callback's part, under the device's lock.
    const Samples* feeding_ = nullptr;
    unsigned fed_ = 0;
    bool trailing_ = false; // the sound's end handed over, no silent buffer yet
};

} // namespace sw
