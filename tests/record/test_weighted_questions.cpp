/*
 * Checks how an entry's answer record becomes a weight, and how weighted draws turn a pool of
 * entries into a question list. The weight rows pin down exact numbers; the other tests pass a
 * pool, a length, a table of records and a source of random numbers, then inspect the list. Seeded
 * or constant sources repeat the same draws on each run, so the frequency checks do not vary by
 * chance.
 */
#include "record/WeightedQuestions.h"

#include <QTest>

#include <random>

using namespace sw;

namespace {

EntryStats Stats(int entry, int questions, int wrong, qint64 medianMs)
{
    EntryStats s;
    s.entry = entry;
    s.questions = questions;
    s.wrong = wrong;
    s.clicks = questions + wrong;
    s.medianMs = medianMs;
    return s;
}

} // namespace

class WeightedQuestionsTest : public QObject {
    Q_OBJECT

private slots:
    void weights_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<qint64>("medianMs");
        QTest::addColumn<double>("weight");
        // The rows fit 1 + 4 * wrong / questions + slowness, where slowness climbs from 0 at 1500
        // ms to 1 at 5000 ms and stays there. Thus 3250 ms adds 0.5, 5 wrong of 20 adds 1, and 4
        // of 4 at 9000 ms gives 1 + 4 + 1 = 6. With no questions there is no ratio to take, and
        // the weight is 2.
        QTest::newRow("never asked") << 0 << 0 << qint64(0) << 2.0;
        QTest::newRow("mastered and fast") << 20 << 0 << qint64(900) << 1.0;
        QTest::newRow("at the fast mark") << 20 << 0 << qint64(1500) << 1.0;
        QTest::newRow("half way slow") << 20 << 0 << qint64(3250) << 1.5;
        QTest::newRow("very slow") << 20 << 0 << qint64(60000) << 2.0;
        QTest::newRow("quarter wrong") << 20 << 5 << qint64(1000) << 2.0;
        QTest::newRow("always wrong and slow") << 4 << 4 << qint64(9000) << 6.0;
    }
    void weights()
    {
        QFETCH(int, questions);
        QFETCH(int, wrong);
        QFETCH(qint64, medianMs);
        QFETCH(double, weight);
        const EntryStats s = Stats(7, questions, wrong, medianMs);
        QCOMPARE(EntryWeight(&s), weight);
        QCOMPARE(EntryWeight(nullptr), 2.0);
    }

    void drawsExactCountsWithoutRepeats_data()
    {
        QTest::addColumn<QList<int>>("pool");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("repeatsAllowed");
        QTest::newRow("one entry") << QList<int>{5} << 10 << true;
        // Without repeats a pool of two has to alternate strictly, however unequal the weights
        // are.
        QTest::newRow("two entries") << QList<int>{5, 6} << 1000 << false;
        QTest::newRow("a row") << QList<int>{1, 2, 3, 4, 5} << 10 << false;
        QTest::newRow("Tabelle 1 sized pool, N 1000") << [] {
            QList<int> p;
            for (int k = 1; k <= 104; ++k)
                p.append(k);
            return p;
        }() << 1000 << false;
        QTest::newRow("N 0") << QList<int>{1, 2} << 0 << false;
        QTest::newRow("empty pool") << QList<int>{} << 10 << false;
    }
    void drawsExactCountsWithoutRepeats()
    {
        QFETCH(QList<int>, pool);
        QFETCH(int, n);
        QFETCH(bool, repeatsAllowed);
        QHash<int, EntryStats> stats;
        // first() needs a non-empty list. The heavy record makes a repeat of this entry as
        // tempting as possible, since the others have no record.
        if (!pool.isEmpty())
            stats.insert(pool.first(), Stats(pool.first(), 10, 10, 8000));  // the weakest possible
        std::mt19937_64 gen(42);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const QList<int> list = WeightedQuestions(pool, n, stats, [&] { return u(gen); });
        QCOMPARE(list.size(), pool.isEmpty() ? 0 : n);
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY(pool.contains(list[i]));
            if (!repeatsAllowed && i > 0)
                QVERIFY2(list[i] != list[i - 1], qPrintable(QStringLiteral("repeat at %1").arg(i)));
        }
    }

    void weakEntriesComeMoreOftenAndEveryEntryStays()
    {
        // Eight entries: 1 always wrong and slow, 2 half wrong, 3 slow, 4 never asked, 5-8 mastered.
        const QList<int> pool{1, 2, 3, 4, 5, 6, 7, 8};
        QHash<int, EntryStats> stats;
        stats.insert(1, Stats(1, 10, 10, 9000));
        stats.insert(2, Stats(2, 10, 5, 1000));
        stats.insert(3, Stats(3, 10, 0, 5000));
        for (int k = 5; k <= 8; ++k)
            stats.insert(k, Stats(k, 10, 0, 800));
        QHash<int, int> count;
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            std::mt19937_64 gen(seed);
            std::uniform_real_distribution<double> u(0.0, 1.0);
            for (int e : WeightedQuestions(pool, 1000, stats, [&] { return u(gen); }))
                ++count[e];
        }
        // Weights 6, 3, 2, 2, 1, 1, 1, 1 (sum 17); the no-repeat rule flattens a little.
        QVERIFY(count[1] > count[2]);
        QVERIFY(count[2] > count[3]);
        QVERIFY(count[2] > count[4]);
        for (int k = 5; k <= 8; ++k) {
            QVERIFY(count[3] > count[k]);
            QVERIFY(count[4] > count[k]);
            // 20 seeds times 1000 draws make 20000; a weight of 1 in 17 gives about 1176, and the
            // bound is half of that, 588 in whole numbers.
            QVERIFY2(count[k] > 20000 / 17 / 2, "a mastered entry still comes up");
        }
        // A seeded generator gives the same list every time.
        std::mt19937_64 a(9), b(9);
        // Each list has its own generator and distribution, so neither uses up numbers meant for
        // the other.
        std::uniform_real_distribution<double> ua(0.0, 1.0), ub(0.0, 1.0);
        QCOMPARE(WeightedQuestions(pool, 50, stats, [&] { return ua(a); }),
                 WeightedQuestions(pool, 50, stats, [&] { return ub(b); }));
    }

    void generatorEdgesStayInThePool()
    {
        // A generator stuck at its ends picks the first or the last allowed entry.
        const QList<int> pool{3, 4, 5};
        // The entry drawn last is barred from the next draw: 0.0 picks 3, then 4 as the first one
        // left, then 3 again.
        QCOMPARE(WeightedQuestions(pool, 4, {}, [] { return 0.0; }), (QList<int>{3, 4, 3, 4}));
        QCOMPARE(WeightedQuestions(pool, 4, {}, [] { return 0.9999999999; }), (QList<int>{5, 4, 5, 4}));
        // 1.0 lies outside the half-open range of a uniform source, yet it must still pick the
        // last allowed entry.
        QCOMPARE(WeightedQuestions(pool, 3, {}, [] { return 1.0; }), (QList<int>{5, 4, 5}));
    }
};

QTEST_GUILESS_MAIN(WeightedQuestionsTest)
#include "test_weighted_questions.moc"
