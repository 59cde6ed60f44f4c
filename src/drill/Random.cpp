#include "Random.h"

#include "platform/Platform.h"

namespace sw {

ClockRandom::ClockRandom(const Platform& platform, std::uint64_t seed) : platform_(platform), engine_(seed) {}

void ClockRandom::Randomize()
{
    const auto ms = static_cast<std::uint64_t>(platform_.now().toMSecsSinceEpoch());
    std::seed_seq seq{engine_(), ms, ms >> 32};
    engine_.seed(seq);
}

double ClockRandom::Rnd()
{
    // 53 random bits: uniform in [0, 1).
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace sw
