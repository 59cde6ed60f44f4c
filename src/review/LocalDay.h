#pragma once
#include <QTimeZone>

#include <cstdint>

namespace sw {

// A learner's day turns at 4:00 local time: a session past midnight still
// belongs to the evening it started in.
constexpr int kDayTurnHour = 4;

// The local offset from UTC at a moment; the clock's seam for the reviews.
class UtcOffsets {
public:
    virtual ~UtcOffsets() = default;
    virtual int offsetSeconds(std::int64_t utcSeconds) const = 0;
};

class FixedOffset final : public UtcOffsets {
public:
    explicit FixedOffset(int seconds) : seconds_(seconds) {}
    int offsetSeconds(std::int64_t) const override { return seconds_; }

private:
    int seconds_;
};

// A real zone's offsets (summer time included); it keeps the span between
// two transitions, so a history read in order asks the zone rarely.
class ZoneOffsets final : public UtcOffsets {
public:
    explicit ZoneOffsets(QTimeZone zone = QTimeZone::systemTimeZone()) : zone_(std::move(zone)) {}
    int offsetSeconds(std::int64_t utcSeconds) const override;

private:
    QTimeZone zone_;
    mutable std::int64_t from_ = 1;
    mutable std::int64_t to_ = 0;  // [from_, to_) holds offset_
    mutable int offset_ = 0;
};

// Day numbers stay within this of 1970-01-01 (about 735,000 years): a time
// beyond, which only a damaged or foreign record holds, counts as its end,
// so the days between two answers or up to a due day never overflow.
inline constexpr int kReviewDayLimit = 1 << 28;

// Days since 1970-01-01 of the learner's day a moment falls in.
int ReviewDay(std::int64_t utcMs, const UtcOffsets& offsets);

} // namespace sw
