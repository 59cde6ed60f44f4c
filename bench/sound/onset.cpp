// Sound onset: from PlayResSound to the first buffer with the sound's samples
// that the device takes, on SDL's dummy driver (it takes buffers in real
// time like a sound card). Prints medians for the first play of each
// pronunciation and for playing it again.
//   bench_onset [ROUNDS]
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"

#include <SDL.h>

#include <QDir>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace sw;

namespace {

std::atomic<Uint64> firstSample{0};

// Runs on the audio thread: notes when sound first reaches the device.
void tap(const unsigned char* stream, int len)
{
    if (firstSample.load(std::memory_order_relaxed) != 0)
        return;
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    for (int i = 0; i < len / 2; ++i)
        if (s[i] != 0) {
            firstSample.store(SDL_GetPerformanceCounter());
            return;
        }
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    SdlWavePlayer player;
    ResSound sound(EmbeddedResources::instance(), player, [](int ms) { SDL_Delay(Uint32(ms)); });
    // Opens the device, so the first figure is no device start.
    sound.PlayResSound(QStringLiteral("WAV-TEXT"), QStringLiteral("ROMAJI"), SND_ASYNC);
    sound.StopSound();
    SdlWavePlayer::setOutputTap(tap);

    QStringList names = QDir(QStringLiteral(":/res/WAV-TAB1")).entryList(QDir::Files);
    if (names.size() > 40)
        names = names.mid(0, 40);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no pronunciations found\n");
        return 1;
    }
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> pause(20, 60); // lands anywhere in a buffer period
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    QList<double> first, again;
    for (int round = 0; round < rounds + 1; ++round) {
        for (const QString& name : std::as_const(names)) {
            SDL_Delay(Uint32(pause(rng)));
            sound.StopSound();
            SDL_Delay(15);
            firstSample.store(0);
            const Uint64 t0 = SDL_GetPerformanceCounter();
            sound.PlayResSound(QStringLiteral("WAV-TAB1"), name, SND_ASYNC);
            const Uint64 deadline = t0 + Uint64(500 * perMs);
            while (firstSample.load() == 0 && SDL_GetPerformanceCounter() < deadline)
                SDL_Delay(0);
            const Uint64 t1 = firstSample.load();
            if (t1 == 0)
                continue;
            (round == 0 ? first : again).append(double(t1 - t0) / perMs);
        }
    }
    std::printf("sound onset, first play (ms, median of %lld): %.2f\n", (long long)first.size(), median(first));
    std::printf("sound onset, played again (ms, median of %lld): %.2f\n", (long long)again.size(), median(again));
    return 0;
}
