// What a drill of the due cards asks: the pool's due cards of its script and
// mode, lowest retrievability first, then new ones in chart order up to the
// day's share, at most N; and with nothing, when the next one is due.
#include "review/DueList.h"

#include <QTest>

using namespace sw;

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// 09:00 UTC on day 0; the learner lives at UTC.
constexpr std::int64_t kStart = 20458LL * kDayMs + 9LL * 3600 * 1000;
const FixedOffset kUtc(0);

ReviewAnswer At(int day, int entry, bool right, int script = 0, int mode = 0)
{
    return {kStart + day * kDayMs, {entry, script, mode}, right, 2000};
}

} // namespace

class DueListTest : public QObject {
    Q_OBJECT

    Fsrs fsrs_;
    CardBook book_{fsrs_, kUtc};
    const std::int64_t now_ = kStart + 30 * kDayMs;  // day 30, 09:00

private slots:
    void initTestCase()
    {
        // Day 0: 3 wrong, 1 and 2 right: all long due by day 30, 3 the least
        // likely recalled. 4 was learned again and again up to day 29, 9 is
        // first asked on day 30: neither is due. 5 in Katakana and 6 in another
        // mode are due there only.
        book_.rebuild({At(0, 1, true), At(0, 2, true), At(0, 3, false), At(0, 5, false, 1), At(0, 6, false, 0, 1),
                       At(20, 4, true), At(24, 4, true), At(29, 4, true), At(30, 9, true)});
        QVERIFY(book_.find({4, 0, 0})->dueDay() > 31);
    }

    void picks_data()
    {
        QTest::addColumn<QList<int>>("pool");
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("newPerDay");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("due");
        QTest::addColumn<QString>("next");  // the card due next, "tomorrow" or "none"

        const QList<int> rows{8, 1, 2, 3, 4, 5, 6, 7};
        // 9 took one of the day's new cards.
        QTest::newRow("due by recall, then new ones in chart order")
            << rows << 0 << 0 << 10 << 20 << QList<int>{3, 1, 2, 5, 6, 7, 8} << 3 << "";
        QTest::newRow("only the pool's rows") << QList<int>{4, 2, 3} << 0 << 0 << 10 << 20 << QList<int>{3, 2} << 2 << "";
        QTest::newRow("no more than N") << rows << 0 << 0 << 2 << 20 << QList<int>{3, 1} << 2 << "";
        QTest::newRow("N after the due ones leaves fewer new")
            << rows << 0 << 0 << 5 << 20 << QList<int>{3, 1, 2, 5, 6} << 3 << "";
        QTest::newRow("today's first answers count against the new cards")
            << QList<int>{1, 2, 3, 7, 8, 9} << 0 << 0 << 10 << 2 << QList<int>{3, 1, 2, 7} << 3 << "";
        QTest::newRow("no new cards") << rows << 0 << 0 << 10 << 0 << QList<int>{3, 1, 2} << 3 << "";
        QTest::newRow("the script asked") << rows << 1 << 0 << 10 << 0 << QList<int>{5} << 1 << "";
        QTest::newRow("the mode asked") << rows << 0 << 1 << 10 << 0 << QList<int>{6} << 1 << "";
        QTest::newRow("nothing due: the next review")
            << QList<int>{4, 9} << 0 << 0 << 10 << 20 << QList<int>{} << 0 << "9";
        QTest::newRow("nothing due: new ones wait for tomorrow")
            << QList<int>{4, 7} << 0 << 0 << 10 << 1 << QList<int>{} << 0 << "tomorrow";
        QTest::newRow("nothing at all") << QList<int>{7, 8} << 1 << 0 << 10 << 0 << QList<int>{} << 0 << "none";
    }

    void picks()
    {
        QFETCH(QList<int>, pool);
        QFETCH(int, script);
        QFETCH(int, mode);
        QFETCH(int, n);
        QFETCH(int, newPerDay);
        QFETCH(QList<int>, expected);
        QFETCH(int, due);
        QFETCH(QString, next);
        const DuePick p = PickDue(book_, std::vector<int>(pool.begin(), pool.end()), script, mode, now_, n, newPerDay);
        QCOMPARE(QList<int>(p.entries.begin(), p.entries.end()), expected);
        QCOMPARE(p.due, due);
        QCOMPARE(p.fresh, int(expected.size()) - due);
        const int today = book_.today(now_);
        if (next.isEmpty())
            QVERIFY(!p.nextDueDay);
        else if (next == QLatin1String("none"))
            QVERIFY(!p.nextDueDay);
        else if (next == QLatin1String("tomorrow"))
            QCOMPARE(p.nextDueDay, std::optional<int>(today + 1));
        else
            QCOMPARE(p.nextDueDay, std::optional<int>(book_.find({next.toInt(), 0, 0})->dueDay()));
    }
};

QTEST_APPLESS_MAIN(DueListTest)
#include "test_due_list.moc"
