// The question list, the shuffle's pick rule, the rating table and the
// result text as plain functions.
#include "drill/Drill.h"
#include "drill/QuestionDrawing.h"
#include "drill/Random.h"
#include "drill/ResultRating.h"
#include "drill/Shuffle.h"
#include "Doubles.h"

#include <QHash>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace sw;

namespace {

// A fixed sequence; reseeds are counted, not taken from a clock.
class SeededRandom final : public Random {
public:
    // The default seed is a constant, so a caller that names none gets the same draws in every run
    // and a failing row can be repeated.
    explicit SeededRandom(std::uint64_t seed = 12345) : engine_(seed) {}
    // The engine is left alone, so its sequence runs on across reseeds. A reseed to a fixed state
    // here would make every shuffle in a loop of trials come out alike.
    void Randomize() override { ++reseeds; }
    double Rnd() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
    int reseeds = 0;

private:
    std::mt19937_64 engine_;
};

// Entries 1, 4, 7, ...: distinct, ascending and mostly not valid positions. With m = 3 the values
// 4 and 7 lie outside the positions 0 to 2, so code that mixed up a position and an entry would be
// noticed.
QList<int> pool(int m)
{
    QList<int> p;
    for (int i = 0; i < m; ++i)
        p << 3 * i + 1;
    return p;
}

// Named outright so that the decimal comma in the expected texts does not depend on the locale of
// the machine.
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

// Qt Test runs each private slot as a test and calls it once for every row of the slot with the
// same name plus _data. The two are tied by name alone, so both must be renamed together.
class DrillLogicTest : public QObject {
    Q_OBJECT

private slots:
    void questionList_data()
    {
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("repeatFree");  // the pool allows an order without repeats
        QTest::newRow("one entry, 10") << 1 << 10 << false;
        QTest::newRow("one entry, 1000") << 1 << 1000 << false;
        // Two entries avoid repeats only by strict alternation. With five of each, 2 of the 252
        // possible orders do so, which makes finding one within the pass limit plausible; the
        // fixed seed makes the outcome the same in each run.
        QTest::newRow("two entries, 10") << 2 << 10 << true;
        // False means that a repeat-free list is not demanded. Alternating through 100 questions
        // is possible, but far too rare among the orders to count on before the limit.
        QTest::newRow("two entries, 100") << 2 << 100 << false;
        QTest::newRow("two entries, 11") << 2 << 11 << true;
        QTest::newRow("three entries, 10") << 3 << 10 << true;
        // Here n / m is 0, so an entry occurs once or not at all, and the check that every entry
        // occurs is skipped.
        QTest::newRow("fewer questions than entries") << 5 << 3 << true;
        QTest::newRow("46 entries, 46") << 46 << 46 << true;
        QTest::newRow("46 entries, 100") << 46 << 100 << true;
        QTest::newRow("7 entries, 1000") << 7 << 1000 << false;
        QTest::newRow("204 entries, 1000") << 204 << 1000 << true;
    }
    void questionList()
    {
        QFETCH(int, m);
        QFETCH(int, n);
        QFETCH(bool, repeatFree);
        SeededRandom rnd;
        QList<int> sel = pool(m);
        int hintShown = 0;
        // The callback only counts. It must run exactly once per build, whether one pass is enough
        // or the limit is reached.
        const QuestionListBuild b = BuildQuestionList(sel, n, rnd, [&] { ++hintShown; });

        QCOMPARE(b.list.size(), n);
        QCOMPARE(hintShown, 1);
        // One reseed per shuffle: the pool's and every pass.
        QCOMPARE(rnd.reseeds, 1 + b.passes);
        // The build may leave the pool in another order but must not lose, add or change an entry.
        // pool(m) is ascending, so sorting a copy is enough to compare them.
        QList<int> sortedSel = sel;
        std::sort(sortedSel.begin(), sortedSel.end());
        QCOMPARE(sortedSel, pool(m));

        QHash<int, int> counts;
        for (int k : b.list) {
            QVERIFY(pool(m).contains(k));
            ++counts[k];
        }
        // Counts the entries that were asked once more than the rest. For 46 entries and 100
        // questions, n / m is 2 and n % m is 8: eight entries come three times and 38 twice, 24 +
        // 76 = 100.
        int extra = 0;
        for (int k : counts.keys()) {
            QVERIFY(counts[k] == n / m || counts[k] == n / m + 1);
            extra += counts[k] - n / m;
        }
        if (n >= m)
            QCOMPARE(counts.size(), m);
        QCOMPARE(extra, n % m);

        if (repeatFree) {
            QVERIFY(!HasRepeat(b.list));
            // Strictly below the limit, so the passes ended because the list had no repeat left
            // and not because they ran out.
            QVERIFY(b.passes < kMaxRepeatPasses);
        }
        // A pool of one cannot lose its repeats: the passes stop at once.
        // Two entries can, so they run as long as the limit allows.
        if (m == 1)
            QCOMPARE(b.passes, 1);
        else if (!repeatFree && HasRepeat(b.list))
            QCOMPARE(b.passes, kMaxRepeatPasses);
    }

    void pickRoundsHalvesToEven_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("j");
        // The row names give the product r * i and the expected position. Eighths and sixteenths
        // are exact in binary, so these products are true ties: 0.125 * 4 is exactly 0.5 and goes
        // to the even 0.
        QTest::newRow("0.5 -> 0") << 0.125 << 4 << 0;
        QTest::newRow("1.5 -> 2") << 0.375 << 4 << 2;
        QTest::newRow("2.5 -> 2") << 0.625 << 4 << 2;
        QTest::newRow("3.5 -> 4") << 0.875 << 4 << 4;
        QTest::newRow("7.5 -> 8") << 0.9375 << 8 << 8;
        QTest::newRow("just below 1 -> i") << 0.99 << 4 << 4;
        QTest::newRow("i = 0") << 0.7 << 0 << 0;
        // 0.9995 is not exact in binary, but its error times 1000 stays under half the spacing of
        // doubles near 999.5, so the product is exactly 999.5 and still a tie.
        QTest::newRow("999.5 -> 1000") << 0.9995 << 1000 << 1000;
        // The upper end of the range: even the largest double below 1 gives i and not i + 1, which
        // would lie past the end of a list.
        QTest::newRow("largest r, i = 1000") << std::nextafter(1.0, 0.0) << 1000 << 1000;
        QTest::newRow("r = 0") << 0.0 << 999 << 0;
    }
    void pickRoundsHalvesToEven()
    {
        QFETCH(double, r);
        QFETCH(int, i);
        QFETCH(int, j);
        QCOMPARE(PickPosition(r, i), j);
    }

    // The fast pick must agree with nearbyint on every value it meets,
    // ties included: both ways of rounding are checked over many draws.
    void pickAgreesWithNearbyint()
    {
        SeededRandom rnd(99);
        for (int t = 0; t < 200000; ++t) {
            // Runs through 0 to 1000. At t = 1016, i is 15 and k is 127 % 15 = 7, so r is 7.5 / 15
            // = 0.5 and the product is the tie 7.5. The test i > 0 guards the remainder and the
            // division.
            const int i = t % 1001;
            // Every eighth draw is a tie (k + 0.5) / i.
            const double r = (t % 8 == 0 && i > 0) ? ((t / 8 % i) + 0.5) / i : rnd.Rnd();
            // nearbyint follows the current rounding mode, by default to nearest with ties to
            // even. The product is formed in double before rounding, as a tie depends on its last
            // bit.
            const int expected = static_cast<int>(std::nearbyint(r * i));
            if (PickPosition(r, i) != expected)
                QFAIL(qPrintable(QStringLiteral("r=%1 i=%2").arg(r, 0, 'g', 17).arg(i)));
        }
    }

    // The program's generator: in [0, 1), the same sequence for the same
    // seed and clock, new numbers after every reseed even within one clock
    // tick, and Fill giving what Rnd would.
    void clockRandom()
    {
        test::FakePlatform platform;
        // a and b must go through the same calls in the same order, since each comparison below
        // relies on their states being equal.
        ClockRandom a(platform, 42), b(platform, 42), c(platform, 43);
        std::vector<double> first;
        for (int k = 0; k < 1000; ++k) {
            const double r = a.Rnd();
            QVERIFY(r >= 0.0 && r < 1.0);
            QCOMPARE(b.Rnd(), r);
            first.push_back(r);
        }
        QVERIFY(c.Rnd() != first[0]);

        // Reseeds on an unchanged clock still move on.
        a.Randomize();
        const double afterOne = a.Rnd();
        b.Randomize();
        QCOMPARE(b.Rnd(), afterOne);
        a.Randomize();
        QVERIFY(a.Rnd() != afterOne);

        // The clock enters the state: another time, another sequence.
        ClockRandom d(platform, 42), e(platform, 42);
        // d has to reseed before the clock moves and e after it. Both have the same seed and no
        // draws yet, so the clock is the only difference between them.
        d.Randomize();
        platform.advance(1);
        e.Randomize();
        QVERIFY(d.Rnd() != e.Rnd());

        ClockRandom f(platform, 7), g(platform, 7);
        double block[300];
        f.Fill(block, 300);
        for (double r : block)
            QCOMPARE(g.Rnd(), r);

        // Roughly uniform: each tenth of [0, 1) gets its share.
        int tenths[10] = {};
        // The index stays within 0 to 9 only because Rnd never reaches 1; a draw of 1.0 would
        // write past the array.
        for (int k = 0; k < 100000; ++k)
            ++tenths[int(f.Rnd() * 10)];
        // With 100000 draws a tenth expects 10000 with a standard deviation of about 95, so the
        // margin of 500 is more than five deviations.
        for (int n : tenths)
            QVERIFY2(qAbs(n - 10000) < 500, qPrintable(QString::number(n)));
    }

    void hasRepeat_data()
    {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("empty") << QList<int>{} << false;
        QTest::newRow("one item") << QList<int>{1} << false;
        QTest::newRow("pair at the start") << QList<int>{1, 1, 2} << true;
        QTest::newRow("pair at the end") << QList<int>{1, 2, 2} << true;
        // Only neighbours count as a repeat; the same entry may come back after another one.
        QTest::newRow("same items apart") << QList<int>{1, 2, 1} << false;
        QTest::newRow("two items, different") << QList<int>{1, 2} << false;
    }
    void hasRepeat()
    {
        QFETCH(QList<int>, list);
        // QTEST fetches the expected value from the named column itself, so that column needs no
        // QFETCH.
        QTEST(HasRepeat(list), "repeat");
    }

    // xoshiro256** seeded through splitmix64, as its reference gives it: the
    // first numbers for seed 42, and after a reseed at a fixed clock.
    void clockRandomKnownAnswers()
    {
        test::FakePlatform platform;
        // Set before the reseed, which is where the clock enters the state. The numbers expected
        // after it hold for this time only.
        platform.clock = QDateTime::fromMSecsSinceEpoch(1767603600000, Qt::UTC);
        // The factor is 2^53. Multiplying by a power of two changes just the exponent, so nothing
        // is rounded and the draws can be compared as whole numbers.
        auto bits = [](double r) { return qint64(r * 9007199254740992.0); };  // the 53 bits drawn
        ClockRandom a(platform, 42);
        for (qint64 expected : {0x2af0165c185d8LL, 0xc209b30cda227LL, 0x15c2ea66473c93LL, 0x1d9715a8e0766cLL})
            QCOMPARE(bits(a.Rnd()), expected);
        ClockRandom b(platform, 42);
        // The numbers below belong to exactly this course: two draws, then one reseed.
        b.Rnd();
        b.Rnd();
        b.Randomize();
        QCOMPARE(bits(b.Rnd()), 0x15e4567714a51LL);
        QCOMPARE(bits(b.Rnd()), 0xd040b218d09a6LL);
    }

    // The end values 0 and i are picked about half as often as each of the
    // others, by the pick itself and as seen in the shuffled lists.
    void endValuesHalfAsOften()
    {
        SeededRandom rnd(7);
        constexpr int trials = 200000;
        int picks[5] = {};
        for (int t = 0; t < trials; ++t)
            ++picks[PickPosition(rnd.Rnd(), 4)];
        // For i = 4 the product r * 4 rounds to 0 only up to 0.5, an eighth of the range, and
        // likewise to 4 only from 3.5. The values between each take a full unit, a quarter.
        for (int j : {0, 4})
            QVERIFY2(qAbs(picks[j] / double(trials) - 0.125) < 0.005, qPrintable(QString::number(picks[j])));
        for (int j : {1, 2, 3})
            QVERIFY2(qAbs(picks[j] / double(trials) - 0.25) < 0.005, qPrintable(QString::number(picks[j])));

        // Three items: the last one stays put only when the first pick is
        // i itself (1/4); a uniform shuffle would leave it there 1/3 of the time.
        int where[3] = {};
        for (int t = 0; t < trials; ++t) {
            QList<int> l{0, 1, 2};
            ShuffleList(l, rnd);
            ++where[l.indexOf(2)];
        }
        // The item leaves the last place with chance 3/4. The next step, with i = 1, picks 0 or 1
        // equally often, so it ends in each of the first two places with 3/8 = 0.375.
        const double expected[3] = {0.375, 0.375, 0.25};
        for (int p = 0; p < 3; ++p)
            QVERIFY2(qAbs(where[p] / double(trials) - expected[p]) < 0.005, qPrintable(QString::number(where[p])));
        // One reseed per ShuffleList; the picks above used Rnd alone and added none.
        QCOMPARE(rnd.reseeds, trials);
    }

    void rating_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("rounded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sound");
        const QString perfect = "Perfekt!  Besser geht's nicht!", wow = "Wow!  Das ist sehr gut!",
                      hey = "Hey!  Das war gut!", ok = "Ok. Könnte besser sein ...", busy = "Fleißig weiter lernen ...",
                      go = "Nur nicht aufgeben!", start = "Aller Anfang ist schwer ...";
        QTest::newRow("100") << 10 << 0 << "100,0" << 100 << perfect << "Air";
        // 199 of 200 is 99.5, a tie that goes to the even 100, so a drill with one error still
        // gets the top rating.
        QTest::newRow("99.5 rated 100") << 200 << 1 << "99,5" << 100 << perfect << "Air";
        QTest::newRow("99") << 100 << 1 << "99,0" << 99 << wow << "Whisper";
        QTest::newRow("90") << 10 << 1 << "90,0" << 90 << wow << "Whisper";
        QTest::newRow("89.5 rated 90") << 200 << 21 << "89,5" << 90 << wow << "Whisper";
        QTest::newRow("89") << 100 << 11 << "89,0" << 89 << hey << "TempleBell";
        QTest::newRow("80") << 10 << 2 << "80,0" << 80 << hey << "TempleBell";
        QTest::newRow("79.5 rated 80") << 200 << 41 << "79,5" << 80 << hey << "TempleBell";
        QTest::newRow("79") << 100 << 21 << "79,0" << 79 << ok << "Pollux";
        QTest::newRow("75") << 100 << 25 << "75,0" << 75 << ok << "Pollux";
        // The tie goes down here, to the even 74, and so misses the rating that starts at 75.
        QTest::newRow("74.5 rated 74") << 200 << 51 << "74,5" << 74 << busy << "Notification";
        QTest::newRow("50") << 10 << 5 << "50,0" << 50 << busy << "Notification";
        QTest::newRow("49.5 rated 50") << 200 << 101 << "49,5" << 50 << busy << "Notification";
        QTest::newRow("49") << 100 << 51 << "49,0" << 49 << go << "Vega";
        QTest::newRow("25") << 100 << 75 << "25,0" << 25 << go << "Vega";
        QTest::newRow("24.5 rated 24") << 200 << 151 << "24,5" << 24 << start << "DoinkS";
        QTest::newRow("0") << 10 << 10 << "0,0" << 0 << start << "DoinkS";
        // 49 of 400 is 12.25. The shown text rounds the half up to 12,3, unlike the whole number
        // used for the rating, which sends ties to even.
        QTest::newRow("12.25 shown 12,3") << 400 << 351 << "12,3" << 12 << start << "DoinkS";
        QTest::newRow("2/3 shown 66,7") << 999 << 333 << "66,7" << 67 << busy << "Notification";
    }
    void rating()
    {
        QFETCH(int, questions);
        QFETCH(int, errors);
        QFETCH(QString, percent);
        QFETCH(int, rounded);
        QFETCH(QString, text);
        QFETCH(QString, sound);
        const double P = PercentCorrect(questions, errors);
        QCOMPARE(FormatPercent(P, kGerman), percent);
        QCOMPARE(RoundedPercent(P), rounded);
        // The rating is taken from the rounded whole number, so the rows with a half show which
        // side of a limit they fall on.
        const Rating r = RatingFor(rounded);
        QCOMPARE(r.text, text);
        QCOMPARE(r.sound, sound);
    }

    void formats_data()
    {
        // The functions under test run while the rows are built; the test itself only compares two
        // strings, which lets one body serve spans, averages and percentages.
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("span 0") << FormatSpan(0) << "00:00:00";
        QTest::newRow("span fraction cut") << FormatSpan(999) << "00:00:00";
        QTest::newRow("span 90 s") << FormatSpan(90000) << "00:01:30";
        QTest::newRow("span last second of a day") << FormatSpan(86399999) << "23:59:59";
        // 90061 seconds are one day and 3661 seconds. The day is dropped without a trace and
        // 01:01:01 remains.
        QTest::newRow("span beyond a day") << FormatSpan(90061000) << "01:01:01";
        QTest::newRow("average 25 s / 10") << FormatAverage(25, 10, kGerman) << "2,50";
        QTest::newRow("average half rounds up") << FormatAverage(1, 200, kGerman) << "0,01";
        QTest::newRow("average 1/3") << FormatAverage(1, 3, kGerman) << "0,33";
        QTest::newRow("average 2/3") << FormatAverage(2, 3, kGerman) << "0,67";
        QTest::newRow("average negative: one number") << FormatAverage(-25, 4, kGerman) << "-6,25";
        // The whole part is 0 and cannot carry a sign, yet the minus must appear. The half,
        // -0.005, is rounded away from zero.
        QTest::newRow("average negative below 1") << FormatAverage(-1, 200, kGerman) << "-0,01";
        // No group separator: 1234,50 and not 1.234,50.
        QTest::newRow("average long drill") << FormatAverage(12345, 10, kGerman) << "1234,50";
        QTest::newRow("average, point locale") << FormatAverage(25, 10, QLocale::c()) << "2.50";
        QTest::newRow("percent, point locale") << FormatPercent(90, QLocale::c()) << "90.0";
    }
    void formats()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void resultText()
    {
        // The span is given in milliseconds and the seconds for the average apart from it. 25400
        // is shown as 00:00:25, and the average is 25 / 10 = 2,50, not 2,54.
        const QString text = ResultText("Wow!  Das ist sehr gut!", 1, 90, 25400, 25, 10, kGerman);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines, (QStringList{
                            "    >>>    Wow!  Das ist sehr gut!    <<<    ",
                            " ",
                            "    Sie haben  1 Fehler  und damit  90,0%  richtig.    ",
                            "",
                            "    Ihre benötigte Zeit:  00:00:25  -  Das sind im    ",
                            "    Durchschnitt  2,50 Sekunden  pro Antwort.    ",
                            "",
                            "    Möchten Sie erneut starten?    ",
                            " ",
                        }));
    }

    // "Fällig heute" with fewer due than asked: the due ones and the new
    // ones counted in words, one and none too.
    void fewerDueText_data()
    {
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("fresh");
        QTest::addColumn<QString>("first");
        QTest::newRow("only due") << 7 << 0 << QStringLiteral("  Heute sind nur 7 Wiederholungen fällig.  ");
        // Verb and nouns change with the numbers: "ist" and "Wiederholung" for one due, "Silben"
        // for three new ones.
        QTest::newRow("one due, new ones") << 1 << 3
                                           << QStringLiteral("  Heute ist nur 1 Wiederholung fällig, dazu 3 neue Silben.  ");
        QTest::newRow("none due, one new") << 0 << 1 << QStringLiteral("  Heute ist keine Wiederholung fällig, nur 1 neue Silbe.  ");
    }

    void fewerDueText()
    {
        QFETCH(int, due);
        QFETCH(int, fresh);
        QFETCH(QString, first);
        DueQuestionList list;
        for (int i = 0; i < due + fresh; ++i)
            list.questions.append(1 + i);
        // The two counts must add up to the size of the list, as in a real one, so that the total
        // is the same whichever of them the text uses.
        list.due = due;
        list.fresh = fresh;
        const QStringList lines = FewerDueText(list, 50).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], first);
        QCOMPARE(lines[1], QStringLiteral("  Diese Übung hat darum %1 statt 50 Fragen.  ").arg(due + fresh));
    }

    void nothingDueText()
    {
        QCOMPARE(NothingDueText(QDate(2026, 3, 4)).split(QStringLiteral("\r\n")),
                 (QStringList{"  Heute ist keine Wiederholung fällig.  ", "  Die nächste ist am 04.03.2026 fällig.  ", "  ",
                              "  Möchten Sie stattdessen Ihre Schwächen üben?  "}));
        // Without a next date the second line says that nothing is planned instead of naming a
        // day.
        QCOMPARE(NothingDueText(std::nullopt).split(QStringLiteral("\r\n")).at(1),
                 QStringLiteral("  In den aktiven Zeilen ist keine Wiederholung geplant.  "));
    }
};

// The guiless main creates only a QCoreApplication, which is enough for plain functions and needs
// no display.
QTEST_GUILESS_MAIN(DrillLogicTest)
#include "test_drill_logic.moc"
