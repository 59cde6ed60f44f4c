#pragma once

#include <cstdint>

namespace sw {

class Platform;

// The pseudo-random generator of the drill.
class Random {
public:
    virtual ~Random() = default;
    // Reseeds the generator from the system clock.
    virtual void Randomize() = 0;
    // The next number r, 0 <= r < 1.
    virtual double Rnd() = 0;
    // The next n numbers at once, as n calls of Rnd() would give them.
    virtual void Fill(double* out, int n)
    {
        for (int k = 0; k < n; ++k)
            out[k] = Rnd();
    }
};

// The program's generator, xoshiro256**. Reseeding mixes the clock into the
// current state instead of restarting from it, so reseeds within one clock
// tick (as the repeated shuffles do) still give new numbers. With a fixed
// clock and seed the sequence is the same on every run, which tests rely on.
class ClockRandom final : public Random {
public:
    explicit ClockRandom(const Platform& platform, std::uint64_t seed = 0x5eed5eedULL);
    void Randomize() override;
    double Rnd() override;
    void Fill(double* out, int n) override;

private:
    std::uint64_t next();

    const Platform& platform_;
    std::uint64_t s_[4];
};

} // namespace sw
