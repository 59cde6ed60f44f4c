#pragma once
#include <QString>

namespace sw {

// Playback flags, with the values of the original platform.
enum SoundFlag : int {
    SND_SYNC = 0x0000,
    SND_ASYNC = 0x0001,
    SND_NODEFAULT = 0x0002,
    SND_MEMORY = 0x0004,
    SND_PURGE = 0x0040,
};

// What the rest of the program calls to make a sound. One sound plays at a
// time; a new request cuts the one playing.
class Sound {
public:
    virtual ~Sound() = default;
    // Plays the WAVE resource ResType/ResName; Flags 1 returns at once, 0 when
    // the sound has ended. Every failure is silent.
    virtual void PlayResSound(const QString& ResType, const QString& ResName, int Flags) = 0;
    virtual void StopSound() = 0;
    // Blocks for Seconds without servicing the user interface.
    virtual void Wait(float Seconds) = 0;
};

} // namespace sw
