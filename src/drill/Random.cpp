/*
 * Produces the drill's random numbers from four 64-bit words of state. The constructor fills them
 * from the seed, next() steps them on, and Rnd and Fill both scale its results to doubles, so they
 * draw on one sequence. Randomize stirs the clock into the first word and drops one number.
 */
#include "Random.h"

#include "platform/Platform.h"

namespace sw {

namespace {

// splitmix64: spreads a seed or a clock value over all 64 bits.
std::uint64_t splitmix(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie in 1 to 63: at 0 the right shift by 64 would be undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// 53 random bits: uniform in [0, 1).
inline double unit(std::uint64_t v) { return static_cast<double>(v >> 11) * (1.0 / 9007199254740992.0); }

} // namespace

ClockRandom::ClockRandom(const Platform& platform, std::uint64_t seed) : platform_(platform)
{
    // splitmix moves seed on by reference, so the four words differ.
    for (auto& w : s_)
        w = splitmix(seed);
}

inline std::uint64_t ClockRandom::next()
{
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

void ClockRandom::Randomize()
{
    std::uint64_t ms = static_cast<std::uint64_t>(platform_.utcMs());
    s_[0] ^= splitmix(ms);
    // The all-zero state would stay zero for good.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0)
        s_[0] = 1;
    (void)next();
}

double ClockRandom::Rnd()
{
    return unit(next());
}

void ClockRandom::Fill(double* out, int n)
{
    for (int k = 0; k < n; ++k)
        out[k] = unit(next());
}

} // namespace sw
