#pragma once
#include "review/Cards.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sw {

constexpr int kNewCardsPerDay = 20;

// The questions of a drill of the due cards.
struct DuePick {
    std::vector<int> entries;  // the due ones first, then the new ones
    int due = 0;               // of them due
    int fresh = 0;             // of them new
    std::optional<int> nextDueDay;  // with none at all: the learner's day the next one is due
};

// Of the cards of `pool` in one script and mode: those due now, lowest
// retrievability first, then those never asked, in chart order, as many as
// today's new cards leave (those of the script and mode first asked today,
// in any row, count against it), at
// most n in all.
DuePick PickDue(const CardBook& book, std::vector<int> pool, int script, int mode, std::int64_t nowMs, int n,
                int newPerDay = kNewCardsPerDay);

} // namespace sw
