// Starting and stopping drills through the real window: the row test, the
// start hints, locking, the states and the clock.
#include "DrillFixture.h"

using namespace sw;
using namespace sw::test;

namespace {

// Both hints carry this title, leading space included, so a search by title alone can't tell them
// apart; a test that counts them has to arrange that only one of the two can come up.
const QString kHint = QStringLiteral(" HINWEIS:");

QString rangeHintText()
{
    // Compared as a whole with the box text, so the double spaces, the blanks before each \r\n and
    // the blank third-last line all count.
    return QStringLiteral(
        "  Sie können den Lernbereich vor dem Start festlegen, indem Sie  \r\n"
        "  die Zeilen de-/aktivieren. So können Sie zum Beginn z.B. klein  \r\n"
        "  anfangen um nicht überfordert zu sein.  \r\n"
        "  \r\n"
        "  Möchten Sie vor dem Start den Lernbereich festlegen?  ");
}

QString romajiHintText()
{
    return QStringLiteral(
        "  Zum lernen sollte die Tabelle auf Romaji eingestell sein.  \r\n"
        "  Dabei werden Hiragana bzw. Katakana Zeichen abgefragt  \r\n"
        "  und Sie müssen die richtige Silbe als Romaji in der Tabelle  \r\n"
        "  finden. Ansonsten werden Silben abgefragt und Sie müssen  \r\n"
        "  das passende Zeichen finden. Zum schnelleren Lernen  \r\n"
        "  empfiehlt sich die erstere Methode. \r\n"
        " \r\n"
        "  Soll die Tabelle nun umgestellt werden?  ");
}

} // namespace

// Each test prepares the fixture with settle() and any settings of its own, then calls load(),
// then works the window. pressStart() presses one and the same button to start and to stop, so the
// number of presses so far decides what the next one does.
class DrillControlTest : public QObject {
    Q_OBJECT

    DrillFixture fx;

    // Every option, switch and the count field as the drill leaves them.
    void verifyUnlocked(bool katakana)
    {
        // Tabelle 1 and 2 can be chosen only under Katakana, hence the parameter. A failing check
        // here returns from this helper only; the calling test runs on and is still reported as
        // failed.
        ChartControls& c = fx.c();
        QVERIFY(c.uoSys[0]->Enabled() && c.uoSys[1]->Enabled());
        QCOMPARE(c.uoTab[0]->Enabled(), katakana);
        QCOMPARE(c.uoTab[1]->Enabled(), katakana);
        QVERIFY(c.uckRoma->Enabled());
        QVERIFY(fx.t().tMax->Enabled() && fx.t().lMax->Enabled());
        for (CheckBox* s : c.ckSel)
            QVERIFY(s->Enabled());
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the window or the settings of the one before.
    void init() { fx.reset(); }

    void rowTestFails_data()
    {
        QTest::addColumn<bool>("katakanaTable2");
        QTest::addColumn<QList<int>>("off");  // switches turned off before the start
        QList<int> table1Rows, table2Rows;
        // Switches 0 to 15 are the rows of Tabelle 1, 16 to 33 those of Tabelle 2; 34 is the block
        // switch and belongs to neither list.
        for (int r = 0; r <= 15; ++r)
            table1Rows << r;
        for (int r = 16; r <= 33; ++r)
            table2Rows << r;
        QTest::newRow("no row of Tabelle 1") << false << table1Rows;
        QTest::newRow("only the block switch on") << false << table1Rows;  // block switch turned on below
        // Rows 0 to 15 are not touched here, yet the start must be refused: rows of the table that
        // isn't shown don't count.
        QTest::newRow("Tabelle 2 shown, only Tabelle 1 rows on") << true << table2Rows;
    }
    void rowTestFails()
    {
        QFETCH(bool, katakanaTable2);
        QFETCH(QList<int>, off);
        fx.settle();
        fx.load();
        if (katakanaTable2) {
            // Katakana has to come first, because the table options are disabled under Hiragana
            // and a disabled option ignores the click.
            fx.click(fx.c().uoSys[1]);
            fx.click(fx.c().uoTab[1]);
        }
        for (int r : off)
            fx.c().ckSel[r]->setValue(0);
        // The row's tag steers the test: without the word "block" in it, this case would silently
        // turn into a repeat of the first one.
        if (QByteArray(QTest::currentDataTag()).contains("block"))
            fx.c().ckSel[34]->setValue(1);
        // Setting up the switches may have left entries; from here on the list holds only what the
        // refused start causes.
        fx.sound.calls.clear();

        fx.pressStart();
        QCOMPARE(fx.dialogs.shown.size(), 1);
        const ShownBox& b = fx.dialogs.shown[0];
        QCOMPARE(b.text, QStringLiteral("  Es muß mindstens 1 Zeile aktiv sein!  "));
        QCOMPARE(b.title, QStringLiteral(" FEHLER:"));
        QCOMPARE(b.icon, MsgIcon::Exclamation);
        QCOMPARE(b.buttons, MsgButtons::Ok);
        CheckBox* ck = fx.t().ckStart;
        // The press itself sets the button down, so the refusal has to put it back to 0 along with
        // its caption.
        QCOMPARE(ck->Value(), 0);
        QCOMPARE(ck->Caption(), QStringLiteral("&Start"));
        QVERIFY(ck->Enabled());
        verifyUnlocked(katakanaTable2);
        QVERIFY(fx.sound.calls.isEmpty());
    }

    // Only once per user: Yes leaves the button up, and the answer is kept
    // over a restart of the program.
    void rangeHint()
    {
        fx.settle();
        // Without this entry the hint counts as not yet shown. It has to go before load().
        fx.settings.values.remove(QStringLiteral("Silbenwerker/Info.Select"));
        // Yes means the user wants to choose rows first, so the start is abandoned; No, the
        // default button, would go on with the drill.
        fx.dialogs.answers = {MsgResult::Yes};
        fx.dialogs.answer = nullptr;
        fx.load();

        fx.pressStart();
        QCOMPARE(fx.dialogs.shown.size(), 1);
        const ShownBox& b = fx.dialogs.shown[0];
        QCOMPARE(b.text, rangeHintText());
        QCOMPARE(b.title, kHint);
        QCOMPARE(b.icon, MsgIcon::Information);
        QCOMPARE(b.buttons, MsgButtons::YesNo);
        QCOMPARE(b.defaultButton, MsgResult::No);
        CheckBox* ck = fx.t().ckStart;
        QCOMPARE(ck->Value(), 0);
        QCOMPARE(ck->Caption(), QStringLiteral("&Start"));
        QCOMPARE(ck->ForeColor(), QColor(0, 79, 0));
        QCOMPARE(ck->BackColor(), QColor(176, 231, 176));
        QVERIFY(ck->Enabled());
        verifyUnlocked(false);
        QVERIFY(fx.sound.played().isEmpty());

        fx.window->close();
        // Checked after the window has closed and before it is destroyed. The settings belong to
        // the fixture and outlive the window, so the load() further down finds the "1" as a
        // restarted program would.
        QCOMPARE(fx.settings.values.value(QStringLiteral("Silbenwerker/Info.Select")), QStringLiteral("1"));
        fx.window.reset();
        fx.dialogs.shown.clear();
        fx.answerResult(MsgResult::No);
        fx.load();
        fx.pressStart();
        QVERIFY(fx.boxes(kHint).isEmpty());
        QCOMPARE(fx.t().ckStart->Value(), 1);
    }

    // With the chart in kana the suggestion comes at every other start.
    void romajiSuggestionRhythm()
    {
        // The false leaves the chart in kana, which the suggestion depends on.
        fx.settle(10, false);
        fx.load();
        QList<int> shownAt;
        for (int start = 1; start <= 5; ++start) {
            // Assigned afresh in each round, not appended: starts 2 and 4 show no box and would
            // otherwise leave their unused answer behind.
            fx.dialogs.answers = {MsgResult::No};
            fx.dialogs.answer = nullptr;
            const qsizetype before = fx.dialogs.shown.size();
            fx.pressStart();
            QCOMPARE(fx.t().ckStart->Value(), 1);
            // A grown list means that this start brought up a box. Start 1 asks, 2 is skipped, 3
            // asks again, which gives 1, 3, 5.
            if (fx.dialogs.shown.size() > before)
                shownAt << start;
            fx.pressStart();  // stop
            QCOMPARE(fx.t().ckStart->Value(), 0);
        }
        QCOMPARE(shownAt, (QList<int>{1, 3, 5}));
        const ShownBox& b = fx.dialogs.shown[0];
        QCOMPARE(b.text, romajiHintText());
        QCOMPARE(b.title, kHint);
        QCOMPARE(b.icon, MsgIcon::Information);
        QCOMPARE(b.defaultButton, MsgResult::Yes);
        // Five times No: the drill started each time, but the view was never switched.
        QCOMPARE(fx.c().uckRoma->Value(), 0);
    }

    // Yes switches to the Romaji view and pauses; a start in that view asks
    // nothing and leaves the flag unset, so the next start in kana asks.
    void romajiSuggestionYes()
    {
        fx.settle(10, false);
        fx.load();
        fx.pressStart();
        QCOMPARE(fx.c().uckRoma->Value(), 1);
        QCOMPARE(fx.c().uc[1]->Caption(), QStringLiteral("a"));
        QCOMPARE(fx.c().lHinweis->Caption(), QStringLiteral("Klicken Sie die passende Silbe an ..."));
        QVERIFY(fx.c().lHinweis->Visible());
        const QStringList calls = fx.sound.calls;
        const qsizetype romaji = calls.indexOf("play WAV-TEXT/Romaji 1");
        // indexOf gives -1 if the announcement is missing, and the two lookups below would then
        // read entries 0 and 1 instead. value() itself yields an empty string past the end.
        QVERIFY(romaji >= 0);
        QCOMPARE(calls.value(romaji + 1), QStringLiteral("wait 0.5"));
        QCOMPARE(calls.value(romaji + 2), QStringLiteral("play WAV-SND/PlasticPipe 1"));
        fx.pressStart();  // stop

        // Start 1 asked and set the flag. This start, in the Romaji view, asks nothing but clears
        // it, so the third start, back in kana, asks again and the count goes from 1 to 2. Had the
        // flag stayed set, it would remain 1.
        fx.pressStart();  // in the Romaji view: the skip flag is used up
        fx.pressStart();
        QCOMPARE(fx.boxes(kHint).size(), 1);
        fx.c().uckRoma->setValue(0);
        fx.pressStart();
        QCOMPARE(fx.boxes(kHint).size(), 2);
    }

    void lockAndStopByHand_data()
    {
        QTest::addColumn<bool>("katakana");
        QTest::newRow("Hiragana") << false;
        QTest::newRow("Katakana") << true;
    }
    void lockAndStopByHand()
    {
        QFETCH(bool, katakana);
        fx.settle(10);
        fx.load();
        // hasFocus() is true only in an active window, so the focus checks below depend on this
        // wait.
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        if (katakana)
            fx.click(fx.c().uoSys[1]);
        fx.pressStart();

        ChartControls& c = fx.c();
        CheckBox* ck = fx.t().ckStart;
        QCOMPARE(ck->Value(), 1);
        QCOMPARE(ck->Caption(), QStringLiteral("&Stop"));
        QCOMPARE(ck->ForeColor(), QColor(79, 0, 0));
        QCOMPARE(ck->BackColor(), QColor(231, 183, 183));
        QVERIFY(ck->Enabled());
        QVERIFY(ck->hasFocus());
        // The list holds plain QWidget pointers because options, switches, field and label have
        // different types; hence isEnabled() and not Enabled().
        for (QWidget* w : std::initializer_list<QWidget*>{c.uoSys[0], c.uoSys[1], c.uoTab[0], c.uoTab[1], c.uckRoma,
                                                           fx.t().tMax, fx.t().lMax})
            QVERIFY(!w->isEnabled());
        for (CheckBox* s : c.ckSel)
            QVERIFY(!s->Enabled());
        // The sound switch is the exception: it stays usable while a drill runs.
        QVERIFY(c.ckSnd->Enabled());
        QCOMPARE(fx.t().lLernen->BackColor(), QColor(0, 127, 0));
        QCOMPARE(fx.t().lLernen->ForeColor(), QColor(223, 255, 223));
        QCOMPARE(fx.t().lErrL->ForeColor(), QColor(0, 127, 0));
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("10"));
        QCOMPARE(fx.drill().session.QuestionList.size(), 10);

        fx.answerRight();
        // Taken before the wrong answer, which makes the drill mark this cell, the one that should
        // have been clicked, in green.
        const int marked = fx.rightCell();
        fx.answerWrong();
        QCOMPARE(c.uc[marked]->BackColor(), QColor(47, 239, 47));
        fx.sound.calls.clear();
        fx.pressStart();  // stop

        QCOMPARE(fx.sound.calls, QStringList{"play WAV-SND/PlasticPipeSlow 1"});
        QCOMPARE(ck->Value(), 0);
        QCOMPARE(ck->Caption(), QStringLiteral("&Start"));
        QCOMPARE(ck->ForeColor(), QColor(0, 79, 0));
        QCOMPARE(ck->BackColor(), QColor(176, 231, 176));
        QVERIFY(ck->Enabled() && ck->hasFocus());
        // Stopping takes the mark off again, while the figures stay: one right answer leaves 9 of
        // 10, and the wrong one adds an error without lowering the rest.
        QCOMPARE(c.uc[marked]->BackColor(), QColor(208, 208, 208));
        QVERIFY(!c.lHinweis->Visible());
        QCOMPARE(fx.t().lRest->Caption(), QStringLiteral("9"));
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));
        QCOMPARE(fx.t().lLernen->Caption(), QStringLiteral(" Lernen"));
        // Compared with the neighbouring title, not with fixed colours: once idle, both frames
        // look alike.
        QCOMPARE(fx.t().lLernen->BackColor(), fx.t().lSystem->BackColor());
        QCOMPARE(fx.t().lLernen->ForeColor(), fx.t().lSystem->ForeColor());
        verifyUnlocked(katakana);
        QVERIFY(fx.boxes(QStringLiteral(" ERGEBNIS:")).isEmpty());
    }

    // Cell clicks arriving while the start lets events run are ignored: the
    // last drill, stopped at its last question, must not end again.
    void clicksDuringSetupIgnored()
    {
        fx.settle(10);
        fx.load();
        fx.pressStart();
        // Nine of ten answered leaves a rest of 1, so one more accepted right click would end the
        // drill and bring up the result.
        for (int q = 0; q < 9; ++q)
            fx.answerRight();
        QCOMPARE(fx.drill().session.RestCount, 1);
        fx.pressStart();  // stop at the last question
        const int oldRight = fx.rightCell();
        int runs = 0;
        fx.platform.onProcessEvents = [&] {
            ++runs;
            // The first click would finish the old drill if it were accepted, the second would add
            // an error. Both are sent from inside the start, before the new questions are being
            // asked.
            fx.click(fx.c().uc[oldRight]);
            fx.click(fx.c().uc[fx.wrongCell()]);
        };
        fx.sound.calls.clear();
        fx.pressStart();
        fx.platform.onProcessEvents = nullptr;

        // Proves that the clicks were really sent, in both places where the start lets events run;
        // otherwise the checks below would pass for nothing.
        QCOMPARE(runs, 2);
        QVERIFY(fx.boxes(QStringLiteral(" ERGEBNIS:")).isEmpty());
        QCOMPARE(fx.t().ckStart->Value(), 1);
        QCOMPARE(fx.drill().session.RestCount, 10);
        QCOMPARE(fx.drill().session.ErrCount, 0);
        QVERIFY(!fx.sound.played().contains("WAV-SND/Spica"));
        QVERIFY(fx.c().lHinweis->Visible());
    }

    void waitingTextWhileShuffling()
    {
        fx.settle(10);
        fx.load();
        QStringList seen;
        fx.platform.onProcessEvents = [&] {
            // A hidden label is recorded as an empty string, so the right caption on an invisible
            // label fails too.
            seen << (fx.c().lHinweis->Visible() ? fx.c().lHinweis->Caption() : QString());
        };
        fx.pressStart();
        QCOMPARE(seen, (QStringList{"Mische, bitte warten ...", "Mische, bitte warten ..."}));
    }

    // The title of the training frame counts the seconds of the drill.
    void clock()
    {
        fx.settle(10);
        fx.load();
        QTimer* timer = fx.t().Timer1;
        QVERIFY(timer->isActive());
        // Four ticks a second keep the shown second from lagging by more than about a quarter of a
        // second.
        QCOMPARE(timer->interval(), 250);
        Label* title = fx.t().lLernen;
        const QString prefix = QStringLiteral(" Lernen gestartet.  Ihre Zeit: ");

        // An earlier drill's start time is not shown while the next one is set up.
        fx.pressStart();
        fx.pressStart();
        // An hour passes between the drills. A start time left over from the first would show as
        // 01:00:00 or more during the set-up.
        fx.platform.advance(3600 * 1000);
        QStringList during;
        fx.platform.onProcessEvents = [&] {
            fx.drill().Timer1_Timer();
            during << title->Caption();
        };
        fx.pressStart();
        fx.platform.onProcessEvents = nullptr;
        QCOMPARE(during.value(0), prefix + "00:00:00");

        // Each number is added to the clock, not counted from the start: 999 + 1 makes the first
        // full second, 1250 ms still shows 1, 90000 ms gives 00:01:30 and 3690000 ms gives
        // 01:01:30. Parts of a second are dropped.
        const QList<QPair<int, QString>> steps{{0, "00:00:00"},   {999, "00:00:00"},  {1, "00:00:01"},
                                               {250, "00:00:01"}, {88750, "00:01:30"}, {3600000, "01:01:30"}};
        for (const auto& [ms, shown] : steps) {
            fx.platform.advance(ms);
            fx.drill().Timer1_Timer();
            QCOMPARE(title->Caption(), prefix + shown);
        }
        fx.pressStart();  // stop
        QCOMPARE(title->Caption(), QStringLiteral(" Lernen"));
        // A tick that arrives after the stop must not bring the time back into the title.
        fx.drill().Timer1_Timer();
        QCOMPARE(title->Caption(), QStringLiteral(" Lernen"));
    }

    // The drill's state at every point where it lets the outside run: it
    // agrees with the start button, and each way out of a phase lands in
    // the right one.
    void statesFollowTheButton()
    {
        fx.settle(10);
        fx.settings.values.remove(QStringLiteral("Silbenwerker/Info.Select"));
        fx.load();
        QStringList trace;
        auto mark = [&](const QString& where) {
            // Indexed by the numeric value of the state, so the names have to follow the order of
            // the enum and grow with it.
            static const char* const names[] = {"Idle", "SettingUp", "Asking", "Rating"};
            trace << where + " " + names[int(fx.drill().state())] + " " +
                         QString::number(fx.t().ckStart->Value());
        };
        int results = 0;
        fx.dialogs.answer = [&](const ShownBox& b) {
            // Recorded before the answer is given, so the entry shows the state while the box is
            // open.
            mark(b.title.trimmed());
            // The first result is answered with Yes, which starts another drill without a press of
            // the button; the second with No, which ends in Idle.
            if (b.title == QLatin1String(" ERGEBNIS:"))
                return ++results == 1 ? MsgResult::Yes : MsgResult::No;
            return b.title == kHint ? MsgResult::Yes : MsgResult::Ok;  // the range hint cancels
        };
        fx.platform.onProcessEvents = [&] { mark("events"); };
        auto answerAll = [&] {
            for (int q = 0; q < 10; ++q)
                fx.answerRight();
        };

        mark("loaded");
        fx.pressStart();
        mark("cancelled");
        fx.pressStart();
        mark("started");
        answerAll();  // rated, then Yes
        mark("again");
        fx.pressStart();
        mark("stopped");
        fx.pressStart();
        answerAll();  // rated, then No
        mark("ended");
        for (int r = 0; r <= 15; ++r)
            fx.c().ckSel[r]->setValue(0);
        fx.pressStart();
        mark("refused");

        // One set-up lets events run twice, so each start that gets that far adds this pair. The
        // cancelled and the refused start add none.
        const QStringList running{"events SettingUp 1", "events SettingUp 1"};
        // The button is down while the hint is open, but already up for the result and the row
        // error. The error is also reported in Idle, so the row test comes before the set-up
        // phase.
        const QStringList expected = QStringList{"loaded Idle 0", "HINWEIS: SettingUp 1", "cancelled Idle 0"} +
                                     running + QStringList{"started Asking 1", "ERGEBNIS: Rating 0"} + running +
                                     QStringList{"again Asking 1", "stopped Idle 0"} + running +
                                     QStringList{"ERGEBNIS: Rating 0", "ended Idle 0", "FEHLER: Idle 0", "refused Idle 0"};
        QCOMPARE(trace, expected);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the definition.
QTEST_MAIN(DrillControlTest)
#include "test_drill_control.moc"
