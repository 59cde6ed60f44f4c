// Cards from answers: the learner's day, the rating of an answer, the
// rebuild from the history against the book kept answer by answer, and a
// learner over 60 days whose book is written out and read back midway.
#include "review/Cards.h"

#include <QDateTime>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

using namespace sw;

namespace {

qint64 Utc(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch(); }
int Day(int y, int mo, int d) { return static_cast<int>(QDate(1970, 1, 1).daysTo(QDate(y, mo, d))); }

constexpr std::int64_t kHour = 3600 * 1000;
constexpr std::int64_t kDay = 24 * kHour;
const CardKey kCard{5, 1, 0};

} // namespace

class TestCards : public QObject {
    Q_OBJECT
private slots:
    void reviewDay_data();
    void reviewDay();
    void rating_data();
    void rating();
    void onlyFirstAnswerOfDay();
    void answersAtTheEndsOfTime();
    void rebuildEqualsIncremental();
    void learnerOverSixtyDays();
    void readRejectsDamage();
    void implausibleStateIsNotKept_data();
    void implausibleStateIsNotKept();
};

// Moments (UTC) near the 4:00 turn, in fixed offsets and a zone with summer time.
void TestCards::reviewDay_data()
{
    QTest::addColumn<QByteArray>("zone");  // "" for a fixed offset
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<int>("day");
    QTest::newRow("+1 03:59 local") << QByteArray() << 3600 << Utc(2026, 3, 2, 2, 59) << Day(2026, 3, 1);
    QTest::newRow("+1 04:00 local") << QByteArray() << 3600 << Utc(2026, 3, 2, 3, 0) << Day(2026, 3, 2);
    QTest::newRow("+1 23:30 local") << QByteArray() << 3600 << Utc(2026, 3, 2, 22, 30) << Day(2026, 3, 2);
    QTest::newRow("-5 01:00 local, UTC next day") << QByteArray() << -5 * 3600 << Utc(2026, 3, 3, 6, 0) << Day(2026, 3, 2);
    QTest::newRow("-5 04:00 local") << QByteArray() << -5 * 3600 << Utc(2026, 3, 3, 9, 0) << Day(2026, 3, 3);
    QTest::newRow("before 1970") << QByteArray() << 0 << Utc(1969, 12, 31, 3, 0) << -2;
    QTest::newRow("Berlin winter 03:59") << QByteArray("Europe/Berlin") << 0 << Utc(2026, 3, 2, 2, 59) << Day(2026, 3, 1);
    QTest::newRow("Berlin winter 04:00") << QByteArray("Europe/Berlin") << 0 << Utc(2026, 3, 2, 3, 0) << Day(2026, 3, 2);
    QTest::newRow("Berlin summer 03:59") << QByteArray("Europe/Berlin") << 0 << Utc(2026, 3, 29, 1, 59) << Day(2026, 3, 28);
    QTest::newRow("Berlin summer 04:00") << QByteArray("Europe/Berlin") << 0 << Utc(2026, 3, 29, 2, 0) << Day(2026, 3, 29);
    QTest::newRow("Berlin autumn 04:00") << QByteArray("Europe/Berlin") << 0 << Utc(2026, 10, 25, 3, 0) << Day(2026, 10, 25);
    // Found by the record fuzzer: a record's times at the ends of 64 bits.
    QTest::newRow("last moment of 64 bits") << QByteArray() << 0 << std::numeric_limits<qint64>::max() << kReviewDayLimit;
    QTest::newRow("first moment of 64 bits") << QByteArray() << 0 << std::numeric_limits<qint64>::min() << -kReviewDayLimit;
}

void TestCards::reviewDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, offset);
    QFETCH(qint64, at);
    QFETCH(int, day);
    if (zone.isEmpty()) {
        QCOMPARE(ReviewDay(at, FixedOffset(offset)), day);
        return;
    }
    const QTimeZone tz(zone);
    if (!tz.isValid())
        QSKIP("no time zone data");
    // Asked first far away, so a kept span from another season must not answer.
    const ZoneOffsets zoned(tz);
    ReviewDay(Utc(2026, 7, 1, 12, 0), zoned);
    QCOMPARE(ReviewDay(at, zoned), day);
    ReviewDay(Utc(2025, 12, 1, 12, 0), zoned);
    QCOMPARE(ReviewDay(at, zoned), day);
}

// The right answers' times (ms) on the card before, then the answer.
void TestCards::rating_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<bool>("right");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("rating");
    QTest::newRow("wrong") << QList<int>{1000, 1000, 1000} << false << qint64(100) << int(Rating::Again);
    QTest::newRow("no usual time yet") << QList<int>{} << true << qint64(100) << int(Rating::Good);
    QTest::newRow("two answers are too few") << QList<int>{1000, 1000} << true << qint64(100) << int(Rating::Good);
    QTest::newRow("under half the median") << QList<int>{1000, 1200, 1100} << true << qint64(549) << int(Rating::Easy);
    QTest::newRow("half the median") << QList<int>{1000, 1200, 1100} << true << qint64(550) << int(Rating::Good);
    QTest::newRow("median, not mean") << QList<int>{1000, 1000, 9000} << true << qint64(600) << int(Rating::Good);
    QTest::newRow("even count: middle two") << QList<int>{1000, 2000, 3000, 4000} << true << qint64(1249) << int(Rating::Easy);
    QTest::newRow("only the last five") << QList<int>{5000, 5000, 5000, 5000, 5000, 1000, 1000, 1000, 1000, 1000} << true << qint64(600) << int(Rating::Good);
    QTest::newRow("unknown time") << QList<int>{1000, 1000, 1000} << true << qint64(0) << int(Rating::Good);
    // A damaged record's time, twice of which is past 64 bits.
    QTest::newRow("time near the 64-bit limit") << QList<int>{1000, 1000, 1000} << true << qint64(8458997499128143716)
                                                 << int(Rating::Good);
    QTest::newRow("middle two at the int limit") << QList<int>{INT_MAX, INT_MAX, INT_MAX, INT_MAX} << true << qint64(1)
                                                 << int(Rating::Easy);
}

void TestCards::rating()
{
    QFETCH(QList<int>, before);
    QFETCH(bool, right);
    QFETCH(qint64, ms);
    QFETCH(int, rating);
    const Fsrs fsrs;
    const FixedOffset tz(0);
    CardBook book(fsrs, tz);
    std::int64_t at = Utc(2026, 3, 2, 12, 0);
    for (int t : before)
        book.apply({at += 60000, kCard, true, t});
    const CardState none;
    QCOMPARE(int(RateAnswer(before.isEmpty() ? none : *book.find(kCard), right, ms)), rating);
}

// Wrong at 20:00, right at 21:00 and at 02:00 past midnight: one day, one
// review (Again). The next morning's answer is the second review.
void TestCards::onlyFirstAnswerOfDay()
{
    const Fsrs fsrs;
    const FixedOffset tz(3600);
    CardBook book(fsrs, tz);
    QVERIFY(book.apply({Utc(2026, 3, 2, 19, 0), kCard, false, 1500}));
    QVERIFY(!book.apply({Utc(2026, 3, 2, 20, 0), kCard, true, 1500}));
    QVERIFY(!book.apply({Utc(2026, 3, 3, 1, 0), kCard, true, 1500}));
    const Scheduled again = fsrs.review(nullptr, 0, Rating::Again);
    CardState want;
    want.key = kCard;
    want.memory = again.memory;
    want.reviews = 1;
    want.lastDay = Day(2026, 3, 2);
    want.interval = again.interval;
    want.rightMs = {1500, 1500, 0, 0, 0};
    want.rightCount = 2;
    QCOMPARE(*book.find(kCard) == want, true);
    QCOMPARE(book.due(Utc(2026, 3, 3, 2, 59)).size(), size_t(0));
    QCOMPARE(book.due(Utc(2026, 3, 3, 3, 0)).size(), size_t(1));

    QVERIFY(book.apply({Utc(2026, 3, 3, 5, 0), kCard, true, 1500}));
    const Scheduled good = fsrs.review(&again.memory, 1, Rating::Good);
    QCOMPARE(book.find(kCard)->memory.stability, good.memory.stability);
    QCOMPARE(book.find(kCard)->interval, good.interval);
    QCOMPARE(book.find(kCard)->lapses, 0);
    // A clock set back to the day before moves nothing.
    QVERIFY(!book.apply({Utc(2026, 3, 2, 19, 30), kCard, false, 1500}));
    QCOMPARE(book.find(kCard)->interval, good.interval);
}

// Found by the record fuzzer: the days between answers at the first and the
// last moment of 64 bits overflowed.
void TestCards::answersAtTheEndsOfTime()
{
    const Fsrs fsrs;
    const FixedOffset tz(0);
    CardBook book(fsrs, tz);
    QVERIFY(book.apply({std::numeric_limits<qint64>::min(), kCard, true, 1500}));
    QVERIFY(book.apply({std::numeric_limits<qint64>::max(), kCard, true, 1500}));
    const CardState& card = *book.find(kCard);
    QCOMPARE(card.reviews, 2);
    QCOMPARE(card.lastDay, kReviewDayLimit);
    QVERIFY(card.dueDay() > card.lastDay);
}

// A random record with answers near the day's turn and a clock set back:
// built from all answers at once, and kept answer by answer from a book
// written out and read back halfway, the states are the same.
void TestCards::rebuildEqualsIncremental()
{
    const Fsrs fsrs;
    const FixedOffset tz(3600);
    std::mt19937 rng(25);
    std::vector<ReviewAnswer> history;
    std::int64_t at = Utc(2026, 1, 5, 17, 0);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t x = rng();
        at += (x % 100 == 0) ? -5 * kHour : (x % 7 == 0 ? kDay / 2 + (x % 5) * kHour : (x % 90) * 1000);
        const CardKey key{1 + int(rng() % 12), int(rng() % 2), int(rng() % 2)};
        history.push_back({at, key, rng() % 4 != 0, 400 + int(rng() % 3000)});
    }
    CardBook all(fsrs, tz);
    all.rebuild(history);
    QVERIFY(all.cards().size() == 48);

    CardBook first(fsrs, tz);
    first.rebuild({history.begin(), history.begin() + 10000});
    CardBook kept(fsrs, tz);
    QVERIFY(kept.read(first.serialise()));
    QVERIFY(kept == first);
    int reviews = 0;
    for (size_t i = 10000; i < history.size(); ++i)
        reviews += kept.apply(history[i]);
    QVERIFY(reviews > 1000 && reviews < 10000);
    QCOMPARE(kept.serialise(), all.serialise());
    QVERIFY(kept == all);
}

// 40 kana learnt ten a day, then practised every evening (sometimes past
// midnight, three days not at all) by a learner who recalls each due card
// with the model's probability. Each evening exactly the cards yesterday's
// forecast named are due, the skipped days' cards wait, the load falls, and
// a book read back at day 30 goes on as the one kept all along would.
void TestCards::learnerOverSixtyDays()
{
    const Fsrs fsrs;
    const FixedOffset tz(3600);
    auto book = std::make_unique<CardBook>(fsrs, tz);
    std::mt19937 rng(60);
    std::vector<ReviewAnswer> history;
    std::vector<int> forecast;
    int forecastDay = 0;
    int early = 0, late = 0, lapses = 0;
    const std::int64_t start = Utc(2026, 3, 2, 18, 0);  // 19:00 local
    for (int d = 0; d < 60; ++d) {
        if (d >= 20 && d <= 22)
            continue;
        const std::int64_t now = start + d * kDay + (d % 7 == 6 ? 6 * kHour + 30 * 60000 : 0);  // 01:30 past midnight
        QCOMPARE(book->today(now), book->today(start) + d);
        const std::vector<DueCard> due = book->due(now);
        if (!forecast.empty()) {
            int expected = 0;
            for (int k = 0; k <= book->today(now) - forecastDay && k < int(forecast.size()); ++k)
                expected += forecast[k];
            QCOMPARE(int(due.size()), expected);
        }
        QCOMPARE(book->forecast(now, 1).front(), int(due.size()));
        for (size_t i = 1; i < due.size(); ++i)
            QVERIFY(due[i - 1].retrievability <= due[i].retrievability);
        if (d >= 5 && d < 25)
            early += int(due.size());
        if (d >= 40)
            late += int(due.size());
        std::int64_t t = now;
        auto answer = [&](CardKey key, bool right) {
            history.push_back({t += 4000, key, right, 1500 + int(rng() % 1000)});
            return book->apply(history.back());
        };
        for (const DueCard& c : due) {
            const bool right = rng() / 4294967296.0 < c.retrievability;
            lapses += !right;
            QVERIFY(answer(c.key, right));
            if (!right)
                QVERIFY(!answer(c.key, true));  // asked again in the drill: no second review
        }
        if (d < 4)
            for (int e = 1 + 10 * d; e <= 10 + 10 * d; ++e)
                QVERIFY(answer({e, 1, 0}, true));
        forecast = book->forecast(t, 60);
        forecastDay = book->today(t);
        if (d == 30) {  // the program ends and starts again
            auto restarted = std::make_unique<CardBook>(fsrs, tz);
            QVERIFY(restarted->read(book->serialise()));
            QVERIFY(*restarted == *book);
            book = std::move(restarted);
        }
    }
    QCOMPARE(int(book->cards().size()), 40);
    int counted = 0;
    for (const auto& [k, c] : book->cards())
        counted += c.lapses;
    QCOMPARE(counted, lapses);
    qInfo("cards due on days 5-24: %d, on days 40-59: %d, lapses %d", early, late, lapses);
    QVERIFY2(late < early, qPrintable(QStringLiteral("due on days 5-24: %1, on days 40-59: %2").arg(early).arg(late)));
    CardBook rebuilt(fsrs, tz);
    rebuilt.rebuild(history);
    QVERIFY(rebuilt == *book);
}

void TestCards::readRejectsDamage()
{
    const Fsrs fsrs;
    const FixedOffset tz(0);
    CardBook book(fsrs, tz);
    book.apply({Utc(2026, 3, 2, 12, 0), kCard, true, 1000});
    const std::string good = book.serialise();
    for (const std::string& bad : {good.substr(0, good.size() / 2), good + good, good.substr(0, good.size() - 1) + " 7\n", std::string("1 2 3\n")}) {
        CardBook other(fsrs, tz);
        QVERIFY(!other.read(bad));
        QVERIFY(other.cards().empty());
    }
    CardBook back(fsrs, tz);
    QVERIFY(back.read(good));
    QVERIFY(back == book);
}

// A damaged record's card row: kept as a card never reviewed, so the next
// answer reviews it afresh (and touches nothing outside the card), and as
// text it is damage. Each field changed alone from a card a few answers left.
void TestCards::implausibleStateIsNotKept_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("value");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("right answers below zero") << QByteArray("rightCount") << -1.0;
    QTest::newRow("right answers near the int limit") << QByteArray("rightCount") << double(INT_MAX);
    QTest::newRow("reviews near the int limit") << QByteArray("reviews") << double(INT_MAX);
    QTest::newRow("more lapses than reviews") << QByteArray("lapses") << 4.0;
    QTest::newRow("last day at the int limit") << QByteArray("lastDay") << double(INT_MAX);
    QTest::newRow("interval at the int limit") << QByteArray("interval") << double(INT_MAX);
    QTest::newRow("interval below zero") << QByteArray("interval") << -1.0;
    QTest::newRow("stability NaN") << QByteArray("stability") << nan;
    QTest::newRow("stability zero") << QByteArray("stability") << 0.0;
    QTest::newRow("difficulty past 10") << QByteArray("difficulty") << 11.0;
    QTest::newRow("a time below zero") << QByteArray("ms") << -5.0;
}

void TestCards::implausibleStateIsNotKept()
{
    QFETCH(QByteArray, field);
    QFETCH(double, value);
    const Fsrs fsrs;
    const FixedOffset tz(0);
    CardBook book(fsrs, tz);
    for (int d = 0; d < 3; ++d)
        book.apply({Utc(2026, 3, 2 + d, 12, 0), kCard, true, 1000});
    CardState c = *book.find(kCard);
    QVERIFY(book.plausible(c));
    const int n = std::isnan(value) ? 0 : static_cast<int>(value);  // NaN only for the memory
    if (field == "rightCount") c.rightCount = n;
    if (field == "reviews") c.reviews = n;
    if (field == "lapses") c.lapses = n;
    if (field == "lastDay") c.lastDay = n;
    if (field == "interval") c.interval = n;
    if (field == "stability") c.memory.stability = value;
    if (field == "difficulty") c.memory.difficulty = value;
    if (field == "ms") c.rightMs[1] = n;
    QVERIFY(!book.plausible(c));

    CardBook kept(fsrs, tz);
    kept.put(c);
    QCOMPARE(kept.find(kCard)->reviews, 0);
    QVERIFY(kept.apply({Utc(2026, 3, 9, 12, 0), kCard, true, 1000}));
    const CardState& after = *kept.find(kCard);
    QCOMPARE(after.reviews, 1);
    QCOMPARE(after.rightCount, 1);
    QVERIFY(kept.plausible(after));

    // As text, the way a damaged file would hold it.
    const auto text = [](const CardState& k) {
        std::ostringstream line;
        line.precision(17);
        line << k.key.entry << ' ' << k.key.script << ' ' << k.key.mode << ' ' << k.reviews << ' ' << k.lapses << ' '
             << k.lastDay << ' ' << k.interval << ' ' << k.memory.stability << ' ' << k.memory.difficulty << ' '
             << k.rightCount;
        for (std::int32_t ms : k.rightMs)
            line << ' ' << ms;
        return line.str() + '\n';
    };
    CardBook read(fsrs, tz);
    QVERIFY(read.read(text(*book.find(kCard))));
    QVERIFY(!read.read(text(c)));
    QVERIFY(read == book);
}

QTEST_GUILESS_MAIN(TestCards)
#include "test_cards.moc"
