/*
 * Checks the kana chart through the real main window running on test doubles. The tests mostly act
 * as a user would, by clicking the script and table options and setting the switches, then read
 * back the cells, the list of selected entries in SelList and the sounds recorded by the double. A
 * few reach into ChartView directly to set the kana font or colour cells. One fixture serves every
 * test, so init() builds a fresh window with empty settings before each, and no test depends on
 * the one before it.
 */
#include "WindowFixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// What a test compares of one cell, read from the button in one go so that a data row can state
// the whole expectation as a single value.
struct CellLook {
    QString caption;
    bool enabled;
    QString font;
    double size;
    bool bold;
};

CellLook look(const UniButton* b)
{
    return {b->Caption(), b->Enabled(), b->FontName(), b->FontSize(), b->FontBold()};
}

} // namespace

// Lets addColumn and QFETCH carry a CellLook in the test data. It stands outside the namespaces
// because the macro specialises a Qt template.
Q_DECLARE_METATYPE(CellLook)

class ChartViewTest : public QObject {
    Q_OBJECT

    WindowFixture fx;

    // Chooses script, table and view as a user would, through the controls.
    void mode(int sys, int tab, int roma)
    {
        // The order matters. Romaji is switched off first so that both clicks happen in the kana
        // view, and the script comes before the table because the table options are enabled only
        // in katakana. Asking for table 2 in hiragana therefore has no effect: the click lands on
        // a disabled option.
        fx.c().uckRoma->setValue(0);
        QTest::mouseClick(fx.c().uoSys[sys], Qt::LeftButton);
        QTest::mouseClick(fx.c().uoTab[tab], Qt::LeftButton);
        fx.c().uckRoma->setValue(roma);
    }

private slots:
    void init()
    {
        // load() builds a window only when there is none, so without this reset the old window
        // would be started again with the state the previous test left. The settings are emptied
        // before the new window is loaded, so it comes up with the defaults.
        fx.window.reset();
        fx.settings.values.clear();
        fx.sound.calls.clear();
        fx.load();
    }

    void startsInHiraganaTable1()
    {
        ChartControls& c = fx.c();
        QVERIFY(c.uoSys[0]->Value());
        QVERIFY(c.uoTab[0]->Value());
        // Hiragana has only the first table, so neither table option can be chosen, though the
        // first one stays selected.
        QVERIFY(!c.uoTab[0]->Enabled() && !c.uoTab[1]->Enabled());
        QCOMPARE(c.uckRoma->Value(), 0);
        for (int f = 1; f <= 6; ++f)
            QCOMPARE(c.fT[f]->Visible(), f <= 4);
        QCOMPARE(c.uc[1]->Caption(), QStringLiteral("あ"));
    }

    // The cells of each display mode: caption, enabled state and font.
    void displayModes_data()
    {
        QTest::addColumn<int>("sys");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("roma");
        QTest::addColumn<int>("cell");
        QTest::addColumn<CellLook>("expected");
        const QString tahoma = "Tahoma", comic = "Comic Sans MS";
        // Cells are numbered from 1, eight to a row, with rows counted from 0: entry 74 is row (74
        // - 1) / 8 = 9, column 2, the wi of the wa row. Table 1 ends at 128, so 129 is the first
        // cell of row 16 and of table 2.
        QTest::newRow("hira: kana in the kana font") << 0 << 0 << 0 << 1 << CellLook{"あ", true, tahoma, 19, false};
        QTest::newRow("hira: katakana-only cell empty") << 0 << 0 << 0 << 74 << CellLook{"", false, tahoma, 20.25, false};
        QTest::newRow("hira: block off by default") << 0 << 0 << 0 << 14 << CellLook{"きゃ", false, tahoma, 19, false};
        QTest::newRow("hira: voiced rows off by default") << 0 << 0 << 0 << 89 << CellLook{"が", false, tahoma, 19, false};
        QTest::newRow("hira+romaji: romaji") << 0 << 0 << 1 << 73 << CellLook{"wa", true, comic, 14, false};
        QTest::newRow("hira+romaji: (w)o has hiragana") << 0 << 0 << 1 << 77 << CellLook{"(w)o", true, comic, 14, false};
        QTest::newRow("hira+romaji: (w)i has none") << 0 << 0 << 1 << 74 << CellLook{"", false, tahoma, 20.25, false};
        QTest::newRow("hira+romaji: wya has none") << 0 << 0 << 1 << 78 << CellLook{"", false, tahoma, 20.25, false};
        QTest::newRow("kata T1: ヰ shown") << 1 << 0 << 0 << 74 << CellLook{"ヰ", true, tahoma, 19, false};
        QTest::newRow("kata T2: fixed size, bold") << 1 << 1 << 0 << 130 << CellLook{"イィ", true, tahoma, 15, true};
        QTest::newRow("kata T2: empty cell") << 1 << 1 << 0 << 129 << CellLook{"", false, tahoma, 20.25, false};
        QTest::newRow("kata T1+romaji: (w)i") << 1 << 0 << 1 << 74 << CellLook{"(w)i", true, comic, 14, false};
        QTest::newRow("kata T2+romaji: size 13") << 1 << 1 << 1 << 147 << CellLook{"vu", true, comic, 13, false};
        QTest::newRow("kata T2+romaji: row 16 block empty") << 1 << 1 << 1 << 134 << CellLook{"", false, tahoma, 20.25, false};
    }
    void displayModes()
    {
        QFETCH(int, sys);
        QFETCH(int, tab);
        QFETCH(int, roma);
        QFETCH(int, cell);
        QFETCH(CellLook, expected);
        mode(sys, tab, roma);
        const CellLook got = look(fx.c().uc[cell]);
        QCOMPARE(got.caption, expected.caption);
        QCOMPARE(got.enabled, expected.enabled);
        // An empty cell shows no glyph, so its font is not compared; the Tahoma 20.25 in those
        // data rows is not checked.
        if (!expected.caption.isEmpty()) {
            QCOMPARE(got.font, expected.font);
            QCOMPARE(got.size, expected.size);
            QCOMPARE(got.bold, expected.bold);
        }
        // Frames 1 to 4 belong to table 1, frames 5 and 6 to table 2. With tab 1 and f 5 both
        // sides are false, so the frame must be visible; with tab 1 and f 4 they differ, so it
        // must be hidden.
        for (int f = 1; f <= 6; ++f)
            QCOMPARE(fx.c().fT[f]->Visible(), (tab == 0) == (f <= 4));
        QCOMPARE(fx.c().uoTab[0]->Enabled(), sys == 1);
        // The selection holds entries of the table on show only, so a drill cannot ask for a
        // character the user does not see.
        for (int k : fx.view().SelList)
            QVERIFY(tab == 0 ? k <= 128 : k > 128);
    }

    void tableOptionsDisabledInHiragana()
    {
        // Starts from katakana table 2, the one state in which going to hiragana must also switch
        // the table back to 1.
        mode(1, 1, 0);
        QTest::mouseClick(fx.c().uoSys[0], Qt::LeftButton);
        QVERIFY(fx.c().uoTab[0]->Value());
        QTest::mouseClick(fx.c().uoTab[1], Qt::LeftButton);  // disabled: nothing happens
        QVERIFY(fx.c().uoTab[0]->Value());
        QVERIFY(fx.c().fT[1]->Visible());
        QCOMPARE(fx.c().uc[130]->Caption(), QString());
    }

    void defaultSelection()
    {
        const QList<int>& sel = fx.view().SelList;
        // Rows 0 to 6 give 7 x 5 = 35 entries, row 7 gives 3, row 8 gives 5, row 9 gives wa and
        // (w)o, and row 10 gives ん: 35 + 3 + 5 + 2 + 1 = 46.
        QCOMPARE(sel.size(), 46);
        QVERIFY(std::is_sorted(sel.begin(), sel.end()));
        for (int k : sel) {
            QVERIFY(RowOf(k) <= 10);
            QVERIFY(ColumnOf(k) <= 5);
        }
        QVERIFY(!sel.contains(58));  // row 7 column i is empty
    }

    void blockSwitchesMirrorEachOther()
    {
        ChartControls& c = fx.c();
        // Watches the switch that is not touched: setting 35 must carry over to 34 and raise its
        // Click exactly once, so the two do not keep triggering each other.
        QSignalSpy spy34(c.ckSel[34], &ButtonBase::Click);
        c.ckSel[35]->setValue(1);
        QCOMPARE(spy34.count(), 1);
        for (int i : {34, 35}) {
            QCOMPARE(c.ckSel[i]->Value(), 1);
            QCOMPARE(c.ckSel[i]->Caption(), QStringLiteral("ü"));
            QCOMPARE(c.ckSel[i]->ForeColor(), QColor(0, 127, 0));
        }
        // A block cell needs both its block switch and its row switch: 14 lies in row 1, which is
        // on, while 94 lies in row 11, which is off by default.
        QVERIFY(c.uc[14]->Enabled());                   // row 1, kya
        QVERIFY(!c.uc[94]->Enabled());                  // row 11 is off
        QVERIFY(fx.view().SelList.contains(14));
        QTest::mouseClick(c.ckSel[34], Qt::LeftButton);
        QCOMPARE(c.ckSel[35]->Value(), 0);
        QCOMPARE(c.ckSel[35]->Caption(), QStringLiteral("û"));
        QCOMPARE(c.ckSel[35]->ForeColor(), QColor(127, 0, 0));
        QVERIFY(!c.uc[14]->Enabled());
        QVERIFY(!fx.view().SelList.contains(14));
    }

    void rowSwitch()
    {
        ChartControls& c = fx.c();
        QSignalSpy spy(c.ckSel[1], &ButtonBase::Click);
        c.ckSel[1]->setValue(0);
        c.ckSel[1]->setValue(0);  // no change, no second run
        QCOMPARE(spy.count(), 1);
        // Row 1 covers entries 1 x 8 + 1 = 9 to 16.
        for (int k = 9; k <= 16; ++k) {
            QVERIFY(!c.uc[k]->Enabled());
            QVERIFY(!fx.view().SelList.contains(k));
        }
        c.ckSel[1]->setValue(1);
        QVERIFY(c.uc[9]->Enabled());
        QVERIFY(fx.view().SelList.contains(9));
        // Row 7 has empty cells: they stay disabled.
        c.ckSel[7]->setValue(0);
        c.ckSel[7]->setValue(1);
        QVERIFY(c.uc[57]->Enabled());
        QVERIFY(!c.uc[58]->Enabled());
    }

    // A screen reader says whether a row is on (the caption is a sign),
    // from the start, whether the settings changed the switch or not.
    void switchNames()
    {
        // The stored value is read while the window starts, so the window from init() has to go
        // before the setting is written.
        fx.window.reset();
        fx.settings.values.insert(QStringLiteral("Silbenwerker\\Select/Row.03"), QStringLiteral("0"));
        fx.load();
        auto name = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        ChartControls& c = fx.c();
        QCOMPARE(c.ckSel[3]->Value(), 0);
        QCOMPARE(c.ckSel[0]->Value(), 1);
        for (int i = 0; i < 36; ++i)
            QCOMPARE(name(c.ckSel[i]), c.ckSel[i]->Value() ? QStringLiteral("Zeile an") : QStringLiteral("Zeile aus"));
        QTest::mouseClick(c.ckSel[0], Qt::LeftButton);
        QCOMPARE(name(c.ckSel[0]), QStringLiteral("Zeile aus"));
        QCOMPARE(name(fx.form().training.tMax), QStringLiteral("Abzufragende Zeichen"));
    }

    // Switching off the last row disables its cell but leaves the list as it was, so SelList does
    // not become empty here and may name an entry whose cell is disabled.
    void selListKeepsItsContentWhenNothingIsOn()
    {
        for (int r = 0; r < 10; ++r)
            fx.c().ckSel[r]->setValue(0);
        QCOMPARE(fx.view().SelList, QList<int>{83});  // only ん is left
        fx.c().ckSel[10]->setValue(0);
        QCOMPARE(fx.view().SelList, QList<int>{83});
        QVERIFY(!fx.c().uc[83]->Enabled());
    }

    // Setting the value from code changes the switch and raises Click even while it is disabled;
    // only mouse input is blocked.
    void disabledSwitchIgnoresTheUserButNotTheProgram()
    {
        CheckBox* s = fx.c().ckSel[2];
        s->setEnabled(false);
        QSignalSpy spy(s, &ButtonBase::Click);
        QTest::mouseClick(s, Qt::LeftButton);
        QCOMPARE(spy.count(), 0);
        s->setValue(0);
        QCOMPARE(spy.count(), 1);
    }

    // The words spoken name what the chart shows afterwards.
    void spokenWords_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("katakana after hiragana") << "K" << QStringList{"WAV-TEXT/Katakana"};
        QTest::newRow("romaji on") << "R" << QStringList{"WAV-TEXT/Romaji"};
        QTest::newRow("romaji off in hiragana, once") << "Rr" << QStringList{"WAV-TEXT/Romaji", "WAV-TEXT/Hiragana"};
        QTest::newRow("romaji off in katakana") << "KRr"
                                                << QStringList{"WAV-TEXT/Katakana", "WAV-TEXT/Romaji", "WAV-TEXT/Katakana"};
        QTest::newRow("back to hiragana") << "KH" << QStringList{"WAV-TEXT/Katakana", "WAV-TEXT/Hiragana"};
        QTest::newRow("table switch is silent") << "K2" << QStringList{"WAV-TEXT/Katakana"};
        QTest::newRow("speech off") << "-KRr" << QStringList{};
    }
    void spokenWords()
    {
        QFETCH(QString, steps);
        // Words are spoken only while the window is visible, as hiddenWindowIsSilent() shows from
        // the other side.
        fx.window->show();
        ChartControls& c = fx.c();
        for (QChar s : steps) {
            switch (s.unicode()) {
            case 'K': QTest::mouseClick(c.uoSys[1], Qt::LeftButton); break;
            case 'H': QTest::mouseClick(c.uoSys[0], Qt::LeftButton); break;
            case '2': QTest::mouseClick(c.uoTab[1], Qt::LeftButton); break;
            case 'R': c.uckRoma->setValue(1); break;
            case 'r': c.uckRoma->setValue(0); break;
            case '-': c.ckSnd->setValue(0); break;
            }
        }
        QTEST(fx.sound.played(), "spoken");
        // Each recorded call ends with its asynchronous flag, and 1 means the call does not wait
        // for the sound to finish.
        for (const QString& call : fx.sound.calls)
            QVERIFY(call.endsWith(" 1"));  // all asynchronous
    }

    void hiddenWindowIsSilent()
    {
        fx.window->hide();
        QTest::mouseClick(fx.c().uoSys[1], Qt::LeftButton);
        fx.c().uckRoma->setValue(1);
        QVERIFY(fx.sound.calls.isEmpty());
    }

    void clearButRestoresEnabledCellsOnly()
    {
        ChartControls& c = fx.c();
        c.uc[1]->setBackColor(QColor(47, 239, 47));
        c.uc[89]->setBackColor(QColor(47, 239, 47));  // disabled (row 11 off)
        // Only enabled cells go back to grey. Cell 89 keeps its green, so a colour put on a
        // disabled cell outlasts this call.
        fx.view().ClearBut();
        QCOMPARE(c.uc[1]->BackColor(), QColor(208, 208, 208));
        QCOMPARE(c.uc[89]->BackColor(), QColor(47, 239, 47));
    }

    void fontInRomajiViewShowsSample()
    {
        fx.c().uckRoma->setValue(1);
        // Assigning kanaFont changes nothing on screen; SetFont() applies it. The panel takes only
        // the name from it, as its size follows the length of the text: 128 for one character, 96
        // for the two of きゃ, whatever the 19 or 20 here.
        fx.view().kanaFont = {"MS Gothic", 19, false};
        fx.view().SetFont();
        QCOMPARE(fx.c().ulChr->Caption(), QStringLiteral("り"));
        QCOMPARE(fx.c().ulChr->FontName(), QStringLiteral("MS Gothic"));
        QCOMPARE(fx.c().ulChr->FontSize(), 128.0);
        QVERIFY(fx.c().lHinweis->Visible());
        QCOMPARE(fx.c().lHinweis->Caption(), QStringLiteral("Schriftart:  MS Gothic"));
        // A character already shown is shown again in the next font.
        fx.view().SetChar(QStringLiteral("きゃ"));
        fx.view().kanaFont = {"Gulim", 20, false};
        fx.view().SetFont();
        QCOMPARE(fx.c().ulChr->Caption(), QStringLiteral("きゃ"));
        QCOMPARE(fx.c().ulChr->FontName(), QStringLiteral("Gulim"));
        QCOMPARE(fx.c().ulChr->FontSize(), 96.0);
    }

    void fontInKatakanaChangesOnlyTheName()
    {
        mode(1, 0, 0);
        fx.view().kanaFont = {"Gulim", 20, false};
        fx.view().SetFont();
        QCOMPARE(fx.c().uc[1]->FontName(), QStringLiteral("Gulim"));
        // Katakana cells keep their fixed 19 although the chosen font asks for 20.
        QCOMPARE(fx.c().uc[1]->FontSize(), 19.0);
        mode(0, 0, 0);
        QCOMPARE(fx.c().uc[1]->FontSize(), 20.0);  // hiragana takes the chosen size
    }

    void optionHandlersHideTheHint()
    {
        // Shows the hint by hand, so that the option click alone can be what hides it.
        fx.c().lHinweis->setVisible(true);
        QTest::mouseClick(fx.c().uoSys[1], Qt::LeftButton);
        QVERIFY(!fx.c().lHinweis->Visible());
    }
};

// Creates the QApplication before the test object, which the widgets of the fixture need.
QTEST_MAIN(ChartViewTest)
#include "test_chart_view.moc"
