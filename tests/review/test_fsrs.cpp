// The scheduler against the table ts-fsrs 6.0.1 wrote (tools/fsrs_oracle.sh):
// every review of every sequence, at three desired retentions and two
// interval caps. ts-fsrs rounds S, D and R to 8 decimals on the way, hence
// the relative tolerance; the days must be exact.
#include "review/Fsrs.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sw;

namespace {

// Relative, not absolute: a wanted stability of 10 may be off by just under 0.001, one of 250 by
// just under 0.025.
constexpr double kTolerance = 1e-4;

// One review as the table has it. r is the recall just before the review, while s, d and interval
// are the state after it.
struct Step {
    int elapsed = 0;
    int rating = 0;
    double r = 0, s = 0, d = 0;
    int interval = 0;
};

struct Sequence {
    double retention = 0;
    int maximumInterval = 0;
    std::vector<Step> steps;
};

// A file that cannot be opened gives an empty map, and lines without exactly ten columns are
// skipped, so the caller has to check the size.
QMap<QString, Sequence> LoadOracle()
{
    QMap<QString, Sequence> out;
    QFile f(QStringLiteral(SW_FSRS_ORACLE));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    f.readLine();  // header
    while (!f.atEnd()) {
        const QList<QByteArray> c = f.readLine().trimmed().split('\t');
        if (c.size() != 10)
            continue;
        // The first three columns form the key, so the same reviews at another retention or cap
        // become a sequence of their own. Steps stay in file order, which the replay depends on.
        Sequence& q = out[QStringLiteral("%1 r=%2 max=%3").arg(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]))];
        q.retention = c[1].toDouble();
        q.maximumInterval = c[2].toInt();
        q.steps.push_back({c[4].toInt(), c[5].toInt(), c[6].toDouble(), c[7].toDouble(), c[8].toDouble(), c[9].toInt()});
    }
    return out;
}

// The floor on the divisor keeps a wanted value of 0 from dividing by zero.
double Relative(double got, double want) { return std::abs(got - want) / std::max(std::abs(want), 1e-12); }

// Kept outside the test because matchesOracle runs once per sequence. They are raised before each
// check, so a value that fails is counted too.
double gMaxS = 0, gMaxD = 0, gMaxR = 0;

} // namespace

Q_DECLARE_METATYPE(Sequence)

class TestFsrs : public QObject {
    Q_OBJECT
private slots:
    void matchesOracle_data();
    void matchesOracle();
    void cleanupTestCase();
    void retrievabilityAndInterval_data();
    void retrievabilityAndInterval();
};

void TestFsrs::matchesOracle_data()
{
    QTest::addColumn<Sequence>("sequence");
    const auto oracle = LoadOracle();
    // Stops here on an unreadable or shortened table, before a row is added.
    QVERIFY2(oracle.size() >= 90, "the oracle's table is missing or short");
    for (auto it = oracle.begin(); it != oracle.end(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value();
}

void TestFsrs::matchesOracle()
{
    QFETCH(Sequence, sequence);
    Fsrs::Parameters p;
    p.retention = sequence.retention;
    p.maximumInterval = sequence.maximumInterval;
    const Fsrs fsrs(p);
    MemoryState m;
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
        const Step& want = sequence.steps[i];
        const QByteArray where = QByteArray("step ") + QByteArray::number(qulonglong(i));
        // The first review has no earlier memory, so there is no recall to compare. Later ones use
        // the stability left by the step before.
        if (i > 0) {
            const double r = fsrs.retrievability(m.stability, want.elapsed);
            gMaxR = std::max(gMaxR, Relative(r, want.r));
            QVERIFY2(Relative(r, want.r) < kTolerance, where + " R " + QByteArray::number(r, 'g', 10));
        }
        const Scheduled got = fsrs.review(i ? &m : nullptr, want.elapsed, static_cast<Rating>(want.rating));
        gMaxS = std::max(gMaxS, Relative(got.memory.stability, want.s));
        gMaxD = std::max(gMaxD, Relative(got.memory.difficulty, want.d));
        QVERIFY2(Relative(got.memory.stability, want.s) < kTolerance, where + " S " + QByteArray::number(got.memory.stability, 'g', 10));
        QVERIFY2(Relative(got.memory.difficulty, want.d) < kTolerance, where + " D " + QByteArray::number(got.memory.difficulty, 'g', 10));
        QVERIFY2(got.interval == want.interval, where + " interval " + QByteArray::number(got.interval));
        // Carries on with the computed state, not the table's, so deviations can build up along a
        // sequence and must still stay within the tolerance.
        m = got.memory;
    }
}

void TestFsrs::cleanupTestCase()
{
    qInfo("largest relative deviation from ts-fsrs: S %.2e, D %.2e, R %.2e", gMaxS, gMaxD, gMaxR);
}

// The curve's fixed points, whatever the retention: R is 0.9 at t = S and
// the base interval is S exactly when 0.9 is asked.
void TestFsrs::retrievabilityAndInterval_data()
{
    QTest::addColumn<double>("retention");
    QTest::addColumn<double>("stability");
    QTest::addColumn<int>("interval");
    QTest::newRow("0.9 at S=10") << 0.90 << 10.0 << 10;
    QTest::newRow("0.9 at S=250") << 0.90 << 250.0 << 250;
    QTest::newRow("0.8 stretches") << 0.80 << 10.0 << 33;
    QTest::newRow("0.95 shortens") << 0.95 << 10.0 << 4;
    // S=10 gives 4 days at this retention, so S=0.3 alone would give roughly 0.12 of a day; the
    // result must still be 1.
    QTest::newRow("never under a day") << 0.95 << 0.3 << 1;
}

void TestFsrs::retrievabilityAndInterval()
{
    QFETCH(double, retention);
    QFETCH(double, stability);
    QFETCH(int, interval);
    Fsrs::Parameters p;
    p.retention = retention;
    const Fsrs fsrs(p);
    QVERIFY(std::abs(fsrs.retrievability(stability, stability) - 0.9) < 1e-12);
    QCOMPARE(fsrs.baseInterval(stability), interval);
    // Whole days meet the asked retention only roughly, hence the 0.01. The row raised to one day
    // is left out: one day is past its S of 0.3, so recall is already below 0.9, far from 0.95.
    if (interval > 1)
        QVERIFY(std::abs(fsrs.retrievability(stability, interval) - retention) < 0.01);
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "test_fsrs.moc"
