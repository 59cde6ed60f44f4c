#pragma once
#include <QByteArray>

namespace sw {

// Plays a WAVE image from memory, the way the platform's PlaySoundA does with
// SND_MEMORY: one sound at a time, any request ends the one playing.
class WavePlayer {
public:
    virtual ~WavePlayer() = default;
    // sound is a complete RIFF WAVE file; flags are the SND_* values. Without
    // SND_ASYNC the call returns when the sound has ended. An empty sound or
    // SND_PURGE only stops. False when nothing could be played.
    virtual bool playSound(const QByteArray& sound, int flags) = 0;
};

} // namespace sw
