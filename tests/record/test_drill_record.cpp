// The drill of the real window writing the learning record, and the weak
// drill ("Schwächen üben") drawing its questions from it.
#include "../drill/DrillFixture.h"
#include "record/ProgramRecord.h"
#include "window/ProgVersion.h"
#include "window/WindowStartup.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

using namespace sw;
using namespace sw::test;

namespace {

const QString kResult = QStringLiteral(" ERGEBNIS:");
const QString kWeakCaption = QStringLiteral(" – Schwächen üben");

} // namespace

class DrillRecordTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DrillFixture> fx;
    std::unique_ptr<QTemporaryDir> dir;

    QString recordPath() const { return dir->filePath(QStringLiteral("record.sqlite")); }

    // The window with a drill of n questions, recording into `recorder`.
    void loadWith(AnswerRecorder& recorder, int n = 10)
    {
        fx->settle(n);
        fx->create();
        fx->window->setRecorder(recorder);
        fx->load();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        fx = std::make_unique<DrillFixture>();
        fx->answerResult(MsgResult::No);
    }
    void cleanup() { fx.reset(); }

    // Every click is a row: the entry asked, the cell clicked, right or wrong
    // and the time since the question was shown on the window's clock; the
    // drill and its outcome as the result box tells it.
    void drillWritesItsRows()
    {
        RecordStore store(recordPath());
        loadWith(store);
        fx->pressStart();
        QVERIFY(fx->drill().running());
        const QList<int> asked = fx->drill().session.QuestionList;
        int wrongCell = 0;
        for (int q = 1; fx->drill().running(); ++q) {
            if (q == 3) {
                fx->platform.advance(700);
                wrongCell = fx->wrongCell();
                fx->answerWrong();
            }
            fx->platform.advance(1000 + q);
            fx->answerRight();
        }
        QCOMPARE(fx->boxes(kResult).size(), 1);

        const QList<AnswerRecord> rows = store.answers();
        QCOMPARE(rows.size(), 11);
        for (int i = 0, q = 1; i < rows.size(); ++i) {
            const Answer& a = rows[i].answer;
            QCOMPARE(a.question, q);
            QCOMPARE(a.entry, asked[q - 1]);
            const bool wrong = q == 3 && a.clicked != a.entry;
            QCOMPARE(a.right, !wrong);
            QCOMPARE(a.clicked, wrong ? wrongCell : a.entry);
            // The wrong click 700 ms after the question, the right one after
            // both moves: the time runs from the question shown, not the last click.
            QCOMPARE(a.ms, wrong ? 700 : (q == 3 ? 1700 + q : 1000 + q));
            QCOMPARE(rows[i].romajiView, true);
            QCOMPARE(rows[i].script, 0);
            if (!wrong)
                ++q;
        }

        const QList<DrillRecord> history = store.history();
        QCOMPARE(history.size(), 1);
        const DrillRecord& d = history.first();
        QCOMPARE(d.questions, 10);
        QCOMPARE(d.table, InTable1(asked.first()) ? 0 : 1);
        QCOMPARE(d.errors, 1);
        QCOMPARE(d.percent, 90.0);
        QCOMPARE(d.spanMs, qint64(10 * 1000 + 55 + 700));
        QCOMPARE(d.rating, QStringLiteral("Wow!  Das ist sehr gut!"));
        QCOMPARE(d.weakMode, false);
        QCOMPARE(d.kind, DrillKind{});
        const QList<Confusion> confusions = store.confusions();
        QCOMPARE(confusions.size(), 1);
        QCOMPARE(confusions.first().asked, asked[2]);
        QCOMPARE(confusions.first().clicked, wrongCell);
    }

    // A record that cannot be written leaves the drill as it is: every
    // question asked, the result box shown, the file kept aside.
    void damagedRecordDoesNotStopTheDrill()
    {
        QFile f(recordPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\x5a'));
        f.close();
        ProgramRecord record(recordPath());
        loadWith(record);
        QVERIFY(!record.opened());  // nothing is opened before the first drill
        fx->pressStart();
        int clicks = 0;
        while (fx->drill().running() && clicks++ < 20)
            fx->answerRight();
        QCOMPARE(clicks, 10);
        QCOMPARE(fx->boxes(kResult).size(), 1);
        QVERIFY(record.opened());
        QVERIFY(!record.store().isOn());
        QVERIFY(!record.store().movedAsideTo().isEmpty());
    }

    // The weak drill: exactly N questions from the pool, no entry twice in a
    // row, the weak entry far more often than its share, the mode in the
    // caption after the version and in the record. A plain window has none
    // of it.
    void weakModeDrawsFromTheRecord()
    {
        ProgramRecord record(recordPath());
        loadWith(record, 200);
        QCOMPARE(fx->window->windowTitle(), WindowStartup::Caption(StartupFlags{}));
        const QList<int> pool = fx->view().SelList;
        QVERIFY(pool.size() >= 3);
        const int weak = pool[1];
        // The weak entry was missed and found slowly the last times it was asked.
        for (int k = 0; k < 5; ++k) {
            DrillInfo info;
            info.started = fx->platform.now();
            info.questions = 1;
            info.romajiView = true;
            record.drillStarted(info);
            Answer a;
            a.at = info.started;
            a.question = 1;
            a.entry = weak;
            a.clicked = pool[0];
            a.ms = 3000;
            record.answered(a);
            a.clicked = weak;
            a.right = true;
            a.ms = 6000;
            record.answered(a);
        }

        fx = std::make_unique<DrillFixture>();
        fx->answerResult(MsgResult::No);
        std::mt19937 gen(15);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        fx->settle(200);
        fx->kind.source = QuestionSource::Weak;
        fx->create();
        fx->window->setRecorder(record);
        DrillFilter like;
        fx->window->setWeakQuestions([&](const QList<int>& p, int n, const DrillFilter& drills) {
            like = drills;
            return record.weakQuestions(p, n, drills, [&] { return uniform(gen); });
        });
        fx->load();
        QVERIFY(fx->window->windowTitle().endsWith(QStringLiteral("  v") + ProgVersion() + kWeakCaption));
        fx->pressStart();
        // The drills of this script in this view: Hiragana, Romaji view.
        QCOMPARE(like.script, std::optional<int>(0));
        QCOMPARE(like.romajiView, std::optional<bool>(true));
        const QList<int> list = fx->drill().session.QuestionList;
        QCOMPARE(list.size(), 200);
        QCOMPARE(fx->drill().session.RestCount, 200);
        int weakCount = 0;
        for (int i = 0; i < list.size(); ++i) {
            QVERIFY(pool.contains(list[i]));
            if (i > 0)
                QVERIFY(list[i] != list[i - 1]);
            weakCount += list[i] == weak;
        }
        QVERIFY2(weakCount > 2 * 200 / pool.size(), qPrintable(QString::number(weakCount)));
        while (fx->drill().running())
            fx->answerRight();
        QCOMPARE(record.store().history().last().weakMode, true);
        QCOMPARE(record.store().history().last().kind, (DrillKind{DrillMode::ShowClick, QuestionSource::Weak}));
        QCOMPARE(record.store().history().last().questions, 200);
    }

    // "Fällig heute": fewer due than N asks exactly the due ones and says so;
    // nothing due says when the next is and offers the weak drill.
    void dueDrill_data()
    {
        QTest::addColumn<int>("daysAgo");  // of the answers to the pool's first three
        QTest::addColumn<MsgResult>("reply");
        QTest::addColumn<int>("questions");  // 0: no drill
        QTest::addColumn<QuestionSource>("source");
        QTest::newRow("fewer due than asked") << 30 << MsgResult::Ok << 3 << QuestionSource::Due;
        QTest::newRow("nothing due, the weak drill instead") << 0 << MsgResult::Yes << 10 << QuestionSource::Weak;
        QTest::newRow("nothing due, declined") << 0 << MsgResult::No << 0 << QuestionSource::Due;
    }

    void dueDrill()
    {
        QFETCH(int, daysAgo);
        QFETCH(MsgResult, reply);
        QFETCH(int, questions);
        QFETCH(QuestionSource, source);
        ProgramRecord record(recordPath());
        fx->settle(10);
        fx->kind.source = QuestionSource::Due;
        fx->create();
        fx->dialogs.answer = [reply](const ShownBox& b) {
            return b.title == QLatin1String(" HINWEIS:") ? reply : b.title == kResult ? MsgResult::No : b.defaultButton;
        };
        fx->window->setRecorder(record);
        std::mt19937 gen(3);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        fx->window->setWeakQuestions([&](const QList<int>& p, int n, const DrillFilter& drills) {
            return record.weakQuestions(p, n, drills, [&] { return uniform(gen); });
        });
        fx->window->setDueQuestions([&](const QList<int>& p, int n, int script, DrillMode mode) {
            return record.dueQuestions(p, n, script, mode, fx->platform.utcMs(), 0);
        });
        fx->load();
        const QList<int> pool = fx->view().SelList;
        QVERIFY(pool.size() > 3);
        DrillInfo info;
        info.started = fx->platform.now().addDays(-daysAgo);
        info.questions = 3;
        info.romajiView = true;
        record.drillStarted(info);
        for (int q = 1; q <= 3; ++q) {
            Answer a;
            a.at = info.started.addSecs(q);
            a.question = q;
            a.entry = a.clicked = pool[q - 1];
            a.right = true;
            a.ms = 1500;
            record.answered(a);
        }
        record.drillEnded({info.started.addSecs(4), 0, 100.0, 4000, QStringLiteral("Gut")});
        const int nextDay = record.store().cards().find({pool[0], 0, 0})->dueDay();

        QVERIFY(fx->window->windowTitle().endsWith(QStringLiteral(" – Fällig heute")));
        fx->pressStart();

        const QList<ShownBox> hints = fx->boxes(QStringLiteral(" HINWEIS:"));
        QCOMPARE(hints.size(), 1);
        if (daysAgo) {
            QCOMPARE(hints[0].text, FewerDueText({pool.mid(0, 3), 3, 0, {}}, 10));
            QVERIFY(hints[0].text.contains(QStringLiteral("3 statt 10 Fragen")));
            QCOMPARE(fx->drill().session.QuestionList, pool.mid(0, 3));
        } else {
            QCOMPARE(hints[0].buttons, MsgButtons::YesNo);
            QVERIFY(hints[0].text.contains(QDate(1970, 1, 1).addDays(nextDay).toString(QStringLiteral("dd.MM.yyyy"))));
            QCOMPARE(hints[0].text, NothingDueText(QDate(1970, 1, 1).addDays(nextDay)));
        }
        QCOMPARE(fx->drill().running(), questions > 0);
        QCOMPARE(fx->drill().session.questions(), questions);
        while (fx->drill().running())
            fx->answerRight();
        const QList<DrillRecord> drills = record.store().history();
        QCOMPARE(drills.size(), questions ? 2 : 1);
        QCOMPARE(drills.last().kind.source, questions ? source : QuestionSource::Shuffle);
    }
};

QTEST_MAIN(DrillRecordTest)
#include "test_drill_record.moc"

