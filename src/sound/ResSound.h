#pragma once
#include "Sound.h"

#include <functional>

namespace sw {

class Platform;
class ResourceStore;
class WavePlayer;

// Plays sound resources through a WavePlayer. Keeps no state of its own: the
// resource is looked up for every playback; what the player keeps of a sound
// is its own affair.
class ResSound final : public Sound {
public:
    using SleepMs = std::function<void(int ms)>;

    ResSound(const ResourceStore& store, WavePlayer& player, SleepMs sleepMs);
    ResSound(const ResourceStore& store, WavePlayer& player, Platform& platform);

    void PlayResSound(const QString& ResType, const QString& ResName, int Flags) override;
    void StopSound() override;
    void Wait(float Seconds) override;

    // Seconds as whole milliseconds, rounded half to even; never negative.
    static int waitMs(float Seconds);

private:
    const ResourceStore& store_;
    WavePlayer& player_;
    SleepMs sleepMs_;
};

} // namespace sw
