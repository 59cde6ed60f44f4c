#include "Doubles.h"
#include "RecordFixture.h"
#include "chart/KanaChart.h"
#include "lernstand/HeatMap.h"
#include "lernstand/HistoryChart.h"
#include "lernstand/LernstandWindow.h"
#include "platform/ResourceStore.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QApplication>
#include <QTimer>
#include <QFile>
#include <QHeaderView>
#include <QTreeWidget>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sw;
using namespace sw::test;

namespace {

// Entry numbers count from 1 and are the same for both scripts: NU is ぬ in a Hiragana drill and ヌ
// in a Katakana one. The chart's own lists count from 0, so hira() is asked with the entry less
// one.
constexpr int A = 1, KA = 9, NU = 35, NE = 36, ME = 52, I = 2, KI = 10, SA = 17;

// Three Hiragana drills getting better: ぬ is confused with め and ね, か is slow.
void PrepareRecord(RecordStore& s)
{
    // Each click is question, entry asked, entry clicked, milliseconds; clicks with the same
    // question number are tries at one question. ぬ is asked in questions 1 and 5 and missed in
    // both. The closing 2 and 15000 are handed in as the drill's result, not summed from the
    // clicks: the history shows (5 - 2) / 5 = 60 % and 15000 / 5 = 3.0 s.
    Play(s, Info(0, false, 5),
         {{1, NU, ME, 2000}, {1, NU, ME, 3000}, {1, NU, NU, 4000}, {2, A, A, 800}, {3, ME, NU, 1000},
          {3, ME, ME, 2000}, {4, KA, KA, 6000}, {5, NU, NE, 1000}, {5, NU, NU, 4000}},
         2, 15000);
    // ぬ is asked twice more without error, which brings it to 4 questions, 2 of them wrong, and 7
    // clicks over the whole record. 12500 ms over 5 questions give the history's 2.5 s.
    Play(s, Info(0, false, 5, kDay1.addDays(1)),
         {{1, NU, NU, 4000}, {2, A, A, 800}, {3, KA, KA, 6000}, {4, A, A, 800}, {5, NU, NU, 4000}}, 0, 12500);
    // め is right here after its miss in the first drill, so it stands at 1 wrong of 2. The history
    // gets 100 % and 4000 / 2 = 2.0 s.
    Play(s, Info(0, false, 2, kDay1.addDays(2)), {{1, ME, ME, 2000}, {2, KA, KA, 6000}}, 0, 4000);
}

// Two scripts, two views: Hiragana with kana cells, then Hiragana and
// Katakana in the Romaji view, each drill one wrong click.
void PrepareTwoScripts(RecordStore& s)
{
    // 1 wrong of 4 gives 75 %, and 8000 / 4 gives the 2,00 s of the last drill's line. The clicks'
    // own times add up to 5300 only, so a mean taken from them would not match.
    Play(s, Info(0, false, 4), {{1, NU, ME, 900}, {1, NU, NU, 2000}, {2, A, A, 800}, {3, KA, KA, 900}, {4, I, I, 700}},
         1, 8000);
    // The only Hiragana drill of the Romaji view: 1 wrong of 2 is 50 %, 3000 / 2 is 1,50 s. It
    // leaves ぬ out, so that ぬ must turn grey when the view is narrowed to Romaji.
    Play(s, Info(0, true, 2, kDay1.addDays(1)), {{1, KI, SA, 900}, {1, KI, KI, 1500}, {2, A, A, 800}}, 1, 3000);
    // The same entry numbers as in the first drill, but in Katakana. A query that forgets the
    // script would add this miss to ぬ → め.
    Play(s, Info(1, true, 1, kDay1.addDays(2)), {{1, NU, ME, 700}, {1, NU, NU, 1200}}, 1, 2500);
}

// Renders the whole widget anew on each call and reads one point. The point is in widget
// coordinates, which match the image's pixels at a device pixel ratio of 1.
QColor Pixel(QWidget* w, const QPoint& p)
{
    return w->grab().toImage().pixelColor(p);
}

} // namespace

// The fixture's members live through all tests. The chart is loaded once and only read, record
// files are kept apart by freshPath(), but state_ carries settings from one test to the next; a
// test that depends on its contents clears it or brings its own.
class LernstandTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts the record files handed out, so that no two tests or data rows share one.
    int n_ = 0;
    KanaChart chart_;
    MemorySettings state_;
    // Gives a new path on each call: r1/record.sqlite, then r2/record.sqlite and so on. The folder
    // is not made here; opening a RecordStore on the path has to make it. Call it once and keep
    // the result where the same file is opened again.
    QString freshPath() { return dir_.filePath(QStringLiteral("r%1/record.sqlite").arg(++n_)); }

private slots:
    void initTestCase()
    {
        // A locale without German: the window's figures stay German.
        QLocale::setDefault(QLocale::c());
        chart_ = LoadData(EmbeddedResources::instance());
    }

    // Hue tells errors and brightness tells time. Hue falls from 120 (green) without errors to 0
    // (red) at half wrong and stays there; a quarter wrong lies halfway, at 60. Brightness falls
    // from 245 at 1500 ms or less to 145 at 5000 ms or more: 3250 ms is the middle, 245 - 100 *
    // 1750 / 3500 = 195.
    void heatColours_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<qint64>("medianMs");
        QTest::addColumn<QColor>("colour");
        // The test data must have exactly the column's type, hence qint64(0) and not a plain 0.
        // Without a question there is neither share nor time, so a fixed grey stands for it.
        QTest::newRow("not practised") << 0 << 0 << qint64(0) << QColor(208, 208, 208);
        QTest::newRow("no errors, fast") << 4 << 0 << qint64(800) << QColor::fromHsv(120, 150, 245);
        QTest::newRow("no errors, slowest") << 4 << 0 << qint64(8000) << QColor::fromHsv(120, 150, 145);
        QTest::newRow("quarter wrong") << 4 << 1 << qint64(800) << QColor::fromHsv(60, 150, 245);
        QTest::newRow("half wrong") << 4 << 2 << qint64(800) << QColor::fromHsv(0, 150, 245);
        // All wrong gives the same hue as half wrong: the share is cut off at one half and does
        // not run below 0.
        QTest::newRow("all wrong, half slow") << 4 << 4 << qint64(3250) << QColor::fromHsv(0, 150, 195);
    }
    void heatColours()
    {
        QFETCH(int, questions);
        QFETCH(int, wrong);
        QFETCH(qint64, medianMs);
        QFETCH(QColor, colour);
        EntryStats s;
        s.entry = 1;
        s.questions = questions;
        s.wrong = wrong;
        s.medianMs = medianMs;
        QCOMPARE(HeatColour(s).rgb(), colour.rgb());
    }

    void heatMapPaintsEachCellByItsRecord()
    {
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.resize(900, 700);
        w.show();
        HeatMap* map = w.heatMap();
        // The map starts on the Hiragana and the first table, with no setView() call before.
        QCOMPARE(map->shownEntries().size(), 107);  // Tabelle 1 cells with a hiragana
        // ぬ: 4 questions, 2 wrong -> red; か: no error but 6 s -> dark green.
        const QList<QPair<int, QColor>> expected = {
            {NU, QColor::fromHsv(0, 150, 245 - int(100 * 2500 / 3500.0 + 0.5))},
            {ME, QColor::fromHsv(0, 150, 245 - int(100 * 500 / 3500.0 + 0.5))},
            {A, QColor::fromHsv(120, 150, 245)},
            {KA, QColor::fromHsv(120, 150, 145)},
            {I, QColor(208, 208, 208)},
        };
        // One picture serves all the cells. Each is checked twice, by the colour the map reports
        // and by the pixel it paints, so a correct figure painted into the wrong cell is noticed
        // too.
        const QImage image = map->grab().toImage();
        for (const auto& [entry, colour] : expected) {
            QCOMPARE(map->cellColour(entry).rgb(), colour.rgb());
            // Two pixels in from the corner lies inside the cell's edge and outside the kana drawn
            // in its middle.
            QCOMPARE(image.pixelColor(map->cellRect(entry).topLeft() + QPoint(2, 2)).rgb(), colour.rgb());
        }
        // Hit test and layout must agree: the middle of a cell's rectangle leads back to the same
        // entry.
        QCOMPARE(map->entryAt(map->cellRect(ME).center()), ME);
        const QString tip = map->cellToolTip(NU);
        QVERIFY2(tip.startsWith(QStringLiteral("ぬ  nu\n4 Fragen, davon 2 falsch (50 %)")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("7 Klicks")), qPrintable(tip));
        QVERIFY(map->cellToolTip(I).contains(QStringLiteral("Noch nicht geübt")));

        // Katakana: nothing practised; Hiragana has no Tabelle 2.
        w.setView(1, std::nullopt, 1);
        QCOMPARE(map->shownEntries().size(), 92);
        // Entry numbers are shared by both scripts, so a single coloured cell here would mean that
        // Hiragana answers had slipped into the Katakana map.
        for (int entry : map->shownEntries())
            QCOMPARE(map->cellColour(entry).rgb(), kUnpractisedColour.rgb());
        // Table 1 is asked for and table 0 is what the window then reports: setView() falls back
        // instead of showing an empty map.
        w.setView(0, std::nullopt, 1);
        QCOMPARE(w.table(), 0);

        w.tabs()->setCurrentIndex(0);
        w.setView(0, std::nullopt, 0);
        // The pictures are saved under a relative name and land in the working folder, which must
        // be writable or the test fails here.
        QVERIFY(w.grab().save(QStringLiteral("lernstand-tabelle.png")));
    }

    // The reviews' tab: what is due today and in the next 14 days on the
    // window's clock, the days practised in a row, the heat map by recall
    // now, and the settings kept beside the record and applied to it.
    void reviewsTab_data()
    {
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("streak");
        // The three rows share one set of drills and move only the window's clock. か, answered
        // wrong, is due after one day; after 40 days all three Hiragana cards are. The streak
        // still stands at 3 on the next day, since a day not yet practised does not break it
        // before it is over.
        QTest::newRow("the day of the drills") << 0 << QStringLiteral("Heute fällig: 0") << QStringLiteral("Tage in Folge geübt: 3");
        QTest::newRow("the next day, not yet practised")
            << 1 << QStringLiteral("Heute fällig: 1") << QStringLiteral("Tage in Folge geübt: 3");
        QTest::newRow("after a pause") << 40 << QStringLiteral("Heute fällig: 3") << QStringLiteral("Tage in Folge geübt: 0");
    }

    void reviewsTab()
    {
        QFETCH(int, daysLater);
        QFETCH(QString, due);
        QFETCH(QString, streak);
        static const FixedOffset utc(0);
        // Each row ends with a retention of 0.80 in the shared settings. Left there, it would
        // change the due days of the next row.
        state_.values.clear();
        RecordStore store(freshPath());
        // Days are cut at midnight UTC whatever the machine's zone is. It is set before the first
        // drill, since the cards count in whole days.
        store.setReviewClock(utc);
        const QDateTime day = QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());  // a Monday
        // Drills on three days in a row and one before a gap; the last one
        // asks ぬ and あ right and か wrong.
        Play(store, Info(1, false, 1, day.addDays(-5)), {{1, KA, KA, 900}}, 0, 900);
        // If a started drill counted as practice, the streak would be 4 days and not 3.
        store.drillStarted(Info(1, false, 1, day.addDays(-3)));  // left unfinished: no day practised
        Play(store, Info(1, false, 1, day.addDays(-2)), {{1, KA, KA, 900}}, 0, 900);
        Play(store, Info(1, false, 1, day.addDays(-1)), {{1, KA, KA, 900}}, 0, 900);
        // か is missed at first and then found. The first try decides, so it comes back tomorrow
        // although the question ended right.
        Play(store, Info(0, false, 3, day), {{1, NU, NU, 900}, {2, A, A, 800}, {3, KA, ME, 900}, {3, KA, KA, 1900}}, 1, 4000);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        // The window gets a clock of its own, fixed for the row. The lambda holds the time by
        // value and so does not depend on this scope.
        const qint64 now = day.addDays(daysLater).toMSecsSinceEpoch();
        w.setClock([now] { return now; });
        QCOMPARE(w.tabs()->tabText(3), QStringLiteral("&Wiederholungen"));
        QCOMPARE(w.dueLine(), due);
        QCOMPARE(w.streakLine(), streak);
        const QStringList days = w.forecastLines();
        QCOMPARE(days.size(), 14);
        // A forecast line starts with the date as in "Mo. 02.03.", ten characters, followed by a
        // colon and the count that the sum below picks out. Its first day is the clock's today,
        // not the day of the drills.
        QCOMPARE(days[0].left(10), QLocale(QLocale::German).toString(day.date().addDays(daysLater), QStringLiteral("ddd dd.MM.")));
        int total = 0;
        for (const QString& d : days)
            total += d.section(QStringLiteral(": "), 1).toInt();
        // In the last row the cards were due long before the first day listed. The sum is still 3,
        // so overdue cards are part of the forecast.
        QCOMPARE(total, 3);  // every Hiragana card falls due within two weeks
        if (daysLater == 0)
            QCOMPARE(days[1].section(QStringLiteral(": "), 1), QStringLiteral("1"));  // the wrong one, tomorrow

        // By recall: just asked, fully known; never asked, grey.
        QVERIFY(!w.heatMap()->showsRecall());
        // Index 0 colours by errors, index 1 by recall. The choice works at once, without
        // refresh().
        w.colourBox()->setCurrentIndex(1);
        // Kept in a variable because nu points to a card got from it. It also holds the cards as
        // they were before the retention changes below.
        const CardBook book = store.cards();
        const CardState* nu = book.find({NU, 0, 0});
        QVERIFY(nu);
        // The chance of recall is taken for the day of the window's clock. Measured on the last
        // day asked it would be the same in all rows and would not show whether the window uses
        // its clock.
        const double recall = book.retrievability(*nu, nu->lastDay + daysLater);
        QCOMPARE(w.heatMap()->cellColour(NU), RecallColour(recall));
        QCOMPARE(w.heatMap()->cellColour(SA), kUnpractisedColour);
        // Asked on the same day, the card is fully known, which is the green end of the recall
        // scale.
        if (daysLater == 0)
            QCOMPARE(RecallColour(recall), QColor::fromHsv(120, 150, 235));

        // A lower retention waits longer; kept beside the record.
        const int before = nu->dueDay();
        // Setting the value is all it takes. The window writes the setting, with two decimals and
        // a point, hands it to the store and has the due days worked out anew.
        w.retentionBox()->setValue(0.80);
        QCOMPARE(state_.values.value(QStringLiteral("Lernstand/Reviews.Retention")), QStringLiteral("0.80"));
        QCOMPARE(store.retention(), 0.80);
        QVERIFY(store.cards().find({NU, 0, 0})->dueDay() > before);
        // The cards kept in the store must equal those rebuilt from the stored answers. A
        // retention applied only to later answers would break this.
        QVERIFY(store.cards() == store.cardsFromAnswers());
        w.newCardsBox()->setValue(7);
        // Both settings are read back together, so that writing one is seen not to reset the
        // other.
        QCOMPARE(ReadReviewSettings(state_).newPerDay, 7);
        QCOMPARE(ReadReviewSettings(state_).retention, 0.80);
    }

    void confusionsPerKanaAndTopPairs()
    {
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        // Lines are ordered by count. The two wrong clicks in the first question on ぬ both count,
        // so confusions are counted by click and not by question.
        QCOMPARE(w.confusionLines(),
                 (QStringList{QStringLiteral("ぬ → め 2×"), QStringLiteral("ぬ → ね 1×"), QStringLiteral("め → ぬ 1×")}));
        // A pair joins both directions: ぬ → め 2× and め → ぬ 1× make 3×.
        QCOMPARE(w.pairLines(), (QStringList{QStringLiteral("ぬ ↔ め 3×"), QStringLiteral("ぬ ↔ ね 1×")}));
        // The record so far holds only drills with kana cells, so the Romaji view has nothing to
        // list.
        w.setView(0, true, 0);
        QVERIFY(w.confusionLines().isEmpty());

        // A drill of the Romaji view, whose cells showed romaji, names them by their kana too.
        Play(store, Info(0, true, 1, kDay1.addDays(3)), {{1, NE, NU, 900}, {1, NE, NE, 1900}}, 1, 2000);
        // The drill went into the store behind the window's back, so the window has to read the
        // record again.
        w.refresh();
        QCOMPARE(w.confusionLines(), QStringList{QStringLiteral("ね → ぬ 1×")});

        w.setView(0, std::nullopt, 0);
        w.resize(900, 600);
        w.tabs()->setCurrentIndex(1);
        QVERIFY(w.grab().save(QStringLiteral("lernstand-verwechslungen.png")));
    }

    // Every drill belongs to the script whose kana it asked; the view is a
    // filter beside it. Totals, history, last drill and confusions follow both.
    void scriptAndViewChooseTheDrills_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<std::optional<bool>>("view");
        QTest::addColumn<QList<QPointF>>("history");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("confusions");
        QTest::addColumn<bool>("nuPractised");
        // The history counts its points within the chosen drills, from 0 on. The Romaji drill is
        // point 1 here and point 0 when it stands alone two rows below. The optional is spelled
        // out because a row's values must have the column's exact type.
        QTest::newRow("Hiragana, both views")
            << 0 << std::optional<bool>() << QList<QPointF>{{0, 75}, {1, 50}}
            << "2 abgeschlossene Übungen · 6 Fragen in dieser Schrift"
            << "Letzte Übung: 03.03.2026 18:00, 2 Fragen, 50,0 % richtig, 1,50 s je Antwort"
            << QStringList{"き → さ 1×", "ぬ → め 1×"} << true;
        QTest::newRow("Hiragana, kana cells")
            << 0 << std::optional<bool>(false) << QList<QPointF>{{0, 75}}
            << "1 abgeschlossene Übung · 4 Fragen in dieser Schrift"
            << "Letzte Übung: 02.03.2026 18:00, 4 Fragen, 75,0 % richtig, 2,00 s je Antwort"
            << QStringList{"ぬ → め 1×"} << true;
        QTest::newRow("Hiragana, Romaji view")
            << 0 << std::optional<bool>(true) << QList<QPointF>{{0, 50}}
            << "1 abgeschlossene Übung · 2 Fragen in dieser Schrift"
            << "Letzte Übung: 03.03.2026 18:00, 2 Fragen, 50,0 % richtig, 1,50 s je Antwort"
            << QStringList{"き → さ 1×"} << false;
        // One question asks for the singular, "1 Frage", in both lines. 0 % is a real point of the
        // history and not a missing one.
        QTest::newRow("Katakana, both views")
            << 1 << std::optional<bool>() << QList<QPointF>{{0, 0}}
            << "1 abgeschlossene Übung · 1 Frage in dieser Schrift"
            << "Letzte Übung: 04.03.2026 18:00, 1 Frage, 0,0 % richtig, 2,50 s je Antwort"
            << QStringList{"ヌ → メ 1×"} << true;
        // No Katakana drill used kana cells. Totals then show zeros, while the last drill's line
        // and the history stay empty.
        QTest::newRow("Katakana, kana cells")
            << 1 << std::optional<bool>(false) << QList<QPointF>{}
            << "0 abgeschlossene Übungen · 0 Fragen in dieser Schrift" << "" << QStringList{} << false;
    }
    void scriptAndViewChooseTheDrills()
    {
        QFETCH(int, script);
        QFETCH(std::optional<bool>, view);
        QFETCH(QList<QPointF>, history);
        QFETCH(QString, totals);
        QFETCH(QString, last);
        QFETCH(QStringList, confusions);
        QFETCH(bool, nuPractised);
        RecordStore store(freshPath());
        PrepareTwoScripts(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.setView(script, view, 0);
        QCOMPARE(w.historyChart()->percentPoints(), history);
        QCOMPARE(w.totalsLine(), totals);
        QCOMPARE(w.lastDrillLine(), last);
        QCOMPARE(w.confusionLines(), confusions);
        // Only whether ぬ has a colour is compared; the colours themselves are checked in the heat
        // map's tests.
        QCOMPARE(w.heatMap()->cellColour(NU) != kUnpractisedColour, nuPractised);
    }

    // The two lists side by side: headers alike in the window's font over
    // the larger kana; without a pair a line says so, and goes with the first.
    // Each mode's drills on their own: a typing drill's wrong texts, a
    // listening drill's cells heard and clicked; every mode together shows
    // the clicked cells only.
    void modeChoosesTheDrills_data()
    {
        QTest::addColumn<int>("mode");  // -1 every mode
        QTest::addColumn<QStringList>("confusions");
        QTest::addColumn<int>("questions");  // of ぬ in the heat map
        // Three drills, by click, by ear and by drawing, each add one ぬ → め, hence 3×. The typed
        // texts name no cell and are left out of this list, yet the typing drill's question still
        // counts, which makes 4.
        QTest::newRow("every mode") << -1 << QStringList{"ぬ → め 3×"} << 4;
        QTest::newRow("Zeigen und Klicken") << int(DrillMode::ShowClick) << QStringList{"ぬ → め 1×"} << 1;
        QTest::newRow("Hören") << int(DrillMode::Listen) << QStringList{"gehört ぬ, geklickt め 1×"} << 1;
        // Three wrong texts are three confusions but one question. Equal texts are counted
        // together, the most frequent first.
        QTest::newRow("Tippen") << int(DrillMode::Type) << QStringList{"ぬ → »mu« 2×", "ぬ → »nn« 1×"} << 1;
        // No dictation is played, so this row shows that a mode without drills gives empty results
        // and not those of another mode.
        QTest::newRow("Diktat") << int(DrillMode::Dictation) << QStringList{} << 0;
        QTest::newRow("Schreiben") << int(DrillMode::Write) << QStringList{"geschrieben: ぬ, erkannt: め 1×"} << 1;
    }
    void modeChoosesTheDrills()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, confusions);
        QFETCH(int, questions);
        RecordStore store(freshPath());
        Play(store, Info(0, false, 1), {{1, NU, ME, 900}, {1, NU, NU, 1000}}, 1, 2000);
        DrillInfo heard = Info(0, false, 1, kDay1.addDays(1));
        heard.kind.mode = DrillMode::Listen;
        Play(store, heard, {{1, NU, ME, 900}, {1, NU, NU, 1000}}, 1, 2000);
        DrillInfo typed = Info(0, false, 1, kDay1.addDays(2));
        typed.kind.mode = DrillMode::Type;
        store.drillStarted(typed);
        for (const QString& text : QStringList{"mu", "nn", "mu", "nu"}) {
            // A typed answer has no cell, so 0 stands for the entry and the text says what was
            // given. All four tries belong to question 1, and only the last one is right.
            Answer a = MakeAnswer(typed.started, 1, NU, 0, 900);
            a.kind = AnswerKind::Text;
            a.text = text;
            a.right = text == u"nu";
            store.answered(a);
        }
        // The end is written by hand here since Play() is not used: time of the end, wrong
        // questions, percent, duration, rating. A drill without it would stay out of the history.
        store.drillEnded({typed.started.addSecs(5), 1, 0, 5000, QStringLiteral("Gut")});
        // Written: the answer's cell is the kana it was read as.
        DrillInfo written = Info(0, false, 1, kDay1.addDays(3));
        written.kind.mode = DrillMode::Write;
        store.drillStarted(written);
        // The drawing is first read as め and then as ぬ. The text repeats the kana that was read,
        // and hira() counts from 0.
        for (const int read : {ME, NU}) {
            Answer a = MakeAnswer(written.started, 1, NU, read, 900);
            a.kind = AnswerKind::Drawing;
            a.text = chart_.hira(read - 1);
            a.right = read == NU;
            store.answered(a);
        }
        store.drillEnded({written.started.addSecs(5), 1, 0, 5000, QStringLiteral("Gut")});
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        // A DrillMode cannot be -1, so the marker for every mode is turned into an empty optional
        // before any cast.
        w.setMode(mode < 0 ? std::nullopt : std::optional<DrillMode>(DrillMode(mode)));
        QCOMPARE(w.confusionLines(), confusions);
        // An entry never asked may be absent from the statistics; the count then stays 0, as the
        // dictation row expects.
        int asked = 0;
        for (const EntryStats& e : store.entryStats(w.filter()))
            if (e.entry == NU)
                asked = e.questions;
        QCOMPARE(asked, questions);
    }

    // The menu "Üben" starts the program in each way to practise.
    void practiceMenuStartsEachMode()
    {
        RecordStore store(freshPath());
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        StartedPrograms starter;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        // Put in before any action is triggered, so that the argument lists end up in the double,
        // where they can be compared.
        w.setStarter(starter);
        QList<QStringList> expected;
        for (QAction* a : w.practiceMenu()->actions())
            a->trigger();
        for (const PracticeEntry& e : PracticeEntries())
            expected << e.args;
        QCOMPARE(starter.started, expected);
        // Menu and expectation both stem from PracticeEntries(), so two empty lists would compare
        // equal. The fixed count and the three arguments below rule that out; a new way to
        // practise has to be counted here.
        QCOMPARE(expected.size(), 7);
        for (const char* arg : {"--tippen", "--schreiben", "--faellig"})
            QVERIFY(expected.contains(QStringList{arg}));
    }

    void confusionListsHeadersAndEmptyPairs()
    {
        RecordStore store(freshPath());
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.resize(900, 600);
        w.tabs()->setCurrentIndex(1);
        w.show();
        // Header heights are settled by the layout of a window on screen. Compared earlier, they
        // could be those of a widget not yet laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QHeaderView* left = w.confusionList()->header();
        QHeaderView* right = w.pairList()->header();
        QCOMPARE(left->font(), w.font());
        QCOMPARE(right->font(), w.font());
        QCOMPARE(left->height(), right->height());
        QVERIFY(w.pairList()->font().pointSize() > w.font().pointSize());

        // The tree holds one row that is a message and no pair, so pairLines() must leave it out.
        // Code that counts pairs has to use the lines and not the rows.
        QCOMPARE(w.pairList()->topLevelItemCount(), 1);
        QCOMPARE(w.pairList()->topLevelItem(0)->text(0), QStringLiteral("Noch keine Paare."));
        QVERIFY(w.pairLines().isEmpty());
        PrepareRecord(store);
        w.refresh();
        // Equal counts show that the message row is gone once there are pairs, and has not stayed
        // above them.
        QCOMPARE(w.pairList()->topLevelItemCount(), w.pairLines().size());
        QVERIFY(!w.pairLines().isEmpty());
    }

    // A least squares line needs two different x values, so none or one point gives no valid
    // trend. For the scattered points the means are 1.5 and 2.5, the products of the deviations
    // add up to 4 and the squares in x to 5: slope 4 / 5 = 0.8, intercept 2.5 - 0.8 * 1.5 = 1.3.
    void trendLines_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::newRow("none") << QList<QPointF>{} << false << 0.0 << 0.0;
        QTest::newRow("one drill") << QList<QPointF>{{0, 50}} << false << 0.0 << 0.0;
        QTest::newRow("rising exactly") << QList<QPointF>{{0, 60}, {1, 80}, {2, 100}} << true << 20.0 << 60.0;
        QTest::newRow("flat") << QList<QPointF>{{0, 3}, {1, 3}, {2, 3}} << true << 0.0 << 3.0;
        QTest::newRow("scattered") << QList<QPointF>{{0, 1}, {1, 3}, {2, 2}, {3, 4}} << true << 0.8 << 1.3;
    }
    void trendLines()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, valid);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        const Trend t = LinearTrend(points);
        QCOMPARE(t.valid, valid);
        if (valid) {
            // A fixed tolerance and not QCOMPARE, whose comparison of doubles is relative and of
            // little use near the flat line's slope of 0.
            QVERIFY(qAbs(t.slope - slope) < 1e-9);
            QVERIFY(qAbs(t.intercept - intercept) < 1e-9);
        }
    }

    void historyShowsEveryEndedDrill()
    {
        RecordStore store(freshPath());
        PrepareRecord(store);
        // A drill without an end has no result to plot. It must neither appear as a fourth point
        // nor shift the others.
        store.drillStarted(Info(0, false, 10, kDay1.addDays(4)));  // never ended
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.resize(900, 600);
        w.tabs()->setCurrentIndex(2);
        w.show();
        HistoryChart* h = w.historyChart();
        QCOMPARE(h->percentPoints(), (QList<QPointF>{{0, 60}, {1, 100}, {2, 100}}));
        QCOMPARE(h->secondsPoints(), (QList<QPointF>{{0, 3.0}, {1, 2.5}, {2, 2.0}}));
        // The axis for seconds reaches beyond the longest mean of 3.0, so the highest point does
        // not touch the edge.
        QCOMPARE(h->secondsScale(), 4.0);
        // The points are painted where the series put them.
        for (int i = 0; i < 3; ++i) {
            // percentPixel() and secondsPixel() tell where a point should be; the colour found
            // there proves that the painting uses the same mapping.
            QCOMPARE(Pixel(h, h->percentPixel(i).toPoint()).rgb(), kPercentColour.rgb());
            QCOMPARE(Pixel(h, h->secondsPixel(i).toPoint()).rgb(), kSecondsColour.rgb());
        }
        // y grows downwards on the screen: 60 % must lie below 100 %, and 3.0 s above 2.0 s.
        QVERIFY(h->percentPixel(0).y() > h->percentPixel(1).y());
        QVERIFY(h->secondsPixel(0).y() < h->secondsPixel(2).y());
        QVERIFY(w.grab().save(QStringLiteral("lernstand-verlauf.png")));
    }

    void statusShowsWhenTheRecordIsOff()
    {
        // The first store makes the folder and the file and is closed at once, so that the file
        // can be overwritten with bytes that are no database. Opening it again makes the store
        // move it aside and switch off.
        const QString path = freshPath();
        { RecordStore s(path); }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
        f.close();
        RecordStore store(path);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.show();
        // isVisible() is true only if the window itself is shown, hence show() first. For the good
        // record below, the check would otherwise pass without meaning anything.
        QVERIFY(w.statusLabel()->isVisible());
        QVERIFY(w.statusLabel()->text().contains(QStringLiteral("beiseitegelegt")));
        // With the record off, both actions return before asking anything: no file name is
        // suggested and no message box appears.
        QVERIFY(!w.exportAnswers());
        QVERIFY(!w.resetRecord());
        QVERIFY(files.suggested.isEmpty());
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(w.grab().save(QStringLiteral("lernstand-aus.png")));

        RecordStore good(freshPath());
        LernstandWindow ok(good, chart_, dialogs, files, state_);
        ok.show();
        QVERIFY(!ok.statusLabel()->isVisible());
    }

    // The window shows before the whole file is checked; damage found then
    // (a page of the answers, which the first view does not read) turns it
    // to a damaged record's view, and the next window says no more of it.
    void damageFoundAfterTheWindowOpened()
    {
        const QString path = freshPath();
        QVERIFY(LongRecord(path, 5000));
        // The helper returns an empty text if it could not damage a page; the test would then wait
        // for a finding that never comes.
        QVERIFY(!DamageLastPageOf(path, QStringLiteral("answers")).isEmpty());
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        {
            // With the deferred check the constructor returns while the file is still being looked
            // through. The long record gives the checks below time before the result is in.
            RecordStore store(path, OpenCheck::Deferred);
            LernstandWindow w(store, chart_, dialogs, files, state_);
            w.show();
            QVERIFY(store.checking());
            QVERIFY(!w.statusLabel()->isVisible());
            // The first view is drawn from the damaged file, since the pages it needs are intact.
            QVERIFY(w.heatMap()->cellColour(A).rgb() != kUnpractisedColour.rgb());
            // QTRY_VERIFY keeps the event loop running while it waits, which lets the finding
            // reach the window. The long limit is for slow machines; the wait ends as soon as the
            // label shows.
            QTRY_VERIFY_WITH_TIMEOUT(w.statusLabel()->isVisible(), 60000);
            QVERIFY2(w.statusLabel()->text().contains(QFileInfo(store.movedAsideTo()).fileName()),
                     qPrintable(w.statusLabel()->text()));
            // The window empties itself when the damage is found, without refresh(), and from then
            // on refuses to export.
            QCOMPARE(w.heatMap()->cellColour(A).rgb(), kUnpractisedColour.rgb());
            QVERIFY(w.historyChart()->percentPoints().isEmpty());
            QVERIFY(!w.exportAnswers());
            QVERIFY(files.suggested.isEmpty());
        }
        // The first store is closed by now and its file moved aside, so this one starts a new
        // record. The window that met the damage has already told of it.
        RecordStore store(path);
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.show();
        QVERIFY(!w.statusLabel()->isVisible());
    }

    // A run whose record went off (no window shows it then) tells the next
    // record window why; the window after that is quiet again.
    void nextWindowTellsWhyTheRecordWasOff_data()
    {
        // "how" picks the way the record goes off: damaged or foreign files are moved aside, while
        // a lock or a full disk leaves the file in place. That decides what the next run finds.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("byWindow");  // a record window met it and said so then
        QTest::addColumn<QString>("told");
        QTest::newRow("damaged file") << "damaged" << false << "beschädigt und wurde als „record.sqlite.damaged-";
        QTest::newRow("damaged file, met by a record window") << "damaged" << true << "";
        QTest::newRow("wrong tables") << "tables" << false
                                      << "nicht die Tabellen dieses Programms und wurde als „record.sqlite.foreign-";
        QTest::newRow("locked by another program") << "locked" << false << "von einem anderen Programm gesperrt";
        QTest::newRow("disk full mid-drill") << "full" << false << "schlug das Schreiben des Lernstands fehl";
    }
    void nextWindowTellsWhyTheRecordWasOff()
    {
        QFETCH(QString, how);
        QFETCH(bool, byWindow);
        QFETCH(QString, told);
        QTemporaryDir tmp;
        const QString disk = tmp.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkdir(disk));
        const QString path = disk + QStringLiteral("/silbenwerker/record.sqlite");
        // A real full disk: a small file system of its own.
        struct Unmount {
            QString at;
            ~Unmount() { if (!at.isEmpty()) umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
        } unmount;
        if (how == QLatin1String("full")) {
            // Mounting needs root. Only this row is skipped without it.
            if (geteuid() != 0 || mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m,mode=0755") != 0)
                QSKIP("needs root to mount a small file system");
            unmount.at = disk;
        }
        {
            // An ordinary earlier run with three ended drills. Its block closes the file before
            // anything is done to it.
            RecordStore s(path);
            QVERIFY(s.isOn());
            PrepareRecord(s);
        }
        const QString filler = disk + QStringLiteral("/filler");
        {
            // Declared before the store, so the exclusive lock is held for the store's whole run
            // and let go at the end of the block, before the next store opens the file.
            std::unique_ptr<RawDb> other;
            if (how == QLatin1String("damaged")) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(QByteArray(8192, 'x'));
            } else if (how == QLatin1String("tables")) {
                // This connection ends with its branch, so the store meets a readable database
                // that lacks one table, and no lock.
                RawDb raw(path);
                QVERIFY(raw.exec(QStringLiteral("DROP TABLE answers")));
            } else if (how == QLatin1String("locked")) {
                other = std::make_unique<RawDb>(path, QStringLiteral("other"));
                QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            }
            // The drill program's run: no record window to tell.
            RecordStore s(path);
            ScriptedDialogs dialogs;
            ScriptedFiles files;
            std::unique_ptr<LernstandWindow> window;
            // The window comes after the store and is destroyed before it. It is never shown:
            // being there when the record goes off is enough to count as told.
            if (byWindow)
                window = std::make_unique<LernstandWindow>(s, chart_, dialogs, files, state_);
            s.drillStarted(Info(0, false, 30, kDay1.addDays(5)));
            for (int q = 1; q <= 30; ++q) {
                // The disk fills up after the first answer, so the drill has started and writing
                // has worked before it fails. Many answers follow because the database may still
                // have room for a few in space it already holds.
                if (q == 2 && how == QLatin1String("full")) {
                    QFile f(filler);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    const QByteArray block(4096, 'f');
                    // flush() hands each block to the system. Without it a write could succeed
                    // into the buffer and the full disk would go unnoticed.
                    while (f.write(block) == block.size() && f.flush()) {
                    }
                }
                s.answered(MakeAnswer(kDay1.addDays(5).addSecs(q), q, A, A, 500));
            }
            s.drillEnded({kDay1.addDays(5).addSecs(40), 0, 100.0, 40000, QStringLiteral("Gut")});
            // Whatever the cause, the drill runs to its end without a crash and the store has
            // switched itself off.
            QVERIFY(!s.isOn());
        }
        // The next store must be able to write again. In the other rows there is no such file and
        // the call does nothing.
        QFile::remove(filler);  // room again
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        {
            RecordStore store(path);
            QVERIFY2(store.isOn(), qPrintable(store.statusText() + store.lastError()));
            LernstandWindow w(store, chart_, dialogs, files, state_);
            w.show();
            // The label shows exactly when there is something to tell. The row met by a window has
            // nothing left.
            QCOMPARE(w.statusLabel()->isVisible(), !told.isEmpty());
            QVERIFY2(w.statusLabel()->text().contains(told), qPrintable(w.statusLabel()->text()));
            // These files were never moved aside. The three earlier drills are there, and the
            // interrupted one is not among them since its end was not stored.
            if (how == QLatin1String("full") || how == QLatin1String("locked"))
                QCOMPARE(store.history().size(), 3);  // what came before is kept
        }
        // Opened a third time, after the block above has closed its store: the reason is told once
        // and then dropped.
        RecordStore store(path);
        LernstandWindow w(store, chart_, dialogs, files, state_);
        w.show();
        QVERIFY(!w.statusLabel()->isVisible());
    }

    void exportsThroughTheFileDialog()
    {
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);

        const QString target = dir_.filePath(QStringLiteral("out.csv"));
        // The double hands out one answer for each dialog, in this order. An empty name stands for
        // a cancelled dialog.
        files.answers = {QString(), target};
        QVERIFY(!w.exportAnswers());  // cancelled
        QVERIFY(!QFile::exists(target));
        QVERIFY(w.exportAnswers());
        QVERIFY(files.suggested.last().endsWith(QStringLiteral("/silbenwerker-antworten.csv")));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // One line for each answer and one for the header, each ended by CR and LF: 9 + 5 + 2 = 16
        // answers make 17.
        QCOMPARE(f.readAll().count("\r\n"), qsizetype(store.answers().size() + 1));

        files.answers = {dir_.filePath(QStringLiteral("missing/x.csv"))};
        QVERIFY(!w.exportSummary());
        QVERIFY(files.suggested.last().endsWith(QStringLiteral("/silbenwerker-hiragana.csv")));
        // One title in all: the failed save is told, the cancelled export before it was not.
        QCOMPARE(dialogs.titles(), QStringList{QStringLiteral(" FEHLER:")});
    }

    // Root (sudo -E) saves no export through a link or into a folder that
    // another user may change; the failure is told as any other.
    void rootExportsOnlyToItsOwnPlaces_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        QTest::newRow("root's own folder") << "plain" << true;
        QTest::newRow("the file is a link to root's file") << "link" << false;
        QTest::newRow("folder of another user") << "user-folder" << false;
    }
    void rootExportsOnlyToItsOwnPlaces()
    {
        if (geteuid() != 0)
            QSKIP("needs root");
        QFETCH(QString, how);
        QFETCH(bool, written);
        QTemporaryDir tmp;
        // Mode 0755 keeps others from changing the folder. Both folders get it explicitly, so that
        // the result does not hang on the umask.
        QVERIFY(chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
        const QString victim = tmp.filePath(QStringLiteral("victim"));
        {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("root's file\n") == 12);
        }
        const QString dir = tmp.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(dir) && chmod(QFile::encodeName(dir).constData(), 0755) == 0);
        const QString target = dir + QStringLiteral("/x.csv");
        if (how == QLatin1String("link"))
            QVERIFY(QFile::link(victim, target));
        else if (how == QLatin1String("user-folder"))
            QVERIFY(lchown(QFile::encodeName(dir).constData(), 4242, 4242) == 0);
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);
        files.answers = {target};
        QCOMPARE(w.exportAnswers(), written);
        QFile v(victim);
        QVERIFY(v.open(QIODevice::ReadOnly));
        // Checked in all rows: a save that followed the link would have overwritten this file.
        QCOMPARE(v.readAll(), QByteArray("root's file\n"));
        const QFileInfo saved(target);
        // isFile() follows a link and would be true for the link to the victim, so the link is
        // ruled out separately. For the foreign folder no file may be left behind at all.
        QCOMPARE(saved.isFile() && !saved.isSymLink(), written);
        QCOMPARE(dialogs.titles(), written ? QStringList() : QStringList{QStringLiteral(" FEHLER:")});
    }

    // The dialog starts in a folder that is there: the last export's, else
    // the documents, else home; a dialog given a missing one opens in the
    // working folder. A written file's folder is kept for the next time.
    void exportStartsInAFolderThatIsThere_data()
    {
        QTest::addColumn<QString>("remembered");  // "", "there", "gone"
        QTest::addColumn<bool>("documentsThere");
        QTest::addColumn<QString>("start");
        QTest::newRow("first export") << "" << true << "Dokumente";
        QTest::newRow("no documents folder") << "" << false << "home";
        QTest::newRow("last export's folder") << "there" << true << "zuletzt";
        QTest::newRow("last export's folder gone") << "gone" << true << "Dokumente";
        QTest::newRow("both gone") << "gone" << false << "home";
    }
    void exportStartsInAFolderThatIsThere()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, documentsThere);
        QFETCH(QString, start);
        QTemporaryDir base;
        const QDir root(base.path());
        QVERIFY(root.mkdir(QStringLiteral("home")));
        if (documentsThere)
            QVERIFY(root.mkdir(QStringLiteral("Dokumente")));
        // Settings of its own: the shared ones may remember a folder from another test, and the
        // first export would not be one.
        MemorySettings state;
        // "gone" stores the folder's path but the folder is never made, which is how a deleted one
        // looks to the window.
        if (!remembered.isEmpty())
            state.values.insert(QStringLiteral("Lernstand/Export.Folder"), root.filePath(QStringLiteral("zuletzt")));
        if (remembered == QLatin1String("there"))
            QVERIFY(root.mkdir(QStringLiteral("zuletzt")));
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        files.documents = root.filePath(QStringLiteral("Dokumente"));
        files.home = root.filePath(QStringLiteral("home"));
        LernstandWindow w(store, chart_, dialogs, files, state);

        QVERIFY(root.mkdir(QStringLiteral("neu")));
        // The first file can be written, the second cannot as its folder is missing. The third
        // export below finds no answer left and counts as cancelled.
        files.answers = {root.filePath(QStringLiteral("neu/a.csv")), root.filePath(QStringLiteral("fehlt/b.csv"))};
        QVERIFY(w.exportAnswers());
        QCOMPARE(files.suggested.last(), root.filePath(start + QStringLiteral("/silbenwerker-antworten.csv")));
        // Written: its folder next time, also after a failed export elsewhere.
        QVERIFY(!w.exportSummary());
        QCOMPARE(files.suggested.last(), root.filePath(QStringLiteral("neu/silbenwerker-hiragana.csv")));
        QVERIFY(!w.exportAnswers());  // cancelled
        // Still "neu": neither the failed export to "fehlt" nor a cancelled one changes the folder
        // that is kept.
        QCOMPARE(files.suggested.last(), root.filePath(QStringLiteral("neu/silbenwerker-antworten.csv")));
        // The folder is flushed and not only set, so that it outlasts a program that does not end
        // properly.
        QVERIFY(state.flushes > 0);
    }

    void resetAsksFirst()
    {
        RecordStore store(freshPath());
        PrepareRecord(store);
        ScriptedDialogs dialogs;
        ScriptedFiles files;
        LernstandWindow w(store, chart_, dialogs, files, state_);

        dialogs.answers = {MsgResult::No};
        QVERIFY(!w.resetRecord());
        QCOMPARE(dialogs.shown.last().buttons, MsgButtons::YesNo);
        // No is the default, so pressing Enter by habit deletes nothing.
        QCOMPARE(dialogs.shown.last().defaultButton, MsgResult::No);
        QCOMPARE(store.history().size(), 3);

        dialogs.answers = {MsgResult::Yes};
        QVERIFY(w.resetRecord());
        // The store is emptied and every view follows at once; the test does not call refresh().
        QVERIFY(store.history().isEmpty());
        QVERIFY(w.historyChart()->percentPoints().isEmpty());
        QVERIFY(w.confusionLines().isEmpty());
        QCOMPARE(w.heatMap()->cellColour(NU).rgb(), kUnpractisedColour.rgb());
    }


    void runLernstandOpensTheUsersRecord()
    {
        // Set before the store without a path is made, since that one finds its file under this
        // folder. It stays set for the rest of the process.
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg")).toUtf8());
        {
            RecordStore store;
            // A failed comparison leaves the test here, before anything is written. That keeps the
            // practice drills out of a real user's record.
            QCOMPARE(store.path(), dir_.filePath(QStringLiteral("xdg/silbenwerker/record.sqlite")));
            PrepareRecord(store);
        }
        ScriptedDialogs dialogs;
        QList<QPointF> shown;
        QString title;
        // RunLernstand() blocks until its window closes, so the look at the window is queued
        // beforehand and runs once the event loop does. The references stay valid because this
        // function is waiting all the while.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* l = qobject_cast<LernstandWindow*>(w)) {
                    shown = l->historyChart()->percentPoints();
                    title = l->windowTitle();
                    // Closing the window ends the event loop and lets RunLernstand() return its 0.
                    l->close();
                }
            if (title.isEmpty())
                QApplication::quit();  // no window: fail below, do not hang
        });
        QCOMPARE(RunLernstand(dialogs, EmbeddedResources::instance()), 0);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(title, QStringLiteral("Lernstand – Silbenwerker"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc makes for it is included
// below, after the class.
QTEST_MAIN(LernstandTest)
#include "test_lernstand.moc"
