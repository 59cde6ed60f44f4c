#include "ResSound.h"

#include "WavePlayer.h"
#include "platform/Platform.h"
#include "platform/ResourceStore.h"

#include <climits>
#include <cmath>

namespace sw {

ResSound::ResSound(const ResourceStore& store, WavePlayer& player, SleepMs sleepMs)
    : store_(store), player_(player), sleepMs_(std::move(sleepMs))
{
}

ResSound::ResSound(const ResourceStore& store, WavePlayer& player, Platform& platform)
    : ResSound(store, player, [&platform](int ms) { platform.sleepMs(ms); })
{
}

void ResSound::PlayResSound(const QString& ResType, const QString& ResName, int Flags)
{
    // Looked up anew each time, so a changed resource is what plays.
    const QByteArray wave = store_.load(ResType, ResName);
    // Without bytes there is no image to hand over; the step fails and is
    // skipped, so a sound already playing goes on.
    if (wave.isEmpty())
        return;
    (void)player_.playSound(wave, Flags | SND_MEMORY | SND_NODEFAULT);
}

void ResSound::StopSound()
{
    (void)player_.playSound({}, SND_ASYNC);
    (void)player_.playSound({}, SND_PURGE);
}

int ResSound::waitMs(float Seconds)
{
    const double ms = std::nearbyint(double(Seconds) * 1000.0);
    // A negative or absurd pause would otherwise turn into an endless sleep.
    if (!(ms > 0))
        return 0;
    if (ms >= double(INT_MAX))
        return INT_MAX;
    return int(ms);
}

void ResSound::Wait(float Seconds)
{
    sleepMs_(waitMs(Seconds));
}

} // namespace sw
