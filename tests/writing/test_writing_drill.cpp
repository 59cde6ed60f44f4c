// The writing drill of the real window: the romaji asked in the hint line,
// each kana written on the panel and judged, the stroke order after the
// answer, and what the record gets.
#include "../drill/DrillFixture.h"
#include "handwriting/KanaModel.h"
#include "handwriting/KanaRecognizer.h"
#include "handwriting/KanaStrokes.h"
#include "handwriting/WritingAnswer.h"
#include "window/ProgVersion.h"

using namespace sw;
using namespace sw::test;

class WritingDrillTest : public QObject {
    Q_OBJECT

    struct Recorder final : AnswerRecorder {
        QList<Answer> answers;
        void drillStarted(const DrillInfo&) override {}
        void answered(const Answer& a) override { answers << a; }
        void drillEnded(const DrillOutcome&) override {}
    };

    KanaRecognizer recognizer;
    std::unique_ptr<DrillFixture> fx;
    Recorder recorder;

    WritingPad& pad() { return *WindowParts::pad(*fx->window); }
    int entryOf(const QString& kana)
    {
        for (int k = 1; k <= kEntries; ++k)
            if (fx->chart().hira(k - 1) == kana || fx->chart().kata(k - 1) == kana)
                return k;
        return 0;
    }
    // A writing drill running, asking `asked` (in the script it is written in).
    void startAsking(const QString& asked)
    {
        fx->kind = DrillKind{DrillMode::Write, QuestionSource::Shuffle};
        fx->settle(10);
        fx->create();
        fx->window->setRecorder(recorder);
        fx->window->setWriting(recognizer);
        fx->load();
        if (ScriptOf(asked) == KanaScript::Katakana)
            fx->click(fx->c().uoSys[1]);
        fx->pressStart();
        QVERIFY(fx->drill().running());
        fx->drill().session.CurEntry = entryOf(asked) - 1;
        QVERIFY(fx->drill().session.CurEntry >= 0);
    }
    void write(const QString& kana) { pad().onWritten(KanaStrokes(kana)); }

private slots:
    void initTestCase() { QVERIFY(recognizer.open(ShippedKanaModel())); }
    void init()
    {
        fx = std::make_unique<DrillFixture>();
        recorder.answers.clear();
    }
    void cleanup() { fx.reset(); }

    // The kana asked written from its own strokes is right and the next
    // question comes; another kana is wrong, counted, and asked again; each
    // answer leaves the asked kana's stroke order on the panel.
    void writtenAnswers_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<bool>("right");
        QTest::newRow("hiragana") << QStringLiteral("か") << QStringLiteral("か") << true;
        QTest::newRow("katakana") << QStringLiteral("カ") << QStringLiteral("カ") << true;
        // One shape in both scripts: the script asked decides.
        QTest::newRow("he in katakana") << QStringLiteral("ヘ") << QStringLiteral("へ") << true;
        QTest::newRow("nu as me") << QStringLiteral("ぬ") << QStringLiteral("め") << false;
        QTest::newRow("shi as tsu") << QStringLiteral("シ") << QStringLiteral("ツ") << false;
    }
    void writtenAnswers()
    {
        QFETCH(QString, asked);
        QFETCH(QString, drawn);
        QFETCH(bool, right);
        startAsking(asked);
        QVERIFY(fx->window->windowTitle().endsWith(QStringLiteral("  v") + ProgVersion() + QStringLiteral(" – Schreiben")));
        const int entry = entryOf(asked);
        const int position = fx->drill().session.position();
        // The cells are no answers here.
        fx->click(fx->c().uc[entry]);
        QVERIFY(recorder.answers.isEmpty());

        write(drawn);
        QCOMPARE(recorder.answers.size(), 1);
        const Answer& a = recorder.answers.first();
        QCOMPARE(a.kind, AnswerKind::Drawing);
        QCOMPARE(a.entry, entry);
        QCOMPARE(a.right, right);
        // What was read first, then the candidates with scores, strokes and order.
        const QStringList fields = a.text.split(u' ');
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0], right ? asked : drawn);
        QCOMPARE(a.clicked, entryOf(fields[0]));
        QVERIFY2(fields[1].contains(QRegularExpression(QStringLiteral("^(\\S:-?\\d+\\.\\d{3},){2}\\S:-?\\d+\\.\\d{3};\\d+/\\d+;(ok|off)$"))),
                 qPrintable(fields[1]));
        QCOMPARE(pad().shownKana(), asked);
        QVERIFY(pad().taking());
        QCOMPARE(fx->drill().session.ErrCount, right ? 0 : 1);
        QCOMPARE(fx->drill().session.position(), right ? position + 1 : position);
        if (!right) {
            QCOMPARE(pad().shownNotes().value(0), QStringLiteral("erkannt: ") + drawn);
            QCOMPARE(fx->sound.played().value(fx->sound.played().size() - 1), QStringLiteral("WAV-SND/Spica"));
        } else {
            // The next question: its romaji in the hint line, and spoken.
            const QString roma = fx->chart().roma(fx->drill().session.CurEntry);
            QCOMPARE(fx->c().lHinweis->Caption(), roma);
            const QString spoken = fx->sound.played().value(fx->sound.played().size() - 1);
            QVERIFY2(spoken.startsWith(QStringLiteral("WAV-TAB")) && spoken.endsWith(u'/' + roma), qPrintable(spoken));
        }
    }

    // A syllable of two kana is written in turn: one answer after both, right
    // only when both are.
    void syllableWrittenInTurn_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("right");
        QTest::newRow("small ya") << QStringLiteral("ゃ") << true;
        QTest::newRow("yu") << QStringLiteral("ゅ") << false;
    }
    void syllableWrittenInTurn()
    {
        QFETCH(QString, second);
        QFETCH(bool, right);
        startAsking(QStringLiteral("きゃ"));
        write(QStringLiteral("き"));
        QVERIFY(recorder.answers.isEmpty());
        QVERIFY(fx->c().lHinweis->Caption().contains(QStringLiteral("き")));
        write(second);
        QCOMPARE(recorder.answers.size(), 1);
        QCOMPARE(recorder.answers.first().right, right);
        QCOMPARE(recorder.answers.first().text.split(u' ').size(), 3);
        QCOMPARE(pad().shownKana(), QStringLiteral("きゃ"));
    }
};

QTEST_MAIN(WritingDrillTest)
#include "test_writing_drill.moc"
