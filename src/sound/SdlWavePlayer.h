#pragma once
#include "WavePlayer.h"

#include <QByteArray>

struct Mix_Chunk;

namespace sw {

// WavePlayer on SDL2_mixer. The audio device is opened on the first request
// and closed by the destructor; one instance per program, used from one
// thread. Every failure is silent: without a device nothing plays and every
// call returns at once.
class SdlWavePlayer final : public WavePlayer {
public:
    // The device format; SDL converts every sound to it.
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;       // 16-bit signed, native order
    static constexpr int kBufferFrames = 1024; // about 23 ms

    SdlWavePlayer();
    ~SdlWavePlayer() override;
    SdlWavePlayer(const SdlWavePlayer&) = delete;
    SdlWavePlayer& operator=(const SdlWavePlayer&) = delete;

    bool playSound(const QByteArray& sound, int flags) override;

    // True while a sound is being played.
    bool isPlaying() const;

private:
    bool open();
    void stop();
    void waitUntilEnded(unsigned startTicks, unsigned lengthMs);

    enum class Device { Unopened, Open, Failed };
    Device device_ = Device::Unopened;
    bool sdlStarted_ = false;
    int bytesPerSecond_ = 0; // of the opened device
    int frequency_ = 0;
    QByteArray bytes_;   // the image of the playing sound
    Mix_Chunk* chunk_ = nullptr;
};

} // namespace sw
