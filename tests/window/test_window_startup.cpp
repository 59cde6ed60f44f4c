// The window's start-up and shutdown: the screen check, the layout choice, the settings read and written.
#include "WindowFixture.h"
#include "WindowTestSupport.h"
#include "window/ProgVersion.h"
#include "window/ScreenFit.h"
#include "window/SettingsTable.h"
#include "window/WindowStartup.h"

#include <QTest>
#include <QTimer>

using namespace sw;
using namespace sw::test;

namespace {

// Stored texts and what the start-up makes of them.
struct ReadingCase {
    // Becomes the QtTest row label, so it is what a failure report shows and what selects a single
    // row on the command line.
    const char* name;
    // The bare key without its section; readingRules takes the section from the settings table, so
    // a key missing there fails the row.
    const char* key;
    const char* text;
    // Chooses which control or property readingRules reads back. The word must match one of the
    // comparisons there: an unmatched one leaves the result empty, which would agree with an empty
    // expected text.
    const char* probe;
    // Compared as text, so switches are written "0" or "1" and positions as whole numbers.
    const char* expected;
};
// Read by two tests: readingRules runs a row for each case, and readingRulesCoverTheTable demands
// at least one case for each entry of the settings table. A new entry there therefore needs a case
// here.
const ReadingCase kReadingCases[] = {
    {"katakana", "Set.System", "1", "sys", "1"},
    {"system leading number", "Set.System", " 2abc", "sys", "1"},
    {"system no number", "Set.System", "abc", "sys", "0"},
    {"table 2 needs katakana", "Set.Table", "1", "tab", "0"},
    {"romaji: a word turns it on", "Set.Romaji", "ja", "roma", "1"},
    {"romaji off", "Set.Romaji", "0", "roma", "0"},
    {"speech off", "Set.Speech", "0", "snd", "0"},
    {"speech 0.5 rounds to 0", "Set.Speech", "0.5", "snd", "0"},
    {"speech 7 is nonsense: default", "Set.Speech", "7", "snd", "1"},
    {"speech word: no number is 0", "Set.Speech", "aus", "snd", "0"},
    {"questions copied", "Set.NumOfQuest", "5", "max", "5"},
    {"questions 1000", "Set.NumOfQuest", "1000", "max", "1000"},
    {"questions empty", "Set.NumOfQuest", "", "max", ""},
    {"questions: a word copied", "Set.NumOfQuest", "abc", "max", "abc"},
    {"questions: longer than the field copied", "Set.NumOfQuest", "1000000000", "max", "1000000000"},
    {"left no number: default", "Win.Left", "links", "x", "32"},
    {"left fraction", "Win.Left", "100.4", "x", "100"},
    {"left partly off-screen kept", "Win.Left", "-500", "x", "-500"},
    {"left wholly off-screen: back on it", "Win.Left", "-3000", "x", "0"},
    {"left absurd: default", "Win.Left", "1e300", "x", "32"},
    {"top fraction", "Win.Top", "100.6", "y", "101"},
    {"hint shown: any text", "Info.Select", "x", "hint", "1"},
    {"row off", "Row.03", "0", "row3", "0"},
    {"voiced row on by any text", "Row.11", "an", "row11", "1"},
};

// The entry of the settings table that stores this key.
const Setting* settingOf(const QString& key)
{
    // One table entry can stand for several numbered keys, so the search builds the key for each
    // index below the entry's count and compares the full text. Callers compare the returned
    // pointer itself to tell whether two keys share an entry.
    for (const Setting& s : SettingsTable())
        for (int i = 0; i < s.count; ++i)
            if (SettingKey(s, i) == key)
                return &s;
    // An unknown key gives null, which readingRules turns into a failure with its own message
    // before it uses the entry.
    return nullptr;
}

// Counts the paints of each control that come after the window's first
// full frame (the paint pass that began with the window itself).
class LatePaints final : public QObject {
public:
    // Filtering on the application rather than on the window shows the paints of all its controls,
    // including ones created later. The object has to exist before the window is shown, or the
    // first frame goes unseen.
    explicit LatePaints(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~LatePaints() override { qApp->removeEventFilter(this); }
    // Moves through three states: waiting for the window's own paint, waiting for that paint pass
    // to end, and counting. Paints in the first two states belong to the first frame and are not
    // counted.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The widget check also makes the cast below valid, since an application filter sees
        // events for objects that are not widgets.
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        if (framed_)
            ++late[static_cast<QWidget*>(o)];
        else if (o == window_ && !pending_) {
            // Set at once so that a second paint of the window before the timer fires does not
            // start another timer.
            pending_ = true;
            // A zero timer fires only when control is back in the event loop, so the controls
            // painted in the same pass as the window still count as its first frame. With this
            // object as context, the timer is dropped if the watcher is destroyed first.
            QTimer::singleShot(0, this, [this] { framed_ = true; });
        }
        // The filter only watches: returning false lets the paint go on to its widget.
        return false;
    }
    bool framed() const { return framed_; }
    // Describes the late paints for the failure message, for example "QWidget at 10,20 30x40: 2"
    // for a control painted twice. It uses the stored widget pointers, so it must be called while
    // the window is alive.
    QStringList names() const
    {
        QStringList out;
        for (auto it = late.cbegin(); it != late.cend(); ++it) {
            // Positions are given relative to the window, not to the direct parent, so that a
            // nested control can be found on the screen.
            const QRect r(it.key()->mapTo(window_, QPoint(0, 0)), it.key()->size());
            out << QStringLiteral("%1 at %2,%3 %4x%5: %6")
                       .arg(it.key()->metaObject()->className())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(it.value());
        }
        return out;
    }
    // Paint counts by widget; a widget has an entry only once it has painted late, so an empty
    // hash means a quiet window.
    QHash<QWidget*, int> late;

private:
    QWidget* window_;
    bool pending_ = false;
    bool framed_ = false;
};

} // namespace

// Tests the start-up from stored settings to shown window, and the shutdown back to stored
// settings, against a fixture whose screen, settings, dialogs and sound can be set and inspected.
// A test sets the platform and settings first, then creates or loads the window, then looks at the
// controls or at what was recorded. Some tests call the placing, scaling, caption and version
// functions directly, without a window.
class WindowStartupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> fx;

private slots:
    // QtTest runs this before each data row as well as before each plain test, so no row sees the
    // settings or recorded calls of the row before.
    void init() { fx = std::make_unique<WindowFixture>(); }
    // Runs after a failed test too. A test that has already dropped the fixture, as screenMetrics
    // does, is no problem, because resetting an empty pointer does nothing.
    void cleanup() { fx.reset(); }

    // Starts with nothing stored, so the values checked here are the defaults.
    void firstStart()
    {
        MainWindow& w = fx->create();
        QVERIFY(w.Load());
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral(" Dr.Quendel's Silbenwerker (Hiragana/Katakana)  v1.30"));
        QCOMPARE(w.pos(), QPoint(32, 32));  // the frame's corner, like the stored position
        QCOMPARE(w.size(), QSize(965, 615));
        QCOMPARE(WindowParts::form(w).fMain->geometry(), QRect(0, 0, 965, 615));
        const ChartControls& c = fx->c();
        QVERIFY(c.uoSys[0]->Value() && c.uoTab[0]->Value());
        QCOMPARE(c.uckRoma->Value(), 0);
        QCOMPARE(c.ckSnd->Value(), 1);
        QCOMPARE(WindowParts::form(w).tMax->Text(), QStringLiteral("100"));
        // Rows 0 to 10 and 16 to 33 start switched on; rows 11 to 15 and the last two, 34 and 35,
        // start off.
        for (int i = 0; i < 36; ++i)
            QCOMPARE(c.ckSel[i]->Value(), (i <= 10 || (i >= 16 && i <= 33)) ? 1 : 0);
        QCOMPARE(c.ckSel[11]->Caption(), QStringLiteral("û"));
        QCOMPARE(c.ckSel[11]->ForeColor(), QColor(127, 0, 0));
        QCOMPARE(c.ckSel[11]->BackColor(), QColor(192, 192, 192));
        QCOMPARE(c.uc[1]->ForeColor(), QColor(0, 0, 127));
        QVERIFY(!WindowParts::drill(w).SelectHintShown);
        // Nothing is spoken while hidden; the greeting and the icon come
        // after the window's first frame.
        QCOMPARE(fx->sound.calls, QStringList());
        // Waits by running the event loop until both calls are there. The exact list also fixes
        // their order: the stop comes before the greeting.
        QTRY_COMPARE(fx->sound.calls, (QStringList{"stop", "play WAV-TEXT/Konnichiwa 1"}));
        QVERIFY(!w.windowIcon().isNull());
    }

    // Once the window's first frame is painted, no control paints again
    // until the user does something: a late repaint is a frame of its own.
    void noRepaintAfterFirstFrame_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("pointerOnCell");
        QTest::newRow("normal layout") << QSize(1280, 1024) << false;
        QTest::newRow("netbook layout") << QSize(1024, 600) << false;
        // The window appears under a resting pointer: the cell there is
        // entered once the window is mapped, after its first frame.
        QTest::newRow("pointer resting on a chart cell") << QSize(1024, 600) << true;
    }
    void noRepaintAfterFirstFrame()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, pointerOnCell);
        // The screen has to be set before the window is created and loaded, because the layout is
        // chosen from it during the start-up.
        fx->platform.screen = screen;
        MainWindow& w = fx->create();
        // Installed between creating and loading, so that it is already watching when Load shows
        // the window.
        LatePaints paints(&w);
        QVERIFY(w.Load());
        QTRY_VERIFY(paints.framed());
        // Moved only after the first frame is complete, so a highlight caused by the pointer would
        // be counted as a late repaint.
        if (pointerOnCell)
            QTest::mouseMove(fx->c().uc[1]);
        QTRY_COMPARE(fx->sound.calls.size(), 2);  // the greeting: the start-up is through
        QTest::qWait(1200);  // past the window's one-second fallback and a caret's blink
        QVERIFY2(paints.late.isEmpty(), qPrintable(paints.names().join(QStringLiteral("; "))));
        // As before: the count field shows its colours.
        const TextBox* tMax = WindowParts::form(w).tMax;
        // A quiet window alone would not prove the field right: it could stay quiet by missing its
        // colours. The palette must therefore already hold them.
        QCOMPARE(tMax->palette().color(QPalette::Base), tMax->BackColor());
        QCOMPARE(tMax->palette().color(QPalette::Active, QPalette::Text), tMax->ForeColor());
    }

    void captionMarker_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("caption");
        // The marker goes between this text and the version, after a single blank; without a
        // marker the version follows after two blanks.
        const QString base = " Dr.Quendel's Silbenwerker (Hiragana/Katakana)";
        QTest::newRow("admin") << true << false << base + " ^  v1.30";
        QTest::newRow("machine pack") << false << true << base + " °  v1.30";
        QTest::newRow("per user") << false << false << base + "  v1.30";
    }
    void captionMarker()
    {
        QFETCH(bool, admin);
        QFETCH(bool, machine);
        // Caption works from the flags alone, so no window is created here.
        QTEST(WindowStartup::Caption(StartupFlags{admin, machine}), "caption");
    }

    // Stored texts and what the start-up makes of them.
    void readingRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        for (const ReadingCase& r : kReadingCases)
            QTest::newRow(r.name) << r.key << r.text << r.probe << r.expected;
    }
    void readingRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, probe);
        const Setting* setting = settingOf(key);
        QVERIFY2(setting, "not a key of the settings table");
        // The store is keyed by section and key with a slash between, and the section comes from
        // the table rather than from the test case.
        fx->settings.values.insert(QLatin1String(setting->section) + u'/' + key, text);
        // Set.Table is read only when the system is Katakana. Storing "0" for the system makes the
        // stored "1" for the table count for nothing, so the row expects "0".
        if (key == "Set.Table")
            fx->settings.values.insert(kApp + "Set.System", "0");
        MainWindow& w = fx->load();
        const ChartControls& c = fx->c();
        // Exactly one of the comparisons below fills this in. Numbers and switches are turned into
        // text so that one expected column serves all of them.
        QString got;
        if (probe == "sys") got = c.uoSys[1]->Value() ? "1" : "0";
        if (probe == "tab") got = c.uoTab[1]->Value() ? "1" : "0";
        if (probe == "roma") got = QString::number(c.uckRoma->Value());
        if (probe == "snd") got = QString::number(c.ckSnd->Value());
        if (probe == "max") got = WindowParts::form(w).tMax->Text();
        if (probe == "x") got = QString::number(w.x());
        if (probe == "y") got = QString::number(w.y());
        if (probe == "hint") got = WindowParts::drill(w).SelectHintShown ? "1" : "0";
        if (probe == "row3") got = QString::number(c.ckSel[3]->Value());
        if (probe == "row11") got = QString::number(c.ckSel[11]->Value());
        QTEST(got, "expected");
    }

    // Every key the program stores has its reading cases above.
    void readingRulesCoverTheTable()
    {
        // Coverage is counted by table entry, not by single key: for an entry that holds several
        // numbered keys, a case for one of them is enough.
        for (const Setting& s : SettingsTable()) {
            bool covered = false;
            for (const ReadingCase& r : kReadingCases)
                covered = covered || settingOf(QLatin1String(r.key)) == &s;
            QVERIFY2(covered, s.key);
        }
    }

    // Each key is read once at start-up and written once at shutdown, each
    // in its own order; the netbook layout leaves the stored position alone.
    void settingsOrder_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("writes");
        // All 36 row keys with two-digit numbers, from Row.00 to Row.35; both the reads and the
        // writes expect them in rising order.
        QStringList rows;
        for (int i = 0; i < 36; ++i)
            rows << kSel + QStringLiteral("Row.%1").arg(i, 2, 10, QChar('0'));
        const QStringList position = {kApp + "Win.Left", kApp + "Win.Top"};
        const QStringList shown = {kApp + "Set.Romaji", kApp + "Set.Speech", kApp + "Set.NumOfQuest", kApp + "Info.Select"};
        // Set.Table is written whichever system is chosen, although it is read only for Katakana.
        const QStringList saved = QStringList{kApp + "Set.Romaji", kApp + "Set.Speech", kApp + "Set.System",
                                              kApp + "Set.Table", kApp + "Set.NumOfQuest", kApp + "Info.Select"} + rows;
        // With the system at "0" the read of Set.Table is left out: 36 rows, the system and four
        // others make 41 reads, and the position adds two.
        const QStringList hiragana = rows + QStringList{kApp + "Set.System"} + shown;
        const QStringList katakana = rows + QStringList{kApp + "Set.System", kApp + "Set.Table"} + shown;
        // The position is written top first but read left first, so the two lists cannot be
        // shared.
        const QStringList savedPosition = {kApp + "Win.Top", kApp + "Win.Left"};
        QTest::newRow("Hiragana") << QSize(1280, 1024) << "0" << position + hiragana << savedPosition + saved;
        QTest::newRow("Katakana: the table counts") << QSize(1280, 1024) << "1" << position + katakana << savedPosition + saved;
        // Neither list has the position here, so a place stored on a larger screen survives a run
        // on a netbook.
        QTest::newRow("netbook") << QSize(1024, 600) << "1" << katakana << saved;
    }
    void settingsOrder()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, system);
        fx->platform.screen = screen;
        fx->settings.values.insert(kApp + "Set.System", system);
        MainWindow& w = fx->load();
        // Compared before the window is closed, so that the list holds the start-up's reads alone.
        QTEST(fx->settings.reads, "reads");
        w.close();
        QTEST(fx->settings.writes, "writes");
        // All the values go out with a single flush at the end, not one per key.
        QCOMPARE(fx->settings.flushes, 1);
    }

    void restoresAndWritesBackUnchanged()
    {
        // Most values differ from the defaults, so a setting that was not read would be written
        // back with another text and show up in the comparison.
        QHash<QString, QString> stored = {
            {kApp + "Win.Left", "200"},  {kApp + "Win.Top", "150"},     {kApp + "Set.System", "1"},
            {kApp + "Set.Table", "1"},   {kApp + "Set.Romaji", "1"},    {kApp + "Set.Speech", "0"},
            {kApp + "Set.NumOfQuest", "250"}, {kApp + "Info.Select", "1"},
        };
        // Rows whose number divides by 3 are stored as "0", the others as "1". Rows 34 and 35 both
        // come out as "1", as the pair of block switches needs.
        for (int i = 0; i < 36; ++i)
            stored.insert(kSel + QStringLiteral("Row.%1").arg(i, 2, 10, QChar('0')), i % 3 ? "1" : "0");
        fx->settings.values = stored;
        MainWindow& w = fx->load();
        QVERIFY(fx->c().uoSys[1]->Value() && fx->c().uoTab[1]->Value());
        QVERIFY(fx->c().fT[5]->Visible());
        QCOMPARE(fx->c().uc[130]->Caption(), QStringLiteral("yi"));  // Romaji view of Tabelle 2
        QCOMPARE(fx->c().ckSel[34]->Value(), fx->c().ckSel[35]->Value());
        // Emptied so that the comparison after closing sees only what the shutdown wrote;
        // otherwise a key it left out would still be there from the start.
        fx->settings.values.clear();
        w.close();
        // The two block switches are one switch: stored as they stand.
        stored[kSel + "Row.35"] = stored[kSel + "Row.34"];
        // Compares whole hashes, so a missing key, an extra key and a changed text all fail.
        QCOMPARE(fx->settings.values, stored);
        QCOMPARE(fx->settings.flushes, 1);
        QVERIFY(fx->sound.calls.isEmpty());  // speech off: no farewell
    }

    void shutdownOrderAndFarewell()
    {
        MainWindow& w = fx->load();
        // A place away from the default 32,32, so the stored position can only come from the
        // window's real place.
        w.move(300, 200);
        bool hiddenBeforeFarewell = false;
        // Drops whatever was recorded during the start-up, leaving only the calls made by the
        // shutdown.
        fx->sound.calls.clear();
        connect(&w, &QObject::destroyed, this, [] {});
        w.close();
        hiddenBeforeFarewell = !w.isVisible();
        QVERIFY(hiddenBeforeFarewell);
        QCOMPARE(fx->sound.calls, QStringList{"play WAV-TEXT/Sayonara 0"});
        QCOMPARE(fx->settings.values.value(kApp + "Win.Left"), QStringLiteral("300"));
        QCOMPARE(fx->settings.values.value(kApp + "Win.Top"), QStringLiteral("200"));
        // Eight single settings, the two position values among them, and the 36 rows.
        QCOMPARE(fx->settings.values.size(), 8 + 36);
        w.close();  // a second close saves nothing more
        QCOMPARE(fx->settings.flushes, 1);
    }

    void screenTooSmall_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cause");
        // The smallest screen accepted is 1024x600. These two rows miss it by one pixel, one in
        // height and one in width.
        QTest::newRow("1024x599") << QSize(1024, 599) << "  Ursache:   Die Bildschirmauflösung 1024x599 ist zu gering.  ";
        QTest::newRow("1023x768") << QSize(1023, 768) << "  Ursache:   Die Bildschirmauflösung 1023x768 ist zu gering.  ";
    }
    void screenTooSmall()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, cause);
        fx->platform.screen = screen;
        MainWindow& w = fx->create();
        // A false result means the start-up was given up: one error box, no window, no sound and
        // nothing stored.
        QVERIFY(!w.Load());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx->dialogs.shown.size(), 1);
        const ShownBox& box = fx->dialogs.shown[0];
        QCOMPARE(box.title, QStringLiteral(" Silbenwerker  Fehler"));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // The box text uses CR LF line ends. Splitting gives nine lines, with the cause as the
        // second.
        const QStringList lines = box.text.split("\r\n");
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[1], cause);
        QCOMPARE(lines.last(), QStringLiteral("  Vielen Dank! "));
        QVERIFY(fx->sound.calls.isEmpty());
        QVERIFY(fx->settings.values.isEmpty());
    }

    // The scale is chosen in device pixels: the desktop's own where the
    // window fits, else the largest quarter step below it that fits, with
    // room for a title bar on what the desktop's panels leave.
    void fitScreen_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<double>("desktop");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("tooSmall");
        QTest::addColumn<bool>("netbook");
        // In device pixels; an empty size means that no panels take anything from the screen.
        QTest::addColumn<QSize>("available");
        QTest::newRow("1920x1080 unscaled") << QSize(1920, 1080) << 1.0 << 1.0 << false << false << QSize();
        QTest::newRow("1920x1080 at 1.25") << QSize(1920, 1080) << 1.25 << 1.25 << false << false << QSize();
        QTest::newRow("1920x1080 at 1.5") << QSize(1920, 1080) << 1.5 << 1.5 << false << false << QSize();
        // The window needs 965x615. At 2 the screen is only 540 high; at 1.75 it is 617, which
        // leaves two pixels for the title bar; at 1.5 it is 720, which is enough.
        QTest::newRow("1920x1080 at 2: 1.5, 1.75 leaves no room for a title bar") << QSize(1920, 1080) << 2.0 << 1.5 << false << false << QSize();
        QTest::newRow("2560x1440 at 2") << QSize(2560, 1440) << 2.0 << 2.0 << false << false << QSize();
        QTest::newRow("2560x1600 at 2.25") << QSize(2560, 1600) << 2.25 << 2.25 << false << false << QSize();
        QTest::newRow("2048x1200 at 2: 615 high only at 1.75") << QSize(2048, 1200) << 2.0 << 1.75 << false << false << QSize();
        // The steps are quarters, so 1.8 first drops to 1.75, where 585 is too low. At 1.5 the
        // width of 853 is too small, and 1.25 gives 1024x819, which fits.
        QTest::newRow("1280x1024 at 1.8: 1.25") << QSize(1280, 1024) << 1.8 << 1.25 << false << false << QSize();
        // At 1.25 the height is 614, one pixel short of the window's 615.
        QTest::newRow("1366x768 at 1.25: 1") << QSize(1366, 768) << 1.25 << 1.0 << false << false << QSize();
        QTest::newRow("desktop below 1 runs at 1") << QSize(1920, 1080) << 0.75 << 1.0 << false << false << QSize();
        // At scale 1 there is no smaller step to go to, so a height of exactly 615 is accepted
        // without room for a title bar.
        QTest::newRow("1280x615 fits") << QSize(1280, 615) << 1.0 << 1.0 << false << false << QSize();
        QTest::newRow("1024x614 at 1.5: netbook") << QSize(1024, 614) << 1.5 << 1.0 << false << true << QSize();
        QTest::newRow("1024x600: netbook") << QSize(1024, 600) << 1.0 << 1.0 << false << true << QSize();
        QTest::newRow("1023x768: too small") << QSize(1023, 768) << 1.0 << 1.0 << true << false << QSize();
        QTest::newRow("1920x599 at 2: too small") << QSize(1920, 599) << 2.0 << 1.0 << true << false << QSize();
        QTest::newRow("1280x800 at 2: 1, 1.25 leaves no room for a title bar") << QSize(1280, 800) << 2.0 << 1.0 << false << false << QSize();
        // At 1.5 the 980 free pixels make 653, only 38 more than the window, and that is too
        // little for a title bar. The next row has 1020, which makes 680 and is enough.
        QTest::newRow("1920x1080 at 1.5, a panel of 100: 1.25") << QSize(1920, 1080) << 1.5 << 1.25 << false << false << QSize(1920, 980);
        QTest::newRow("1920x1080 at 1.5, a panel of 60") << QSize(1920, 1080) << 1.5 << 1.5 << false << false << QSize(1920, 1020);
        // The width needs some room as well: 1940 at 2 gives 970, only five more than the window's
        // 965, and the scale still drops a step.
        QTest::newRow("2560x1440 at 2, side panel leaves 1940: 1.75") << QSize(2560, 1440) << 2.0 << 1.75 << false << false << QSize(1940, 1440);
        QTest::newRow("1024x600, a panel: netbook all the same") << QSize(1024, 600) << 1.0 << 1.0 << false << true << QSize(1024, 560);
    }
    void fitScreen()
    {
        QFETCH(QSize, device);
        QFETCH(double, desktop);
        QFETCH(QSize, available);
        const ScreenFit fit = FitScreen(device, desktop, available);
        QTEST(fit.scale, "scale");
        QTEST(fit.tooSmall, "tooSmall");
        QTEST(fit.netbook, "netbook");
    }

    // The window measures the screen once; its controls are placed with the
    // same twips per pixel that everything else converts with.
    void screenMetrics_data()
    {
        // A twip is 1/1440 inch, so twips per pixel are 1440 divided by the dpi: 96 gives 15 and
        // 144 gives 10. A reading of 0 falls back to 15, and at 4000 dpi the value is held at 1 so
        // that nothing divides by zero.
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("perPixel");
        QTest::newRow("96 dpi") << 96.0 << 15;
        QTest::newRow("120 dpi") << 120.0 << 12;
        QTest::newRow("144 dpi") << 144.0 << 10;
        QTest::newRow("no reading") << 0.0 << 15;
        QTest::newRow("beyond 1440 dpi stays 1") << 4000.0 << 1;
    }
    void screenMetrics()
    {
        QFETCH(double, dpi);
        QFETCH(int, perPixel);
        fx->platform.dpi = dpi;
        // Creating the window is enough to take the measurement; it is not loaded here, so the
        // frame still has its size from the twips.
        MainWindow& w = fx->create();
        QCOMPARE(Twips::screen().perPixelX, perPixel);
        QCOMPARE(Twips::screen().perPixelY, perPixel);
        // The main frame is 14370 x 8805 twips.
        const QWidget* main = WindowParts::form(w).fMain;
        // Rounded to the nearest pixel with halves going up: at 12 twips per pixel the width is
        // 1197.5 and becomes 1198.
        QCOMPARE(main->width(), int(std::lround(14370.0 / perPixel)));
        QCOMPARE(main->height(), int(std::lround(8805.0 / perPixel)));
        // The measurement is shared and outlives the window. It is put back to the default metrics
        // only after the window is gone, so that later tests convert with the usual value.
        fx.reset();
        Twips::measured(ScreenMetrics{});
    }

    // The start-up measures device pixels and lays out in window pixels.
    void screenCheckCountsDevicePixels_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<double>("scale");
        // Either the word "normal" or "netbook", or else the full cause line expected in the error
        // box.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("1920x1080 at 1.5") << QSize(1920, 1080) << 1.5 << "normal";
        QTest::newRow("1366x768 at 1") << QSize(1366, 768) << 1.0 << "normal";
        QTest::newRow("1024x600 at 1") << QSize(1024, 600) << 1.0 << "netbook";
        QTest::newRow("1023x768 at 1.25") << QSize(1023, 768) << 1.25
                                          << "  Ursache:   Die Bildschirmauflösung 1023x768 ist zu gering.  ";
    }
    void screenCheckCountsDevicePixels()
    {
        QFETCH(QSize, device);
        QFETCH(double, scale);
        QFETCH(QString, outcome);
        fx->platform.screen = device;
        fx->platform.scale = scale;
        MainWindow& w = fx->create();
        const bool started = w.Load();
        if (outcome == "normal" || outcome == "netbook") {
            QVERIFY(started);
            QVERIFY(fx->dialogs.shown.isEmpty());
            QCOMPARE(WindowParts::netbookMode(w), outcome == "netbook");
            // Checked only in the normal layout, where window pixels count: the window is 965x615
            // at 32,32 whatever the scale.
            if (outcome == "normal")
                QCOMPARE(QRect(w.pos(), w.size()), QRect(32, 32, 965, 615));
        } else {
            QVERIFY(!started);
            QCOMPARE(fx->dialogs.shown.size(), 1);
            // Using value gives an empty text when the line is missing, so a short message fails
            // the comparison instead of stopping the program.
            QCOMPARE(fx->dialogs.shown[0].text.split("\r\n").value(1), outcome);
        }
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("placed");
        // The window is 965x615 in all rows, so on this screen the furthest corner that still
        // shows it whole is 315,409.
        const QList<QRect> one{QRect(0, 0, 1280, 1024)};
        const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
        QTest::newRow("on screen") << QPoint(32, 32) << one << QPoint(32, 32);
        QTest::newRow("partly off: kept") << QPoint(-500, 900) << one << QPoint(-500, 900);
        // The screen's columns run from 0 to 1279, so one column of the window is still visible
        // and the position stays.
        QTest::newRow("one pixel on: kept") << QPoint(1279, 100) << one << QPoint(1279, 100);
        QTest::newRow("off to the left") << QPoint(-3000, 100) << one << QPoint(0, 100);
        QTest::newRow("off to the lower right") << QPoint(3000, 2000) << one << QPoint(315, 409);
        QTest::newRow("on the second screen") << QPoint(2500, 300) << two << QPoint(2500, 300);
        // The second screen ends at 3200, and 3200 less 965 gives 2235. The height was already in
        // range and is kept.
        QTest::newRow("right of the second screen") << QPoint(5000, 300) << two << QPoint(2235, 300);
        QTest::newRow("above the first") << QPoint(100, -2000) << two << QPoint(100, 0);
        QTest::newRow("unplugged monitor") << QPoint(1500, 200) << one << QPoint(315, 200);
        // With no screen to compare against, the stored position is returned unchanged.
        QTest::newRow("no screen known") << QPoint(-3000, 0) << QList<QRect>{} << QPoint(-3000, 0);
    }
    void keepOnScreen()
    {
        QFETCH(QPoint, stored);
        QFETCH(QList<QRect>, screens);
        QTEST(KeepOnScreen(stored, QSize(965, 615), screens), "placed");
    }

    // Scaled, the window lies wholly on what the desktop's panels leave,
    // wherever its position was stored; unscaled the stored place holds.
    void scaledWindowOnArea_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("available");  // window pixels; empty: the screen
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("placed");
        // 1920x1080 device pixels, 1280x720 window pixels at 1.5.
        QTest::newRow("first start at 1.5") << 1.5 << QRect() << QPoint(32, 32) << QPoint(32, 32);
        // The expected corner stays one pixel inside the limit: 720 less 615 is 105, and the
        // window goes to 104. The same holds to the right, where 1280 less 965 is 315 and the
        // window goes to 314.
        QTest::newRow("stored at 1, read at 1.5: up") << 1.5 << QRect() << QPoint(302, 202) << QPoint(302, 104);
        QTest::newRow("off to the right at 1.5: left") << 1.5 << QRect() << QPoint(900, 32) << QPoint(314, 32);
        QTest::newRow("panel above") << 1.5 << QRect(0, 40, 1280, 680) << QPoint(32, 32) << QPoint(32, 40);
        QTest::newRow("panel below") << 1.5 << QRect(0, 0, 1280, 680) << QPoint(32, 100) << QPoint(32, 64);
        // At scale 1 the window may hang over the edge: from 1000 it would reach 1965 on a screen
        // 1920 wide, and it is still left there.
        QTest::newRow("unscaled: partly off kept") << 1.0 << QRect() << QPoint(1000, 600) << QPoint(1000, 600);
    }
    void scaledWindowOnArea()
    {
        QFETCH(double, scale);
        QFETCH(QRect, available);
        QFETCH(QPoint, stored);
        fx->platform.screen = QSize(1920, 1080);
        fx->platform.scale = scale;
        // An empty rectangle leaves the fixture's own area in place, which stands for a screen
        // without panels.
        if (!available.isEmpty())
            fx->platform.available = {available};
        fx->settings.values.insert(kApp + "Win.Left", QString::number(stored.x()));
        fx->settings.values.insert(kApp + "Win.Top", QString::number(stored.y()));
        MainWindow& w = fx->load();
        QTEST(w.pos(), "placed");
    }

    // A window left where it was placed stores the position as it was read,
    // at every scale: reading a scaled window's corner back in whole window
    // pixels may come out a pixel off, which is no move.
    void positionWrittenBack_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("stored");
        // The offset by which the window is moved after loading; a null point means it is left
        // alone.
        QTest::addColumn<QPoint>("moved");
        // One text when both values are expected to be the same, or left and top separated by a
        // comma.
        QTest::addColumn<QString>("written");
        for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0})
            QTest::addRow("left alone at %g", scale) << scale << "202" << QPoint() << "202";
        // The text itself is kept, not the rounded 100 at which the window is placed.
        QTest::newRow("a fraction at 1.75") << 1.75 << "100.4" << QPoint() << "100.4";
        QTest::newRow("a pixel off at 1.75") << 1.75 << "202" << QPoint(1, -1) << "202";
        QTest::newRow("moved two pixels at 1.75") << 1.75 << "202" << QPoint(2, -2) << "204,200";
        // Without scaling there is no rounding to allow for, so a single pixel already counts as a
        // move and is stored.
        QTest::newRow("moved a pixel at 1") << 1.0 << "202" << QPoint(1, -1) << "203,201";
    }
    void positionWrittenBack()
    {
        QFETCH(double, scale);
        QFETCH(QString, stored);
        QFETCH(QPoint, moved);
        QFETCH(QString, written);
        // Large enough that 202,202 is on the screen at every tested scale: even at 2 it is
        // 1920x1080, and the window ends at 1167,817. No correction of the place can then disturb
        // the result.
        fx->platform.screen = QSize(3840, 2160);
        fx->platform.scale = scale;
        fx->settings.values.insert(kApp + "Win.Left", stored);
        fx->settings.values.insert(kApp + "Win.Top", stored);
        MainWindow& w = fx->load();
        w.move(w.pos() + moved);
        w.close();
        // Without a comma the list has one element, which is then both first and last.
        const QStringList expected = written.split(u',');
        QCOMPARE(fx->settings.values.value(kApp + "Win.Left"), expected.first());
        QCOMPARE(fx->settings.values.value(kApp + "Win.Top"), expected.last());
    }

    void progVersion_data()
    {
        // The minor number is padded to two digits, so 5 gives "1.05". The revision picks the
        // ending by range, and the rows sit at the edges of these ranges.
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("shipped") << 30 << 0 << "1.30";
        QTest::newRow("one-digit minor") << 5 << 0 << "1.05";
        QTest::newRow("letter a") << 30 << 1 << "1.30a";
        // Revisions 1 to 26 map to the letters a to z; 27 is past the last letter and adds
        // nothing.
        QTest::newRow("letter z") << 30 << 26 << "1.30z";
        QTest::newRow("27 plain") << 30 << 27 << "1.30";
        QTest::newRow("alpha") << 30 << 1000 << "1.30 Alpha";
        QTest::newRow("alpha 3") << 30 << 1003 << "1.30 Alpha 3";
        QTest::newRow("beta") << 30 << 100 << "1.30 Beta";
        // In the hundreds from 100 the rest is the beta number, so 199 gives 99; a rest of 0 gives
        // the word alone.
        QTest::newRow("beta 99") << 30 << 199 << "1.30 Beta 99";
        // The 2000s are a second beta range, and the number is what exceeds 2000. The 3000s, by
        // contrast, add nothing.
        QTest::newRow("beta 2000s") << 30 << 2005 << "1.30 Beta 5";
        // An exact value that gets its own ending, as does 9999.
        QTest::newRow("255") << 30 << 255 << "1.30ß";
        QTest::newRow("9999") << 30 << 9999 << "1.30ß";
        QTest::newRow("3000 plain") << 30 << 3000 << "1.30";
    }
    void progVersion()
    {
        QFETCH(int, minor);
        QFETCH(int, revision);
        QTEST(ProgVersion(1, minor, revision), "text");
    }
};

// Creates the application object that the widgets and the paint watcher need, then runs the tests.
// The moc file included after it is needed because the test class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(WindowStartupTest)
#include "test_window_startup.moc"
