#include "review/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace sw {

namespace {
double G(Rating r) { return static_cast<int>(r); }
double ClampD(double d) { return std::clamp(d, 1.0, 10.0); }
} // namespace

Fsrs::Fsrs(const Parameters& p) : p_(p)
{
    decay_ = -p_.w[20];
    // Chosen so that R(S, S) = 0.9 whatever the decay.
    factor_ = std::pow(0.9, 1.0 / decay_) - 1.0;
    intervalFactor_ = (std::pow(p_.retention, 1.0 / decay_) - 1.0) / factor_;
    easyDifficulty_ = initialDifficulty(Rating::Easy);
    expW8_ = std::exp(p_.w[8]);
}

double Fsrs::retrievability(double stability, double elapsedDays) const
{
    return std::pow(1.0 + factor_ * std::max(0.0, elapsedDays) / stability, decay_);
}

double Fsrs::initialDifficulty(Rating r) const
{
    return p_.w[4] - std::exp(p_.w[5] * (G(r) - 1.0)) + 1.0;
}

MemoryState Fsrs::first(Rating r) const
{
    return {std::clamp(p_.w[static_cast<int>(r) - 1], kMinStability, kMaxStability), ClampD(initialDifficulty(r))};
}

double Fsrs::nextDifficulty(double d, Rating r) const
{
    // Difficulty moves less the nearer it is to 10, then reverts a little
    // towards the first difficulty of an Easy card (unclamped).
    const double delta = -p_.w[6] * (G(r) - 3.0);
    const double damped = d + delta * (10.0 - d) / 9.0;
    return ClampD(p_.w[7] * easyDifficulty_ + (1.0 - p_.w[7]) * damped);
}

int Fsrs::baseInterval(double stability) const
{
    const double days = std::round(stability * intervalFactor_);
    return static_cast<int>(std::clamp(days, 1.0, static_cast<double>(p_.maximumInterval)));
}

Scheduled Fsrs::review(const MemoryState* before, double elapsedDays, Rating r) const
{
    // The chosen grade's interval is kept apart from the worse grades', so
    // those are computed too; the terms the grades share only once (a
    // record's rebuild runs this for every first answer of a day).
    const int chosen = static_cast<int>(r);
    std::array<MemoryState, 4> states;
    std::array<int, 4> days{};
    if (before) {
        const auto& w = p_.w;
        const double s = before->stability;
        const double d = before->difficulty;
        const double R = retrievability(s, elapsedDays);
        const double grow = expW8_ * (11.0 - d) * std::pow(s, -w[9]) * (std::exp(w[10] * (1.0 - R)) - 1.0);
        for (int g = 2; g <= chosen; ++g) {
            const double ns = s * (1.0 + grow * (g == 2 ? w[15] : 1.0) * (g == 4 ? w[16] : 1.0));
            states[g - 1].stability = std::clamp(ns, kMinStability, kMaxStability);
            days[g - 1] = baseInterval(states[g - 1].stability);
        }
        if (chosen == 1)
            days[1] = baseInterval(std::clamp(s * (1.0 + grow * w[15]), kMinStability, kMaxStability));
        // A lapse keeps at most the stability it had, Hard at least that:
        // when their days differ already, Again's own days cannot matter.
        if (chosen == 1 || baseInterval(s) >= days[1]) {
            const double forget = w[11] * std::pow(d, -w[12]) * (std::pow(s + 1.0, w[13]) - 1.0) * std::exp(w[14] * (1.0 - R));
            states[0].stability = std::clamp(std::min(forget, s), kMinStability, kMaxStability);
            days[0] = baseInterval(states[0].stability);
        }
        states[chosen - 1].difficulty = nextDifficulty(d, r);
    } else {
        for (int g = 1; g <= 4; ++g) {
            states[g - 1] = first(static_cast<Rating>(g));
            days[g - 1] = baseInterval(states[g - 1].stability);
        }
    }
    days[0] = std::min(days[0], days[1]);
    days[1] = std::max(days[1], days[0] + 1);
    days[2] = std::max(days[2], days[1] + 1);
    days[3] = std::max(days[3], days[2] + 1);
    return {states[chosen - 1], std::min(days[chosen - 1], p_.maximumInterval)};
}

} // namespace sw
