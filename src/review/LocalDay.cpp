/*
 * Turns a UTC moment into the learner's day number by adding the zone's offset and taking off the
 * turn hour. The zone's answer is kept with the span it holds for, so the const lookup does change
 * its object.
 */
#include "review/LocalDay.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace sw {

namespace {
// Rounds down where plain division rounds towards zero: -1 / 86400 gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

int ZoneOffsets::offsetSeconds(std::int64_t utcSeconds) const
{
    // The span starts out empty, so the first call asks the zone.
    if (utcSeconds >= from_ && utcSeconds < to_)
        return offset_;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc());
    // An invalid zone counts as UTC for all time.
    offset_ = zone_.isValid() ? zone_.offsetFromUtc(at) : 0;
    from_ = std::numeric_limits<std::int64_t>::min();
    to_ = std::numeric_limits<std::int64_t>::max();
    if (zone_.isValid() && zone_.hasTransitions()) {
        // The transition at the moment itself counts to the span it opens.
        const auto prev = zone_.previousTransition(at.addSecs(1));
        const auto next = zone_.nextTransition(at);
        if (prev.atUtc.isValid())
            from_ = prev.atUtc.toSecsSinceEpoch();
        if (next.atUtc.isValid())
            to_ = next.atUtc.toSecsSinceEpoch();
        if (from_ > utcSeconds || to_ <= utcSeconds) {  // a zone that answers oddly: no span
            from_ = utcSeconds;
            to_ = utcSeconds + 1;
        }
    }
    return offset_;
}

int ReviewDay(std::int64_t utcMs, const UtcOffsets& offsets)
{
    const std::int64_t secs = FloorDiv(utcMs, 1000);
    // At 02:30 local time on day 1, 95400 - 14400 = 81000 seconds, still day 0.
    const std::int64_t day = FloorDiv(secs + offsets.offsetSeconds(secs) - kDayTurnHour * 3600, 86400);
    return static_cast<int>(std::clamp<std::int64_t>(day, -kReviewDayLimit, kReviewDayLimit));
}

} // namespace sw
