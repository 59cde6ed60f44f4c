// What is due in a record of 1,000,000 answers to 1,000 cards: from the
// cards' kept states (what a start does), and the rebuild of those states
// from the answers alone (a migration, or a repair). Prints the medians.
#include "MedianMs.h"
#include "review/Cards.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace sw;

namespace {

constexpr int kAnswers = 1000000;

std::vector<ReviewAnswer> History()
{
    // 1000 cards (250 entries, 2 scripts, 2 ways), about 700 answers an evening
    // over four years, a fifth of them wrong.
    std::mt19937 rng(1);
    std::vector<ReviewAnswer> h;
    h.reserve(kAnswers);
    std::int64_t at = QDateTime(QDate(2023, 1, 2), QTime(18, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    for (int i = 0; i < kAnswers; ++i) {
        at += i % 700 == 0 ? 21 * 3600 * 1000 : 3000;
        const std::uint32_t x = rng();
        h.push_back({at, {1 + int(x % 250), int(x >> 8) % 2, int(x >> 9) % 2}, (x >> 10) % 5 != 0, 500 + int(x >> 12) % 3000});
    }
    return h;
}

} // namespace

int main()
{
    const Fsrs fsrs;
    const ZoneOffsets zone(QTimeZone("Europe/Berlin"));
    const FixedOffset fixed(3600);
    const std::vector<ReviewAnswer> history = History();
    const std::int64_t now = history.back().atMs + 24LL * 3600 * 1000;

    CardBook book(fsrs, zone);
    const double rebuild = bench::MedianMs([&] { book.rebuild(history); });
    CardBook fixedBook(fsrs, fixed);
    std::printf("rebuild, fixed offset: %.1f ms\n", bench::MedianMs([&] { fixedBook.rebuild(history); }));
    const std::string kept = book.serialise();
    size_t due = 0;
    const double fromStates = bench::MedianMs([&] {
        CardBook b(fsrs, zone);
        b.read(kept);
        due = b.due(now).size();
    });
    const double dueOnly = bench::MedianMs([&] { due = book.due(now).size() + book.forecast(now, 14).size() * 0; });
    long reviews = 0;
    for (const auto& [k, c] : book.cards())
        reviews += c.reviews;
    std::printf("cards %zu, answers %d (%ld reviews), due now %zu\n", book.cards().size(), kAnswers, reviews, due);
    std::printf("due from the kept states (read + due list): %.3f ms\n", fromStates);
    std::printf("due list and forecast alone:                %.3f ms\n", dueOnly);
    std::printf("rebuild of the states from the answers:     %.1f ms\n", rebuild);
    return 0;
}
