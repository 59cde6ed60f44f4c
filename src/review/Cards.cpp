/*
 * Moves each card's state on as answers arrive: an answer's time gives the learner's day, the day
 * decides whether it counts as a review, and a review is rated against the card's earlier right
 * times before the scheduler sets the next interval. Single answers and a full rebuild take the
 * same path, so answers must come in record order. States given ready-made or as text must first
 * pass one plausibility check; the due list and the forecast only read what is kept.
 */
#include "review/Cards.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sw {

double CardState::usualMs() const
{
    // rightCount goes on counting past the ring's size, so a card with 12 right answers still has
    // five times to look at.
    const int n = std::min(rightCount, kUsualTimeAnswers);
    if (n < kUsualTimeLeast)
        return -1;
    // Sorted in a copy, because the ring's own order tells which time is overwritten next.
    std::array<std::int32_t, kUsualTimeAnswers> v = rightMs;
    for (int i = 1; i < n; ++i)  // five at most: an insertion sort
        for (int j = i; j > 0 && v[j - 1] > v[j]; --j)
            std::swap(v[j - 1], v[j]);
    // In double: two times from a damaged record may sum past an int.
    return n % 2 ? v[n / 2] : (double(v[n / 2 - 1]) + v[n / 2]) / 2.0;
}

Rating RateAnswer(const CardState& card, bool right, std::int64_t ms)
{
    if (!right)
        return Rating::Again;
    if (ms <= 0 || card.rightCount < kUsualTimeLeast)
        return Rating::Good;
    // The median is at most the slowest kept time: most answers stop here.
    // Twice a damaged record's time may pass 64 bits; the difference cannot.
    const std::int64_t slowest =
        *std::max_element(card.rightMs.begin(), card.rightMs.begin() + std::min(card.rightCount, kUsualTimeAnswers));
    // Says 2 * ms >= slowest. With kept times 2000, 3000 and 9000, an answer in 1400 passes on to
    // the median, 3000, and is Easy as it is under 1500.
    if (ms >= slowest - ms)
        return Rating::Good;
    const double usual = card.usualMs();
    return usual > 0 && ms < usual / 2 ? Rating::Easy : Rating::Good;
}

void CardBook::step(CardState& card, const ReviewAnswer& a, int day, bool* reviewed) const
{
    // A day at or before the last review (a later answer that day, or a
    // clock set back) moves nothing.
    const bool review = card.reviews == 0 || day > card.lastDay;
    if (review) {
        // Rated before its own time enters the ring below, so an answer is measured only against
        // earlier ones.
        const Rating r = RateAnswer(card, a.right, a.ms);
        // Needs the old lastDay and reviews, so both change only afterwards. A first review passes
        // null, and the scheduler then ignores the elapsed days.
        const Scheduled s = fsrs_->review(card.reviews ? &card.memory : nullptr, day - card.lastDay, r);
        card.memory = s.memory;
        card.interval = s.interval;
        card.lastDay = day;
        // A wrong first review is no lapse: nothing had been learnt yet.
        card.lapses += card.reviews > 0 && r == Rating::Again;
        ++card.reviews;
    }
    if (a.right && a.ms > 0) {
        // Overwrites the oldest time once the ring is full: with rightCount 7 the slot is 7 % 5 =
        // 2.
        card.rightMs[card.rightCount % kUsualTimeAnswers] = static_cast<std::int32_t>(std::min<std::int64_t>(a.ms, INT32_MAX));
        ++card.rightCount;
    }
    if (reviewed)
        *reviewed = review;
}

bool CardBook::apply(const ReviewAnswer& a)
{
    auto [it, fresh] = cards_.try_emplace(a.card.packed());
    if (fresh)
        it->second.key = a.card;
    bool reviewed = false;
    step(it->second, a, ReviewDay(a.atMs, *offsets_), &reviewed);
    return reviewed;
}

void CardBook::rebuild(const std::vector<ReviewAnswer>& history)
{
    // In record order, as they were answered: the few cards' states stay in
    // the cache while the answers stream past.
    cards_.clear();
    for (const ReviewAnswer& a : history)
        apply(a);
}

bool CardBook::plausible(const CardState& c) const
{
    const auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };  // NaN is not
    // At most one review a day, and more right answers than a life holds.
    if (!within(c.reviews, 0, 2.0 * kReviewDayLimit) || !within(c.lapses, 0, c.reviews) ||
        !within(c.rightCount, 0, 1 << 30))
        return false;
    if (!within(c.lastDay, -kReviewDayLimit, kReviewDayLimit) ||
        !within(c.interval, 0, fsrs_->parameters().maximumInterval))
        return false;
    // A card without reviews still has stability 0, below the minimum, so its memory is not
    // checked.
    if (c.reviews > 0 && (!within(c.memory.stability, Fsrs::kMinStability, Fsrs::kMaxStability) ||
                          !within(c.memory.difficulty, 1, 10)))
        return false;
    return std::all_of(c.rightMs.begin(), c.rightMs.end(), [](std::int32_t ms) { return ms >= 0; });
}

void CardBook::put(const CardState& card)
{
    CardState& kept = cards_[card.key.packed()];
    if (plausible(card)) {
        kept = card;
    } else {
        // The key survives the reset, so the state still matches the map slot it sits in.
        kept = CardState{};
        kept.key = card.key;
    }
}

const CardState* CardBook::find(CardKey key) const
{
    // The pointer outlasts the adding of other cards, but not a rebuild or a successful read,
    // which drop the old states.
    const auto it = cards_.find(key.packed());
    return it == cards_.end() ? nullptr : &it->second;
}

std::vector<DueCard> CardBook::due(std::int64_t nowMs) const
{
    const int day = today(nowMs);
    std::vector<DueCard> out;
    // A card without reviews has day 0 and interval 0 and would look long overdue, hence the test
    // on reviews.
    for (const auto& [k, c] : cards_)
        if (c.reviews > 0 && c.dueDay() <= day)
            out.push_back({c.key, fsrs_->retrievability(c.memory.stability, day - c.lastDay), c.dueDay()});
    // The map has no fixed order; the key as tie-break makes the list the same each time.
    std::sort(out.begin(), out.end(), [](const DueCard& a, const DueCard& b) {
        return a.retrievability != b.retrievability ? a.retrievability < b.retrievability : a.key < b.key;
    });
    return out;
}

std::vector<int> CardBook::forecast(std::int64_t nowMs, int days) const
{
    const int day = today(nowMs);
    std::vector<int> out(std::max(0, days), 0);
    for (const auto& [k, c] : cards_) {
        // On day 100 a card due on day 97 counts in slot 0, one due on day 102 in slot 2.
        const int in = std::max(0, c.dueDay() - day);
        if (c.reviews > 0 && in < days)
            ++out[in];
    }
    return out;
}

namespace {

template <typename T>
void Put(std::string& s, T v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back exactly
    s.append(buf, r.ptr);
    s += ' ';
}

// Skips blanks before the number but none after it, and leaves p where the number ends.
template <typename T>
bool Get(const char*& p, const char* end, T& v)
{
    while (p < end && *p == ' ')
        ++p;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc())
        return false;
    p = r.ptr;
    return true;
}

} // namespace

std::string CardBook::serialise() const
{
    std::vector<const CardState*> sorted;
    for (const auto& [k, c] : cards_)
        sorted.push_back(&c);
    // Sorted so that the same states give the same text whatever the map's order.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
    std::string s;
    for (const CardState* c : sorted) {
        Put(s, c->key.entry), Put(s, c->key.script), Put(s, c->key.mode);
        Put(s, c->reviews), Put(s, c->lapses), Put(s, c->lastDay), Put(s, c->interval);
        Put(s, c->memory.stability), Put(s, c->memory.difficulty), Put(s, c->rightCount);
        // Unfilled slots are written as 0 too, so a line has 15 numbers.
        for (std::int32_t ms : c->rightMs)
            Put(s, ms);
        s.back() = '\n';
    }
    return s;
}

bool CardBook::read(const std::string& text)
{
    // Filled apart from cards_, so a bad line leaves the book as it was. Empty text gives an empty
    // book.
    std::unordered_map<std::uint32_t, CardState> cards;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!eol)
            eol = end;
        CardState c;
        bool ok = Get(p, eol, c.key.entry) && Get(p, eol, c.key.script) && Get(p, eol, c.key.mode) && Get(p, eol, c.reviews)
            && Get(p, eol, c.lapses) && Get(p, eol, c.lastDay) && Get(p, eol, c.interval) && Get(p, eol, c.memory.stability)
            && Get(p, eol, c.memory.difficulty) && Get(p, eol, c.rightCount);
        for (auto& ms : c.rightMs)
            ok = ok && Get(p, eol, ms);
        // Refuses a line with anything left over, even a blank, and a second line for the same
        // card.
        if (!ok || p != eol || !plausible(c) || !cards.emplace(c.key.packed(), c).second)
            return false;
        p = eol + 1;
    }
    cards_ = std::move(cards);
    return true;
}

} // namespace sw
