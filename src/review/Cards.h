#pragma once
#include "review/Fsrs.h"
#include "review/LocalDay.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sw {

// A card: one chart entry in one script, asked one way.
struct CardKey {
    int entry = 0;   // 1..272
    int script = 0;
    int mode = 0;
    auto operator<=>(const CardKey&) const = default;
    std::uint32_t packed() const
    {
        return (static_cast<std::uint32_t>(mode) << 20) | (static_cast<std::uint32_t>(script) << 12) | static_cast<std::uint32_t>(entry);
    }
};

// One answer as the record keeps it.
struct ReviewAnswer {
    std::int64_t atMs = 0;  // UTC, ms since 1970
    CardKey card;
    bool right = false;
    std::int64_t ms = 0;    // answer time; 0 when unknown
};

// The learner's usual time for a card is the median of its last right
// answers; a right answer in under half of it is Easy.
constexpr int kUsualTimeAnswers = 5;
constexpr int kUsualTimeLeast = 3;

struct CardState {
    CardKey key;
    MemoryState memory;
    int reviews = 0;   // 0: not reviewed yet
    int lapses = 0;
    int lastDay = 0;   // learner's day of the last review
    int interval = 0;  // days from lastDay to the due day
    std::array<std::int32_t, kUsualTimeAnswers> rightMs{};  // a ring, newest at (rightCount-1) % size
    int rightCount = 0;

    int dueDay() const { return lastDay + interval; }
    // Median of the kept right answers' times, or -1 with fewer than kUsualTimeLeast.
    double usualMs() const;
    bool operator==(const CardState&) const = default;
};

// How the first answer of a day rates: wrong Again, right Good, right in
// under half the usual time Easy.
Rating RateAnswer(const CardState& card, bool right, std::int64_t ms);

struct DueCard {
    CardKey key;
    double retrievability = 0;
    int dueDay = 0;
};

// Every card's state, moved on by the answers in the order the record keeps
// them. Only the first answer to a card on a learner's day is a review; the
// later ones only add to its usual time.
class CardBook {
public:
    CardBook(const Fsrs& fsrs, const UtcOffsets& offsets) : fsrs_(&fsrs), offsets_(&offsets) {}

    // One more answer; true when it was the card's review of the day.
    bool apply(const ReviewAnswer& answer);
    // The states from the answers alone (all that was before is dropped).
    void rebuild(const std::vector<ReviewAnswer>& history);

    int today(std::int64_t nowMs) const { return ReviewDay(nowMs, *offsets_); }
    const CardState* find(CardKey key) const;
    // A state as kept elsewhere, in place of what was there; one that no
    // answers could have left (a damaged record's) as a card never reviewed.
    void put(const CardState& card);
    // Whether the answers could have left this state: counts that stay
    // well within an int as they grow, days and memory in their ranges.
    bool plausible(const CardState& card) const;
    const std::unordered_map<std::uint32_t, CardState>& cards() const { return cards_; }

    // A card's probability of recall on a learner's day.
    double retrievability(const CardState& card, int day) const
    {
        return fsrs_->retrievability(card.memory.stability, day - card.lastDay);
    }
    // The cards due now (overdue ones included), lowest retrievability first,
    // chart order among equals.
    std::vector<DueCard> due(std::int64_t nowMs) const;
    // Cards due on each of the next `days` days; [0] is today with the overdue.
    std::vector<int> forecast(std::int64_t nowMs, int days) const;

    // The states as text, one card a line, read back exactly.
    std::string serialise() const;
    bool read(const std::string& text);

    bool operator==(const CardBook& other) const { return cards_ == other.cards_; }

private:
    void step(CardState& card, const ReviewAnswer& answer, int day, bool* reviewed) const;

    const Fsrs* fsrs_;
    const UtcOffsets* offsets_;
    std::unordered_map<std::uint32_t, CardState> cards_;
};

} // namespace sw
