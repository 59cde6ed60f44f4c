// Answering through the real window: look-ups outside a drill, right and
// wrong answers, the end of a drill with its rating and the result box.
#include "DrillFixture.h"

using namespace sw;
using namespace sw::test;

namespace {

// The leading blank belongs to the title. The fixture compares whole titles, so without it no
// result box would be found or answered.
const QString kResult = QStringLiteral(" ERGEBNIS:");
const QColor kPlain(208, 208, 208);
// The mark on the right cell after a wrong click; kPlain is a cell without it.
const QColor kGreen(47, 239, 47);
const QColor kRed(127, 0, 0);
// The colour of the error counter and its label after a drill without errors; a single error turns
// both to kRed.
const QColor kNoErrors(0, 127, 0);

} // namespace

// Plays drills on one fixture that all tests share, so init() has to clear what the test before
// left behind. A test first stores its settings, then loads the window, then presses Start. After
// that it clicks cells and compares the session's counters, the captions and the log of sound
// calls.
class DrillAnswersTest : public QObject {
    Q_OBJECT

    DrillFixture fx;

    // Plays the rest of the running drill: errors of its questions get one
    // wrong click before the right one; the clock moves stepMs per answer.
    void play(int errors, int stepMs = 0)
    {
        // RestCount falls only with a right answer, so the loop ends after the last question. The
        // errors fall on the first questions, one on each, so errors must not exceed the number of
        // questions.
        while (fx.drill().running() && fx.drill().session.RestCount > 0) {
            if (errors > 0) {
                fx.answerWrong();
                --errors;
            }
            // The clock moves before the right click, so the time belongs to the question being
            // answered. A wrong click adds none: ten questions at 2500 ms take 25 s with or
            // without errors.
            fx.platform.advance(stepMs);
            fx.answerRight();
        }
    }

private slots:
    // A locale without German, as in a minimal container: the box's figures
    // stay German, like the rest of the interface.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Runs before each test and each data row.
    void init()
    {
        fx.window.reset();
        fx.settings.values.clear();
        fx.dialogs.shown.clear();
        // Yes is the default of the result box and would start another drill from within play(),
        // whose loop would then go on with it.
        fx.answerResult(MsgResult::No);
        fx.platform.onProcessEvents = nullptr;
    }

    // Ten questions, one wrong answer, 2.5 seconds per answer.
    void drillOfTenWithOneError()
    {
        fx.settle(10);
        fx.load();
        fx.pressStart();
        QCOMPARE(fx.drill().session.RestCount, 10);
        // QuestionList holds cell numbers, which count from 1, while the chart counts from 0: cell
        // 2 is entry 1, い.
        QCOMPARE(fx.c().ulChr->Caption(), fx.chart().hira(fx.drill().session.QuestionList[0] - 1));
        // Drops the sounds of the start, so that the checks below see only the answers and the
        // end.
        fx.sound.calls.clear();
        play(1, 2500);

        const QList<ShownBox> result = fx.boxes(kResult);
        QCOMPARE(result.size(), 1);
        // Nine of ten questions without an error are 90,0%, and 25 s over ten answers are 2,50 s
        // each. The comma comes from the German format, although initTestCase() sets the C locale
        // as default.
        QCOMPARE(result[0].text, QStringLiteral("    >>>    Wow!  Das ist sehr gut!    <<<    \r\n"
                                                " \r\n"
                                                "    Sie haben  1 Fehler  und damit  90,0%  richtig.    \r\n"
                                                "\r\n"
                                                "    Ihre benötigte Zeit:  00:00:25  -  Das sind im    \r\n"
                                                "    Durchschnitt  2,50 Sekunden  pro Antwort.    \r\n"
                                                "\r\n"
                                                "    Möchten Sie erneut starten?    \r\n"
                                                " "));
        QCOMPARE(result[0].icon, MsgIcon::None);
        QCOMPARE(result[0].buttons, MsgButtons::YesNo);
        QCOMPARE(result[0].defaultButton, MsgResult::Yes);
        // The last pronunciation, the pause, the cut stop sound, the rating.
        QCOMPARE(fx.sound.calls.mid(fx.sound.calls.size() - 4),
                 (QStringList{"wait 0.5", "play WAV-SND/PlasticPipeSlow 1", "stop", "play WAV-SND/Whisper 1"}));
        // One wrong click, one error sound.
        QCOMPARE(fx.sound.played().count("WAV-SND/Spica"), 1);

        // No: the drill stays ended with its counters.
        QCOMPARE(fx.t().ckStart->Value(), 0);
        QCOMPARE(fx.t().ckStart->Caption(), QStringLiteral("&Start"));
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("0"));
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));
        QCOMPARE(fx.t().lErr->ForeColor(), kRed);
        QCOMPARE(fx.c().ulChr->Caption(), QString());
        // The selectors are locked while a drill runs, as yesStartsNextDrill() checks, and have to
        // be free again after it.
        QVERIFY(fx.c().uoSys[0]->Enabled() && fx.t().tMax->Enabled());
    }

    // The date set forward or back in the middle of a drill: every duration
    // (the clock in the title, the result box, each answer's time and the
    // drill's span) is as long as the drill really took; only the dates
    // given to the record follow the wall clock.
    void wallClockSetDuringDrill_data()
    {
        QTest::addColumn<qint64>("jumpMs");
        // The cast comes first because the product, 34,560,000,000 ms, does not fit into 32 bits.
        QTest::newRow("forward 400 days") << qint64(400) * 86400 * 1000;
        QTest::newRow("back one day") << qint64(-86400) * 1000;
        // Shorter than one answer of 2.5 s: the fourth answer is dated 8 s after the start and the
        // third 7.5 s. The dates still rise, so the jump does not show in their order.
        QTest::newRow("back 2 s") << qint64(-2000);
    }
    void wallClockSetDuringDrill()
    {
        QFETCH(qint64, jumpMs);
        // Keeps the start, the answers in their order and the outcome as the drill reports them.
        struct Recorder final : AnswerRecorder {
            DrillInfo info;
            QList<Answer> answers;
            DrillOutcome outcome;
            void drillStarted(const DrillInfo& i) override { info = i; }
            void answered(const Answer& a) override { answers << a; }
            void drillEnded(const DrillOutcome& o) override { outcome = o; }
        } recorder;
        fx.settle(10);
        fx.create();
        // The window has to exist before it can take the recorder, and the recorder has to be set
        // before Start, or drillStarted() would pass it by.
        fx.window->setRecorder(recorder);
        fx.load();
        fx.pressStart();
        // The expected dates below are offsets from this one, so the test does not depend on the
        // clock's first value.
        const QDateTime started = recorder.info.started;
        for (int q = 1; fx.drill().running(); ++q) {
            // The date changes while question 4 is shown.
            fx.platform.advance(1000);
            // The jump falls 1000 ms into the question, with 1500 ms still to come, so it lies
            // inside a measured answer and not between two.
            if (q == 4)
                fx.platform.setWallClockBy(jumpMs);
            fx.platform.advance(1500);
            if (q == 4) {
                // Called directly to refresh the title at a known moment. Three answers and the
                // time of the fourth make 4 * 2500 ms, hence 00:00:10 whatever the jump.
                fx.drill().Timer1_Timer();
                QCOMPARE(fx.t().lLernen->Caption(), QStringLiteral(" Lernen gestartet.  Ihre Zeit: 00:00:10"));
            }
            fx.answerRight();
        }

        const QList<ShownBox> result = fx.boxes(kResult);
        QCOMPARE(result.size(), 1);
        const QStringList lines = result[0].text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(4), QStringLiteral("    Ihre benötigte Zeit:  00:00:25  -  Das sind im    "));
        QCOMPARE(lines.value(5), QStringLiteral("    Durchschnitt  2,50 Sekunden  pro Antwort.    "));
        QCOMPARE(recorder.answers.size(), 10);
        for (int i = 0; i < recorder.answers.size(); ++i) {
            const Answer& a = recorder.answers[i];
            QCOMPARE(a.ms, qint64(2500));
            // Index 3 is question 4, the first one answered after the jump. For the row of -2000
            // ms its date is the start plus 10000 - 2000 = 8000 ms.
            QCOMPARE(a.at, started.addMSecs(2500 * (i + 1) + (i >= 3 ? jumpMs : 0)));
        }
        QCOMPARE(recorder.outcome.spanMs, qint64(25000));
        // The end is dated by the wall clock and carries the jump, while the span above stays at
        // 25000 ms.
        QCOMPARE(recorder.outcome.ended, started.addMSecs(25000 + jumpMs));
    }

    // The rating bands at their rounding edges, played as whole drills.
    void ratingEdges_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("sound");
        // A half is rounded to the even whole number before the band is chosen: 99.5 gives 100 and
        // 79.5 gives 80, but 74.5 gives 74 and 24.5 gives 24. With 200 questions an error is worth
        // half a percent, so 41 errors leave 159 of 200, or 79.5%. The box prints the unrounded
        // figure.
        QTest::newRow("100") << 100 << 0 << "Perfekt!  Besser geht's nicht!" << "100,0" << "Air";
        QTest::newRow("99.5 -> 100") << 200 << 1 << "Perfekt!  Besser geht's nicht!" << "99,5" << "Air";
        QTest::newRow("79.5 -> 80") << 200 << 41 << "Hey!  Das war gut!" << "79,5" << "TempleBell";
        QTest::newRow("74.5 -> 74") << 200 << 51 << "Fleißig weiter lernen ..." << "74,5" << "Notification";
        QTest::newRow("24.5 -> 24") << 200 << 151 << "Aller Anfang ist schwer ..." << "24,5" << "DoinkS";
    }
    void ratingEdges()
    {
        QFETCH(int, questions);
        QFETCH(int, errors);
        QFETCH(QString, line1);
        QFETCH(QString, percent);
        QFETCH(QString, sound);
        fx.settle(questions);
        fx.load();
        fx.pressStart();
        fx.sound.calls.clear();
        play(errors);

        QCOMPARE(fx.drill().session.ErrCount, errors);
        const QList<ShownBox> result = fx.boxes(kResult);
        QCOMPARE(result.size(), 1);
        const QStringList lines = result[0].text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), "    >>>    " + line1 + "    <<<    ");
        QCOMPARE(lines.value(2), QStringLiteral("    Sie haben  %1 Fehler  und damit  %2%  richtig.    ").arg(errors).arg(percent));
        // The rating's sound has to be the last call of the drill; nothing may play after it.
        QCOMPARE(fx.sound.calls.last(), "play WAV-SND/" + sound + " 1");
        // The colour depends on the errors and not on the band: 99,5% is rated as perfect and is
        // still shown in red.
        QCOMPARE(fx.t().lErr->ForeColor(), errors ? kRed : kNoErrors);
        QCOMPARE(fx.t().lErrL->ForeColor(), errors ? kRed : kNoErrors);
    }

    // Wrong clicks count once per question and mark the right cell only.
    void wrongThenRight()
    {
        fx.settle(10);
        fx.load();
        fx.pressStart();
        // One question is answered first, so the wrong clicks meet a drill under way with 9
        // questions left.
        fx.answerRight();
        // Both numbers are kept here because the fixture works them out from the current question,
        // which changes with the right answer.
        const int right = fx.rightCell();
        const int wrong = fx.wrongCell();
        fx.sound.calls.clear();
        fx.click(fx.c().uc[wrong]);
        // The second click plays the error sound again but leaves the count at 1, since the
        // question already has its error.
        fx.click(fx.c().uc[wrong]);

        QCOMPARE(fx.sound.calls, (QStringList{"play WAV-SND/Spica 1", "play WAV-SND/Spica 1"}));
        QCOMPARE(fx.drill().session.ErrCount, 1);
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));
        QCOMPARE(fx.t().lErr->ForeColor(), kRed);
        QCOMPARE(fx.t().lErrL->ForeColor(), kRed);
        QCOMPARE(fx.c().uc[right]->BackColor(), kGreen);
        QCOMPARE(fx.c().uc[wrong]->BackColor(), kPlain);
        // A wrong click does not use up the question.
        QCOMPARE(fx.drill().session.RestCount, 9);

        // The right cell: the mark goes, the pronunciation plays, the next question comes.
        fx.sound.calls.clear();
        fx.click(fx.c().uc[right]);
        QCOMPARE(fx.c().uc[right]->BackColor(), kPlain);
        QCOMPARE(fx.drill().session.RestCount, 8);
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("8"));
        // In the Romaji view the answered cell is spoken, not the next question. The kept cell
        // number minus 1 is its chart entry.
        QCOMPARE(fx.sound.calls, QStringList{"play WAV-TAB1/" + fx.chart().roma(right - 1) + " 1"});
        // The next question's error is counted anew.
        fx.answerWrong();
        QCOMPARE(fx.drill().session.ErrCount, 2);
    }

    // Yes in the result box starts the next drill once the last click has
    // returned, not inside it; the new instruction is hidden at once.
    void yesStartsNextDrill()
    {
        fx.settle(10);
        int results = 0;
        // Takes the place of the answer set in init(): Yes to the first result box and No to the
        // second. With Yes each time, play() at the end of this test would not finish.
        fx.dialogs.answer = [&](const ShownBox& b) {
            if (b.title != kResult)
                return b.defaultButton;
            return ++results == 1 ? MsgResult::Yes : MsgResult::No;
        };
        fx.load();
        fx.window->activateWindow();
        // hasFocus() below is true only in an active window, so the test waits until it is one.
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        fx.pressStart();
        const QList<int> first = fx.drill().session.QuestionList;
        for (int q = 0; q < 9; ++q)
            fx.answerRight();
        fx.sound.calls.clear();
        // The tenth answer bypasses fx.click(), which would run the posted call at once. This way
        // the state between the two drills can be checked: the result box is answered, the button
        // is up and one call is waiting.
        QTest::mouseClick(fx.c().uc[fx.rightCell()], Qt::LeftButton);
        QCOMPARE(results, 1);
        CheckBox* ck = fx.t().ckStart;
        QCOMPARE(ck->Value(), 0);
        QCOMPARE(fx.platform.posted.size(), 1);
        fx.platform.runPosted();

        QCOMPARE(ck->Value(), 1);
        QCOMPARE(ck->Caption(), QStringLiteral("&Stop"));
        QVERIFY(ck->hasFocus());
        QVERIFY(!fx.c().lHinweis->Visible());
        QCOMPARE(fx.drill().session.RestCount, 10);
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("10"));
        QCOMPARE(fx.drill().session.ErrCount, 0);
        // The new drill must draw its own questions and not repeat the list of the first.
        QVERIFY(fx.drill().session.QuestionList != first);
        QCOMPARE(fx.c().ulChr->Caption(), fx.chart().hira(fx.drill().session.QuestionList[0] - 1));
        QVERIFY(!fx.c().uoSys[0]->Enabled());
        // Air is the rating of the first drill, played without errors, and PlasticPipe opens the
        // next one. No other sound may come between or after them.
        QCOMPARE(fx.sound.played().mid(fx.sound.played().indexOf("WAV-SND/Air")),
                 (QStringList{"WAV-SND/Air", "WAV-SND/PlasticPipe"}));

        // Plays the second drill to its end, to show that a drill started from the result box can
        // be finished like the first.
        play(0);
        QCOMPARE(results, 2);
        QCOMPARE(ck->Value(), 0);
    }

    // A drill in kana speaks each question; the answer itself is silent.
    void kanaDrillSpeaksQuestions_data()
    {
        QTest::addColumn<bool>("table2");
        QTest::newRow("Katakana Tabelle 1") << false;
        QTest::newRow("Katakana Tabelle 2") << true;
    }
    void kanaDrillSpeaksQuestions()
    {
        QFETCH(bool, table2);
        fx.settle(10, false);
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.System"), QStringLiteral("1"));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Table"), table2 ? QStringLiteral("1") : QStringLiteral("0"));
        // The one queued No keeps the chart in the kana view. The answer function from init() is
        // taken out so that it does not reply with the default button instead. The result box is
        // not reached here, as only one question of ten is answered.
        fx.dialogs.answers = {MsgResult::No};  // no Romaji view
        fx.dialogs.answer = nullptr;
        fx.load();
        fx.pressStart();
        QCOMPARE(fx.c().lHinweis->Caption(), QStringLiteral("Finden Sie das passende Katakana ..."));
        const KanaChart& chart = fx.chart();
        const QString type = table2 ? QStringLiteral("WAV-TAB2") : QStringLiteral("WAV-TAB1");
        const QString first = chart.roma(fx.drill().session.CurEntry);
        // Cells up to 128 belong to Tabelle 1 and those above it to Tabelle 2, so a drill may only
        // ask for cells on its own side.
        QVERIFY(table2 ? fx.rightCell() > 128 : fx.rightCell() <= 128);
        QCOMPARE(fx.c().ulChr->Caption(), first);
        // The first question is spoken right after the sound of the start, before any click.
        QCOMPARE(fx.sound.calls, (QStringList{"play WAV-SND/PlasticPipe 0", "play " + type + "/" + first + " 1"}));

        fx.sound.calls.clear();
        fx.answerRight();
        // CurEntry has already moved on, so this is the Romaji of the next question. It is the
        // only call, which shows that the answered cell stayed silent.
        QCOMPARE(fx.sound.calls, QStringList{"play " + type + "/" + chart.roma(fx.drill().session.CurEntry) + " 1"});
        QCOMPARE(fx.c().ulChr->Caption(), chart.roma(fx.drill().session.CurEntry));
    }

    // Without speech nothing plays but the stop at the end; counting is the same.
    void speechOff()
    {
        fx.settle(10);
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Speech"), QStringLiteral("0"));
        fx.load();
        fx.pressStart();
        play(2);
        // The log is not cleared after the start, so this covers the whole drill: no opening
        // sound, no error sound for the two wrong clicks, no pronunciation and no rating.
        QCOMPARE(fx.sound.calls, (QStringList{"wait 0.5", "stop"}));
        QCOMPARE(fx.drill().session.ErrCount, 2);
        // value(0) gives an empty box if none was shown, so the check then fails instead of
        // reading past the list. Eight of ten questions without an error are 80,0%.
        QVERIFY(fx.boxes(kResult).value(0).text.contains("2 Fehler  und damit  80,0%"));
    }

    // Outside a drill a click speaks the entry and shows its other form.
    void lookUp_data()
    {
        QTest::addColumn<int>("sys");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("roma");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sound");
        QTest::newRow("Hiragana: romaji") << 0 << 0 << 0 << 2 << "i" << "WAV-TAB1/i";
        QTest::newRow("Hiragana, Romaji view: hiragana") << 0 << 0 << 1 << 2 << "い" << "WAV-TAB1/i";
        // The cells of Tabelle 2 go on counting after those of Tabelle 1. Cell 147 is chart entry
        // 146, ヴ with the Romaji vu.
        QTest::newRow("Katakana Tabelle 2: romaji") << 1 << 1 << 0 << 147 << "vu" << "WAV-TAB2/vu";
        QTest::newRow("Katakana Tabelle 2, Romaji view: katakana") << 1 << 1 << 1 << 147 << "ヴ" << "WAV-TAB2/vu";
    }
    void lookUp()
    {
        QFETCH(int, sys);
        QFETCH(int, tab);
        QFETCH(int, roma);
        QFETCH(int, cell);
        QFETCH(QString, shown);
        QFETCH(QString, sound);
        fx.settle(10, roma);
        for (int r = 16; r <= 33; ++r)
            fx.settings.values.insert(QStringLiteral("Silbenwerker\\Select/Row.%1").arg(r), QStringLiteral("1"));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.System"), QString::number(sys));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Table"), QString::number(tab));
        fx.load();
        fx.click(fx.c().uc[cell]);
        QCOMPARE(fx.c().ulChr->Caption(), shown);
        QCOMPARE(fx.sound.calls, QStringList{"play " + sound + " 1"});

        // With the sound switched off a look-up still has to show the other form; only the call to
        // the player is dropped.
        fx.c().ckSnd->setValue(0);
        fx.sound.calls.clear();
        fx.click(fx.c().uc[cell]);
        QCOMPARE(fx.c().ulChr->Caption(), shown);
        QVERIFY(fx.sound.calls.isEmpty());
    }

    // Every enabled cell of each table speaks a recording that exists, of
    // its own table: the last cell of Tabelle 1 (128) and the first of
    // Tabelle 2 (129) are where the two meet.
    void everyCellSpeaksItsOwnTable_data()
    {
        QTest::addColumn<int>("sys");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("cells");  // enabled cells with a Romaji
        // The counts agree with those of the chart: 107 entries have hiragana, and the katakana of
        // both tables, 112 + 92 = 204, are the 107 with both forms and the 97 with katakana only.
        QTest::newRow("Hiragana Tabelle 1") << 0 << 0 << 1 << 128 << 107;
        QTest::newRow("Katakana Tabelle 1") << 1 << 0 << 1 << 128 << 112;
        QTest::newRow("Katakana Tabelle 2") << 1 << 1 << 129 << 272 << 92;
    }
    void everyCellSpeaksItsOwnTable()
    {
        QFETCH(int, sys);
        QFETCH(int, tab);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, cells);
        fx.settle(10, false);
        // The row number is padded to two digits, so the keys run from Row.00 to Row.35. lookUp()
        // needs no padding because its rows begin at 16.
        for (int r = 0; r < 36; ++r)
            fx.settings.values.insert(QStringLiteral("Silbenwerker\\Select/Row.%1").arg(r, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("1"));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.System"), QString::number(sys));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Table"), QString::number(tab));
        fx.load();
        // The recordings go by table and not by writing system: Hiragana and Katakana of Tabelle 1
        // share one set.
        const QString type = first == 1 ? QStringLiteral("WAV-TAB1") : QStringLiteral("WAV-TAB2");
        QList<int> clicked;
        for (int k = first; k <= last; ++k) {
            // Blank and disabled cells are passed over. The total below catches the case where too
            // many of them are.
            if (!fx.c().uc[k]->Enabled() || fx.chart().roma(k - 1).isEmpty())
                continue;
            // Cleared before each click, so that the comparison also fails if a cell plays a
            // second sound.
            fx.sound.calls.clear();
            fx.click(fx.c().uc[k]);
            const QString roma = fx.chart().roma(k - 1);
            QCOMPARE(fx.sound.calls, QStringList{"play " + type + "/" + roma + " 1"});
            // The call compared above is only a name; loading it shows that a recording of that
            // name is really embedded.
            QVERIFY2(!EmbeddedResources::instance().load(type, roma).isEmpty(), qPrintable(type + "/" + roma));
            clicked << k;
        }
        QCOMPARE(clicked.size(), cells);
        // Makes sure that the last cell of Tabelle 1 took part and was not passed over, since a
        // slip by one at the border would show there first.
        if (first == 1)
            QCOMPARE(clicked.last(), 128);
    }
};

QTEST_MAIN(DrillAnswersTest)
#include "test_drill_answers.moc"
