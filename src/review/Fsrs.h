#pragma once
#include <array>

namespace sw {

// The four grades of a review, numbered as FSRS numbers them.
enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

struct MemoryState {
    double stability = 0;   // days until recall falls to 90 %
    double difficulty = 0;  // 1..10
    bool operator==(const MemoryState&) const = default;
};

// After a review: the new memory state and the days until the next one.
struct Scheduled {
    MemoryState memory;
    int interval = 0;
};

// FSRS-6 with its published default parameters, long-term only: every
// review is a day or more after the last one, so the same-day terms
// (w17..w19) never apply, and intervals are whole days without fuzz.
class Fsrs {
public:
    static constexpr std::array<double, 21> kDefaultWeights{
        0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666, 0.796,
        1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    static constexpr double kMinStability = 0.001;
    static constexpr double kMaxStability = 36500;

    struct Parameters {
        std::array<double, 21> w = kDefaultWeights;
        double retention = 0.90;     // desired probability of recall at the due day
        int maximumInterval = 36500;
    };

    Fsrs() : Fsrs(Parameters{}) {}
    explicit Fsrs(const Parameters& p);

    const Parameters& parameters() const { return p_; }

    // Probability of recall `elapsedDays` after a review that left `stability`.
    double retrievability(double stability, double elapsedDays) const;

    // The state after a card's first review.
    MemoryState first(Rating r) const;

    // Days to the next review for a stability, from the desired retention,
    // before the grades are kept apart.
    int baseInterval(double stability) const;

    // One review as the scheduler records it: `before` null for a new card.
    // A better grade never gets a shorter or equal interval than a worse one
    // (Again < Hard < Good < Easy), as ts-fsrs keeps them apart.
    Scheduled review(const MemoryState* before, double elapsedDays, Rating r) const;

private:
    double initialDifficulty(Rating r) const;
    double nextDifficulty(double d, Rating r) const;

    Parameters p_;
    double decay_;
    double factor_;
    double intervalFactor_;
    double easyDifficulty_;
    double expW8_;
};

} // namespace sw
