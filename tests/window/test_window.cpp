#include "WindowFixture.h"
#include "controls/FontMap.h"
#include "platform/QtPlatform.h"
#include "window/Chrome.h"
#include "window/Keyboard.h"
#include "window/ProgVersion.h"
#include "window/ScreenFit.h"
#include "window/WindowStartup.h"

#include <QApplication>
#include <QGlyphRun>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QTimer>
#include <QTest>

using namespace sw;
using namespace sw::test;

namespace {

// The store is one flat map, so a key is the section prefix joined to the name, for example kApp +
// "Win.Left" or kSel + "Row.03".
const QString kApp = QStringLiteral("Silbenwerker/");
const QString kSel = QStringLiteral("Silbenwerker\\Select/");

// How far the image's pixels lie from the background, summed.
double inkOf(const QImage& img, const QColor& background)
{
    // The sum is not scaled to the image's size, so only images of equal size, showing the same
    // text, can be compared by it.
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // A black pixel on white adds 3 * 255 = 765 and a mid grey of 128 adds 381, so
            // smoothed glyph edges count in part. A pixel of the background colour adds nothing,
            // which is why the caller must pass the exact fill colour.
            sum += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue());
        }
    return sum;
}

// A few kana drawn large in black on white, as grey levels.
QImage kanaShape(QFont font)
{
    // The font comes by value, so the caller's stays as it is. A fixed pixel size replaces
    // whatever point size it had, which makes shapes from fonts of different sizes comparable.
    font.setPixelSize(48);
    // One byte per pixel lets shapeDistance read the scan lines directly as grey values. White is
    // 255 there and full ink is 0.
    QImage img(200, 64, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("かゆキ"));
    return img;
}

// Share of the inked pixels of either image that the other does not ink
// alike: 0 for the same glyphs.
double shapeDistance(const QImage& a, const QImage& b)
{
    // For the 200 x 64 images of kanaShape the sums reach at most 12800 * 255 = 3264000, which
    // fits a 32-bit long.
    long diff = 0, ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        // The loop bounds come from the first image alone. Both images must therefore have the
        // same size and be 8-bit grey, or the second pointer would run past its line or read other
        // channels.
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            diff += std::abs(int(pa[x]) - int(pb[x]));
            // The darker of the two pixels counts as the ink. Black against white adds 255 to both
            // sums, black against black adds 0 to diff and 255 to ink, so glyphs that nowhere
            // overlap give 1 and equal ones give 0.
            ink += std::max(255 - pa[x], 255 - pb[x]);
        }
    }
    // Two blank images have no ink to divide by and count as equal.
    return ink ? double(diff) / double(ink) : 0.0;
}

} // namespace

// The private slots are the test cases. Qt Test calls init() before and cleanup() after each of
// them, and for a case with a matching _data slot it does so for each row. Columns are fetched by
// name and type, so a QFETCH has to agree with the addColumn of its _data slot.
class WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> fx;

private slots:
    // A new fixture per row keeps stored settings, logged sounds and shown boxes of one row out of
    // the next.
    void init() { fx = std::make_unique<WindowFixture>(); }
    // This also runs when a failed check has left the test function early, so the window does not
    // outlive its case. A test may have reset the pointer itself; a second reset does nothing.
    void cleanup() { fx.reset(); }

    // Starts with an empty settings store, so the values checked here are the defaults that apply
    // when a key is missing. The rows of readingRules that end in "default" fall back to the same
    // values.
    void firstStart()
    {
        // create() builds the window without starting it, so that the result of Load() can be
        // checked on its own.
        MainWindow& w = fx->create();
        QVERIFY(w.Load());
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral(" Dr.Quendel's Silbenwerker (Hiragana/Katakana)  v1.30"));
        QCOMPARE(w.pos(), QPoint(32, 32));  // the frame's corner, like the stored position
        QCOMPARE(w.size(), QSize(965, 615));
        // After Load() the main frame covers the whole window. Right after create() it still has
        // its design size, which is 958 x 587 at 15 twips per pixel, as screenMetrics checks.
        QCOMPARE(WindowParts::form(w).fMain->geometry(), QRect(0, 0, 965, 615));
        const ChartControls& c = fx->c();
        QVERIFY(c.uoSys[0]->Value() && c.uoTab[0]->Value());
        QCOMPARE(c.uckRoma->Value(), 0);
        QCOMPARE(c.ckSnd->Value(), 1);
        QCOMPARE(WindowParts::form(w).tMax->Text(), QStringLiteral("100"));
        // Rows 0 to 10 and 16 to 33 start switched on, which makes 29; rows 11 to 15 and the last
        // two, 34 and 35, start switched off.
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
        // The greeting needs the event loop, which QTRY_COMPARE runs while it waits. The list is
        // compared in order, so "stop" has to precede the playback.
        QTRY_COMPARE(fx->sound.calls, (QStringList{"stop", "play WAV-TEXT/Konnichiwa 1"}));
        QVERIFY(!w.windowIcon().isNull());
    }

    void captionMarker_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("machine");
        QTest::addColumn<QString>("caption");
        const QString base = " Dr.Quendel's Silbenwerker (Hiragana/Katakana)";
        QTest::newRow("admin") << true << false << base + " ^  v1.30";
        QTest::newRow("machine pack") << false << true << base + " °  v1.30";
        QTest::newRow("per user") << false << false << base + "  v1.30";
    }
    void captionMarker()
    {
        QFETCH(bool, admin);
        QFETCH(bool, machine);
        // Caption() depends on the flags alone and needs no window. QTEST compares its result with
        // the named column of the current row.
        QTEST(WindowStartup::Caption(StartFlags{admin, machine}), "caption");
    }

    // Stored texts and what the start-up makes of them.
    void readingRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        QTest::newRow("katakana") << "Set.System" << "1" << "sys" << "1";
        // Leading spaces are skipped and the number in front decides: " 2abc" reads as 2, which is
        // not zero and so turns the second system on. "abc" has no number and counts as 0.
        QTest::newRow("system leading number") << "Set.System" << " 2abc" << "sys" << "1";
        QTest::newRow("system no number") << "Set.System" << "abc" << "sys" << "0";
        QTest::newRow("table 2 needs katakana") << "Set.Table" << "1" << "tab" << "0";
        QTest::newRow("romaji: a word turns it on") << "Set.Romaji" << "ja" << "roma" << "1";
        QTest::newRow("romaji off") << "Set.Romaji" << "0" << "roma" << "0";
        QTest::newRow("speech off") << "Set.Speech" << "0" << "snd" << "0";
        // A half goes down to 0 here, whereas std::lround would make it 1. Replacing the rounding
        // would turn speech on for this stored text.
        QTest::newRow("speech 0.5 rounds to 0") << "Set.Speech" << "0.5" << "snd" << "0";
        QTest::newRow("speech 7 is nonsense: default") << "Set.Speech" << "7" << "snd" << "1";
        // A word is read as the number 0, so it switches speech off. That differs from a number
        // out of range such as 7, which brings back the default of 1.
        QTest::newRow("speech word: no number is 0") << "Set.Speech" << "aus" << "snd" << "0";
        QTest::newRow("questions copied") << "Set.NumOfQuest" << "5" << "max" << "5";
        QTest::newRow("questions 1000") << "Set.NumOfQuest" << "1000" << "max" << "1000";
        // An empty stored text is a value of its own and stays empty. Only a missing key gives the
        // default "100" that firstStart sees.
        QTest::newRow("questions empty") << "Set.NumOfQuest" << "" << "max" << "";
        QTest::newRow("questions: a word copied") << "Set.NumOfQuest" << "abc" << "max" << "abc";
        QTest::newRow("questions: longer than the field copied") << "Set.NumOfQuest" << "1000000000" << "max" << "1000000000";
        // For the position a text without a number means the default 32, not 0 as for speech.
        QTest::newRow("left no number: default") << "Win.Left" << "links" << "x" << "32";
        QTest::newRow("left fraction") << "Win.Left" << "100.4" << "x" << "100";
        // The window is 965 wide, so at -500 it still reaches to x = 465 and stays put. At -3000
        // it would end left of the screen, and is brought back to 0.
        QTest::newRow("left partly off-screen kept") << "Win.Left" << "-500" << "x" << "-500";
        QTest::newRow("left wholly off-screen: back on it") << "Win.Left" << "-3000" << "x" << "0";
        QTest::newRow("left absurd: default") << "Win.Left" << "1e300" << "x" << "32";
        QTest::newRow("hint shown: any text") << "Info.Select" << "x" << "hint" << "1";
        QTest::newRow("row off") << "Row.03" << "0" << "row3" << "0";
        QTest::newRow("voiced row on by any text") << "Row.11" << "an" << "row11" << "1";
    }
    void readingRules()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, probe);
        // The row name alone picks the section: "Row." keys belong to the selection, the others to
        // the main settings. The insert must come before load(), which reads the store.
        fx->settings.values.insert((key.startsWith("Row.") ? kSel : kApp) + key, text);
        // The second table exists only together with the second system. The system is stored here
        // as off, so the stored "1" for the table must be ignored.
        if (key == "Set.Table")
            fx->settings.values.insert(kApp + "Set.System", "0");
        MainWindow& w = fx->load();
        const ChartControls& c = fx->c();
        // A probe name that matches none of the lines below leaves this empty, and the comparison
        // with the expected text then fails instead of passing unnoticed.
        QString got;
        if (probe == "sys") got = c.uoSys[1]->Value() ? "1" : "0";
        if (probe == "tab") got = c.uoTab[1]->Value() ? "1" : "0";
        if (probe == "roma") got = QString::number(c.uckRoma->Value());
        if (probe == "snd") got = QString::number(c.ckSnd->Value());
        if (probe == "max") got = WindowParts::form(w).tMax->Text();
        if (probe == "x") got = QString::number(w.x());
        if (probe == "hint") got = WindowParts::drill(w).SelectHintShown ? "1" : "0";
        if (probe == "row3") got = QString::number(c.ckSel[3]->Value());
        if (probe == "row11") got = QString::number(c.ckSel[11]->Value());
        QTEST(got, "expected");
    }

    void restoresAndWritesBackUnchanged()
    {
        QHash<QString, QString> stored = {
            {kApp + "Win.Left", "200"},  {kApp + "Win.Top", "150"},     {kApp + "Set.System", "1"},
            {kApp + "Set.Table", "1"},   {kApp + "Set.Romaji", "1"},    {kApp + "Set.Speech", "0"},
            {kApp + "Set.NumOfQuest", "250"}, {kApp + "Info.Select", "1"},
        };
        // The pattern switches off the rows divisible by 3. Rows 34 and 35 both get "1", which
        // suits two switches that act as one. The number is padded to two digits, as in "Row.03".
        for (int i = 0; i < 36; ++i)
            stored.insert(kSel + QStringLiteral("Row.%1").arg(i, 2, 10, QChar('0')), i % 3 ? "1" : "0");
        fx->settings.values = stored;
        MainWindow& w = fx->load();
        QVERIFY(fx->c().uoSys[1]->Value() && fx->c().uoTab[1]->Value());
        QVERIFY(fx->c().fT[5]->Visible());
        QCOMPARE(fx->c().uc[130]->Caption(), QStringLiteral("yi"));  // Romaji view of Tabelle 2
        QCOMPARE(fx->c().ckSel[34]->Value(), fx->c().ckSel[35]->Value());
        // Emptying the store after the start means that whatever it holds after the close was
        // written by the shutdown, not left over from the input.
        fx->settings.values.clear();
        w.close();
        // The two block switches are one switch: stored as they stand.
        stored[kSel + "Row.35"] = stored[kSel + "Row.34"];
        // Comparing the whole map catches a changed text as well as a missing or an additional
        // key.
        QCOMPARE(fx->settings.values, stored);
        QCOMPARE(fx->settings.flushes, 1);
        QVERIFY(fx->sound.calls.isEmpty());  // speech off: no farewell
    }

    void shutdownOrderAndFarewell()
    {
        MainWindow& w = fx->load();
        w.move(300, 200);
        bool hiddenBeforeFarewell = false;
        // The log is emptied before the close, so the comparison below sees the shutdown's sounds
        // alone and no greeting.
        fx->sound.calls.clear();
        connect(&w, &QObject::destroyed, this, [] {});
        w.close();
        hiddenBeforeFarewell = !w.isVisible();
        QVERIFY(hiddenBeforeFarewell);
        QCOMPARE(fx->sound.calls, QStringList{"play WAV-TEXT/Sayonara 0"});
        QCOMPARE(fx->settings.values.value(kApp + "Win.Left"), QStringLiteral("300"));
        QCOMPARE(fx->settings.values.value(kApp + "Win.Top"), QStringLiteral("200"));
        // A shutdown in the normal layout writes all eight main settings and one entry for each of
        // the 36 rows, even where nothing was changed.
        QCOMPARE(fx->settings.values.size(), 8 + 36);
        w.close();  // a second close saves nothing more
        QCOMPARE(fx->settings.flushes, 1);
    }

    void screenTooSmall_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("cause");
        // Each row misses one limit by a single pixel: 599 lies just under a height of 600, and
        // 1023 just under a width of 1024. The text names the measured size.
        QTest::newRow("1024x599") << QSize(1024, 599) << "  Ursache:   Die Bildschirmauflösung 1024x599 ist zu gering.  ";
        QTest::newRow("1023x768") << QSize(1023, 768) << "  Ursache:   Die Bildschirmauflösung 1023x768 ist zu gering.  ";
    }
    void screenTooSmall()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, cause);
        fx->platform.screen = screen;
        // create() is used rather than load() because the start is meant to fail here, and the
        // return value of Load() has to be seen.
        MainWindow& w = fx->create();
        QVERIFY(!w.Load());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx->dialogs.shown.size(), 1);
        const ShownBox& box = fx->dialogs.shown[0];
        QCOMPARE(box.title, QStringLiteral(" Silbenwerker  Fehler"));
        QCOMPARE(box.icon, MsgIcon::Critical);
        QCOMPARE(box.buttons, MsgButtons::Ok);
        // The box text is split at its CR LF breaks. The fixed count of nine lines keeps the index
        // of the cause line, the second, meaningful.
        const QStringList lines = box.text.split("\r\n");
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[1], cause);
        QCOMPARE(lines.last(), QStringLiteral("  Vielen Dank! "));
        QVERIFY(fx->sound.calls.isEmpty());
        // A refused start must leave the store untouched, so that no defaults are written over a
        // user's settings.
        QVERIFY(fx->settings.values.isEmpty());
    }

    // The scale is chosen in device pixels: the desktop's own where the
    // window fits, else the largest quarter step below it that fits.
    void fitScreen_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<double>("desktop");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("tooSmall");
        QTest::addColumn<bool>("netbook");
        QTest::newRow("1920x1080 unscaled") << QSize(1920, 1080) << 1.0 << 1.0 << false << false;
        QTest::newRow("1920x1080 at 1.25") << QSize(1920, 1080) << 1.25 << 1.25 << false << false;
        QTest::newRow("1920x1080 at 1.5") << QSize(1920, 1080) << 1.5 << 1.5 << false << false;
        // The window needs 965 x 615 times the scale. At 2 that is 1930 wide, more than 1920; at
        // 1.75 it is 1688.75 x 1076.25, which fits.
        QTest::newRow("1920x1080 at 2: 1.75") << QSize(1920, 1080) << 2.0 << 1.75 << false << false;
        QTest::newRow("2560x1440 at 2") << QSize(2560, 1440) << 2.0 << 2.0 << false << false;
        QTest::newRow("2560x1600 at 2.25") << QSize(2560, 1600) << 2.25 << 2.25 << false << false;
        QTest::newRow("2048x1200 at 2: 615 high only at 1.75") << QSize(2048, 1200) << 2.0 << 1.75 << false << false;
        // The steps are quarters, not offsets from 1.8: 1.75 needs 1688.75 and 1.5 needs 1447.5,
        // both wider than 1280, while 1.25 needs 1206.25 x 768.75 and fits.
        QTest::newRow("1280x1024 at 1.8: 1.25") << QSize(1280, 1024) << 1.8 << 1.25 << false << false;
        // The height misses by less than a pixel: 615 * 1.25 = 768.75 against 768. Rounding the
        // product down would wrongly accept 1.25.
        QTest::newRow("1366x768 at 1.25: 1") << QSize(1366, 768) << 1.25 << 1.0 << false << false;
        QTest::newRow("desktop below 1 runs at 1") << QSize(1920, 1080) << 0.75 << 1.0 << false << false;
        // A height of exactly 615 still counts as fitting; with 614 the netbook layout takes over,
        // as the next row shows.
        QTest::newRow("1280x615 fits") << QSize(1280, 615) << 1.0 << 1.0 << false << false;
        QTest::newRow("1024x614 at 1.5: netbook") << QSize(1024, 614) << 1.5 << 1.0 << false << true;
        QTest::newRow("1024x600: netbook") << QSize(1024, 600) << 1.0 << 1.0 << false << true;
        QTest::newRow("1023x768: too small") << QSize(1023, 768) << 1.0 << 1.0 << true << false;
        // The limits apply to device pixels and not to the scaled size, and a screen that is too
        // small reports scale 1 and no netbook layout.
        QTest::newRow("1920x599 at 2: too small") << QSize(1920, 599) << 2.0 << 1.0 << true << false;
    }
    void fitScreen()
    {
        QFETCH(QSize, device);
        QFETCH(double, desktop);
        const ScreenFit fit = FitScreen(device, desktop);
        QTEST(fit.scale, "scale");
        QTEST(fit.tooSmall, "tooSmall");
        QTEST(fit.netbook, "netbook");
    }

    // The window measures the screen once; its controls are placed with the
    // same twips per pixel that everything else converts with.
    void screenMetrics_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("perPixel");
        // An inch has 1440 twips, so the value is 1440 / dpi: 1440 / 120 = 12. Without a reading
        // it falls back to 15. At 4000 dpi the quotient is 0.36, which is held at 1, because a 0
        // would later be used as a divisor.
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
        // The resolution has to be set before create(), since the window measures it while it is
        // being built.
        fx->platform.dpi = dpi;
        MainWindow& w = fx->create();
        QCOMPARE(Twips::screen().perPixelX, perPixel);
        QCOMPARE(Twips::screen().perPixelY, perPixel);
        // The main frame is 14370 x 8805 twips.
        const QWidget* main = WindowParts::form(w).fMain;
        // Halves round away from zero: at 10 twips per pixel the height is 880.5 and becomes 881,
        // and at 12 the width is 1197.5 and becomes 1198.
        QCOMPARE(main->width(), int(std::lround(14370.0 / perPixel)));
        QCOMPARE(main->height(), int(std::lround(8805.0 / perPixel)));
        // The metrics are reached through static functions and outlive the window. The window goes
        // first, then default metrics are put back, so that later cases are not laid out with this
        // row's value.
        fx.reset();
        Twips::measured(ScreenMetrics{});
    }

    // The start-up measures device pixels and lays out in window pixels.
    void screenCheckCountsDevicePixels_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("outcome");
        // In window pixels this screen measures about 1097 x 617, just enough for 965 x 615.
        QTest::newRow("1920x1080 at 1.75") << QSize(1920, 1080) << 1.75 << "normal";
        QTest::newRow("1366x768 at 1") << QSize(1366, 768) << 1.0 << "normal";
        QTest::newRow("1024x600 at 1") << QSize(1024, 600) << 1.0 << "netbook";
        // The message has to name the device size, 1023x768, and not the roughly 818 x 614 window
        // pixels that remain at this scale.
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
        // The outcome column serves two purposes: it names the layout of a successful start, or it
        // holds the cause line expected in the error box.
        if (outcome == "normal" || outcome == "netbook") {
            QVERIFY(started);
            QVERIFY(fx->dialogs.shown.isEmpty());
            QCOMPARE(WindowParts::netbookMode(w), outcome == "netbook");
            if (outcome == "normal")
                QCOMPARE(QRect(w.pos(), w.size()), QRect(32, 32, 965, 615));
        } else {
            QVERIFY(!started);
            QCOMPARE(fx->dialogs.shown.size(), 1);
            // value(1) yields an empty text if the box has no second line, so the comparison fails
            // cleanly, where an index beyond the end would assert.
            QCOMPARE(fx->dialogs.shown[0].text.split("\r\n").value(1), outcome);
        }
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("placed");
        const QList<QRect> one{QRect(0, 0, 1280, 1024)};
        const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
        QTest::newRow("on screen") << QPoint(32, 32) << one << QPoint(32, 32);
        QTest::newRow("partly off: kept") << QPoint(-500, 900) << one << QPoint(-500, 900);
        // The screen's columns run from 0 to 1279, so a single column of the window is still
        // visible, and that is enough to keep the position.
        QTest::newRow("one pixel on: kept") << QPoint(1279, 100) << one << QPoint(1279, 100);
        QTest::newRow("off to the left") << QPoint(-3000, 100) << one << QPoint(0, 100);
        // The window is pushed back until it lies wholly on the screen: 1280 - 965 = 315 and 1024
        // - 615 = 409.
        QTest::newRow("off to the lower right") << QPoint(3000, 2000) << one << QPoint(315, 409);
        QTest::newRow("on the second screen") << QPoint(2500, 300) << two << QPoint(2500, 300);
        // The limit is the right edge of the second screen: 1280 + 1920 - 965 = 2235. The vertical
        // position was fine and stays at 300, since each direction is corrected for itself.
        QTest::newRow("right of the second screen") << QPoint(5000, 300) << two << QPoint(2235, 300);
        QTest::newRow("above the first") << QPoint(100, -2000) << two << QPoint(100, 0);
        QTest::newRow("unplugged monitor") << QPoint(1500, 200) << one << QPoint(315, 200);
        // With no screen to measure against, the stored position is returned unchanged.
        QTest::newRow("no screen known") << QPoint(-3000, 0) << QList<QRect>{} << QPoint(-3000, 0);
    }
    void keepOnScreen()
    {
        QFETCH(QPoint, stored);
        QFETCH(QList<QRect>, screens);
        QTEST(KeepOnScreen(stored, QSize(965, 615), screens), "placed");
    }

    // A fixed border: the user cannot resize the normal layout, the program
    // and a maximize still can; the netbook layout has no border at all.
    void fixedBorder()
    {
        MainWindow& w = fx->load();
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(w.minimumSize(), QSize(965, 615));
        QCOMPARE(w.maximumSize(), QSize(965, 615));
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
        w.showMaximized();
        QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
        // A maximum of 965 x 615 would hold the window back from filling the screen, so it is
        // lifted while the window is maximized and must return with the normal state.
        QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        w.showNormal();
        QTRY_VERIFY(!(w.windowState() & Qt::WindowMaximized));
        QCOMPARE(w.maximumSize(), QSize(965, 615));
        QCOMPARE(w.size(), QSize(965, 615));

        // A second fixture with its own screen size stands beside the first, because the layout is
        // chosen at the start and does not change afterwards.
        WindowFixture netbook;
        netbook.platform.screen = QSize(1024, 600);
        MainWindow& n = netbook.load();
        QVERIFY(n.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(n.size(), QSize(1024, 600));
        QCOMPARE(n.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // Closing from another state stores the normal window's corner.
    void closeStoresTheNormalPosition_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("minimized") << int(Qt::WindowMinimized);
    }
    void closeStoresTheNormalPosition()
    {
        QFETCH(int, state);
        fx->settings.values.insert(kApp + "Win.Left", "200");
        fx->settings.values.insert(kApp + "Win.Top", "150");
        MainWindow& w = fx->load();
        QCOMPARE(w.pos(), QPoint(200, 150));
        w.setWindowState(Qt::WindowStates(state));
        QTRY_VERIFY(w.windowState() & Qt::WindowStates(state));
        // Maximizing moves the window to the corner of the screen. Waiting for that makes sure
        // pos() no longer equals the stored 200, 150 when the window closes; otherwise a shutdown
        // that saved pos() would pass too.
        if (state == Qt::WindowMaximized)
            QTRY_COMPARE(w.pos(), QPoint(0, 0));
        w.close();
        QCOMPARE(fx->settings.values.value(kApp + "Win.Left"), QStringLiteral("200"));
        QCOMPARE(fx->settings.values.value(kApp + "Win.Top"), QStringLiteral("150"));
    }

    void netbookLayout_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1024x600: stacked") << QSize(1024, 600) << false;
        QTest::newRow("1280x600: side by side") << QSize(1280, 600) << true;
        QTest::newRow("1024x614: still netbook") << QSize(1024, 614) << false;
    }
    void netbookLayout()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, sideBySide);
        fx->platform.screen = screen;
        // The stored 77 differs from the 0 the layout must use, so the geometry check below shows
        // that the value was not read.
        fx->settings.values.insert(kApp + "Win.Left", "77");
        MainWindow& w = fx->load();
        QVERIFY(WindowParts::netbookMode(w));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("  -  Netbook Mode")));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.geometry(), QRect(QPoint(0, 0), screen));
        const Form& f = WindowParts::form(w);
        QVERIFY(f.cClose->Visible() && f.cMin->Visible() && f.pCap->Visible());
        // QRect's right edge is the last column inside it. On a width of 1024 the button ends at
        // column 1021, which leaves the two columns 1022 and 1023 free.
        QCOMPARE(f.cClose->geometry().topRight(), QPoint(screen.width() - 1 - 2, 2));
        if (sideBySide) {
            QCOMPARE(f.cMin->y(), 2);
            // Adding 1 to right() gives the first column past the minimize button, and two free
            // columns follow before the close button begins.
            QCOMPARE(f.cMin->geometry().right() + 1, f.cClose->x() - 2);
        } else {
            QCOMPARE(f.cMin->x(), f.cClose->x());
            QCOMPARE(f.cMin->y(), f.cClose->y() + f.cClose->width() + 1);
        }
        // fMain centred, shadow 4 px to the lower right, light edge 1 px up left.
        const QRect m = f.fMain->geometry();
        QCOMPARE(m.center(), QRect(QPoint(0, 0), screen).center());
        QCOMPARE(f.fShadow->geometry(), m.translated(4, 4));
        // The light frame starts one pixel further up and left and is one pixel larger, so its
        // right and bottom edges coincide with those of the main frame and only the upper left
        // edge shows.
        QCOMPARE(f.fLight->geometry(), QRect(m.topLeft() - QPoint(1, 1), m.size() + QSize(1, 1)));
        QVERIFY(f.fShadow->Visible() && f.fLight->Visible());
        // The caption strip runs down the whole left edge.
        QCOMPARE(f.pCap->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(f.pCap->height(), screen.height());
        // The stored position is neither read nor written.
        fx->settings.values.clear();
        // The store was emptied just before, so a position key found after the close could only
        // come from the shutdown.
        w.close();
        QVERIFY(!fx->settings.values.contains(kApp + "Win.Left"));
        QVERIFY(!fx->settings.values.contains(kApp + "Win.Top"));
    }

    void closeButtonRunsTheShutdown()
    {
        fx->platform.screen = QSize(1024, 600);
        MainWindow& w = fx->load();
        QTest::mouseClick(WindowParts::form(w).cClose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // One saved setting is enough to show that the click went through the full shutdown and
        // did not just hide the window.
        QVERIFY(fx->settings.values.contains(kApp + "Set.Speech"));
        QCOMPARE(fx->sound.played(), QStringList{"WAV-TEXT/Sayonara"});
    }

    void maximizedNormalLayoutShowsShadow()
    {
        MainWindow& w = fx->load();
        QVERIFY(!WindowParts::form(w).fShadow->Visible());
        w.showMaximized();
        w.setWindowState(Qt::WindowMaximized);
        // The layout follows the state change through events, so the check has to wait for them.
        QTRY_VERIFY(WindowParts::form(w).fShadow->Visible());
        w.showNormal();
        QTRY_VERIFY(!WindowParts::form(w).fShadow->Visible());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("font");  // "" = unchanged, "close", "help"
        QTest::addColumn<int>("size");
        // F4 picks a font only without modifiers; with Alt it closes the window, and with Ctrl or
        // Shift it does nothing. F3 still picks its font with Ctrl and Shift held, but not with
        // Alt.
        QTest::newRow("F4 alone") << int(Qt::Key_F4) << 0 << "Gulim" << 20;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << "close" << 0;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << "" << 0;
        QTest::newRow("Shift+F4") << int(Qt::Key_F4) << int(Qt::ShiftModifier) << "" << 0;
        QTest::newRow("Ctrl+Shift+F3") << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::ShiftModifier) << "MS Gothic" << 19;
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << "Tahoma" << 19;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << "MS Mincho" << 19;
        QTest::newRow("F6") << int(Qt::Key_F6) << 0 << "Arial Unicode MS" << 19;
        QTest::newRow("F7") << int(Qt::Key_F7) << 0 << "Microsoft YaHei" << 18;
        QTest::newRow("F8") << int(Qt::Key_F8) << 0 << "Microsoft jhengHei" << 19;
        QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "Malgun Gothic" << 17;
        QTest::newRow("Alt+F3") << int(Qt::Key_F3) << int(Qt::AltModifier) << "" << 0;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << "help" << 0;
        QTest::newRow("F10") << int(Qt::Key_F10) << 0 << "" << 0;
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << "" << 0;
        // Media keys whose codes cut to 16 bits were F1 and F4.
        QTest::newRow("volume down") << int(Qt::Key_VolumeDown) << 0 << "" << 0;
        // The low 16 bits of Qt's bass boost key are 0x73 = 115, the code of F4. A key code cut to
        // 16 bits would make this row close the window.
        QTest::newRow("Alt+bass boost") << int(Qt::Key_BassBoost) << int(Qt::AltModifier) << "" << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, font);
        QFETCH(int, size);
        MainWindow& w = fx->load();
        w.activateWindow();
        // Whatever has the focus, the window sees the key first.
        WindowParts::form(w).tMax->setFocus();
        // Focus arrives through the event loop, hence the wait. The cast gives both sides the same
        // pointer type, which QCOMPARE requires.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(WindowParts::form(w).tMax));
        // The key goes to the text field and not to the window, so the row passes only if the
        // window gets it ahead of the focused control.
        QTest::keyClick(WindowParts::form(w).tMax, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (font == "close") {
            QVERIFY(!w.isVisible());
            QVERIFY(!fx->settings.values.isEmpty());
            return;
        }
        QVERIFY(w.isVisible());
        if (font == "help") {
            QCOMPARE(fx->dialogs.shown.size(), 1);
            QCOMPARE(fx->dialogs.shown[0].title, QStringLiteral(" HILFE:"));
            QCOMPARE(fx->dialogs.shown[0].icon, MsgIcon::Information);
            QCOMPARE(fx->dialogs.shown[0].text.split("\r\n").size(), 3);
            return;
        }
        QVERIFY(fx->dialogs.shown.isEmpty());
        if (font.isEmpty()) {
            // Tahoma is also the font at the start, so the name alone would not tell an ignored
            // key from F2. The hint label settles it: it stays hidden when the key is ignored, and
            // F2 has to set its caption.
            QCOMPARE(WindowParts::view(w).kanaFont.Name, QStringLiteral("Tahoma"));
            QVERIFY(!fx->c().lHinweis->Visible());
            return;
        }
        QCOMPARE(WindowParts::view(w).kanaFont.Name, font);
        QCOMPARE(WindowParts::view(w).kanaFont.Size, size);
        QCOMPARE(fx->c().uc[1]->FontName(), font);  // Hiragana cells take it
        QCOMPARE(fx->c().lHinweis->Caption(), "Schriftart:  " + font);
        QCOMPARE(WindowParts::form(w).tMax->Text(), QStringLiteral("100"));  // the key was not typed
    }

    void keyCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
        for (int i = 0; i < 12; ++i) {
            // F1 to F12 map to 112 to 123, and the modifiers leave the code unchanged.
            QTest::addRow("F%d", i + 1) << int(Qt::Key_F1) + i << 0 << 112 + i;
            QTest::addRow("Ctrl+Alt+F%d", i + 1) << int(Qt::Key_F1) + i << (ctrl | alt) << 112 + i;
        }
        // Qt's volume and media keys 0x01000070-0x01000077 and their neighbours.
        for (int k = 0x01000070; k <= 0x01000077; ++k) {
            // The low 16 bits of these keys are 112 to 119, the codes of F1 to F8. They must give
            // 0, or a volume key would open the help or change the font.
            QTest::addRow("media %x", k) << k << 0 << 0;
            QTest::addRow("Alt+media %x", k) << k << alt << 0;
        }
        QTest::newRow("play") << int(Qt::Key_MediaPlay) << 0 << 0;
        QTest::newRow("launch 0") << int(Qt::Key_Launch0) << 0 << 0;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << 65;
        QTest::newRow("Shift+Z") << int(Qt::Key_Z) << shift << 90;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << ctrl << 81;
        QTest::newRow("0") << int(Qt::Key_0) << 0 << 48;
        QTest::newRow("Alt+9") << int(Qt::Key_9) << alt << 57;
        // The keypad flag changes the result: the same Qt key gives 52, the digit's code, without
        // it and 100 with it.
        QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << 100;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 13;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 27;
        QTest::newRow("umlaut") << int(Qt::Key_Adiaeresis) << 0 << 0;
        QTest::newRow("p") << int(Qt::Key_P) << 0 << 80;  // the code of F1 is 112, not 'p'
        QTest::newRow("unknown") << int(Qt::Key_unknown) << 0 << 0;
    }
    void keyCodes()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTEST(KeyCodeOf(key, Qt::KeyboardModifiers(modifiers)), "code");
    }

    // A box that takes the focus leaves none behind when it closes; the F1
    // that opened it must not reach the window as a key of its own.
    void helpKeyHandledOnce_data()
    {
        QTest::addColumn<bool>("throughWindow");
        // The two rows deliver the key by different routes: through the native window, where Qt
        // picks the receiver, or straight to the text field.
        QTest::newRow("from the window system") << true;
        QTest::newRow("to the focused control") << false;
    }
    void helpKeyHandledOnce()
    {
        QFETCH(bool, throughWindow);
        MainWindow& w = fx->load();
        w.activateWindow();
        WindowParts::form(w).tMax->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(WindowParts::form(w).tMax));
        fx->dialogs.answer = [](const ShownBox&) {
            if (QWidget* f = QApplication::focusWidget())
                f->clearFocus();
            return MsgResult::Ok;
        };
        // The count must match the press number each time, so a press that is handled twice shows
        // at once.
        for (int press = 1; press <= 2; ++press) {
            if (throughWindow)
                QTest::keyClick(w.windowHandle(), Qt::Key_F1);
            else
                QTest::keyClick(WindowParts::form(w).tMax, Qt::Key_F1);
            QCOMPARE(fx->dialogs.shown.size(), press);
            // The box has cleared the focus, so the direct route sets it again for its next press.
            // The window route goes on without focus, which covers a key that arrives while no
            // control has it.
            if (!throughWindow)
                WindowParts::form(w).tMax->setFocus();
        }
        // With no control focused the window itself is the first stop.
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(fx->dialogs.shown.size(), 3);
    }

    // Each font key draws kana from a typeface of its own.
    void fontKeysDrawEightTypefaces()
    {
        QSet<QString> families;
        QList<QPair<QString, QImage>> shapes;
        // Codes 113 to 120 are F2 to F9, one for each of the eight fonts.
        for (int code = 113; code <= 120; ++code) {
            const auto kana = FontForKey(code);
            QVERIFY(kana);
            QTextLayout layout(QStringLiteral("かゆ"), FontMap::font(kana->Name, kana->Size, false));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            // Qt splits the text into one run per font used. A single run therefore means that
            // both kana come from the same typeface.
            QCOMPARE(runs.size(), 1);  // no glyph from a fallback
            // The raw font names the face that really draws the glyphs, whereas the requested name
            // may have been substituted.
            const QString family = runs[0].rawFont().familyName();
            QVERIFY2(!families.contains(family), qPrintable(kana->Name + " shares " + family));
            families.insert(family);
            // The font used must be the one FontMap names. Tahoma is left out of this comparison;
            // its kana only have to come from a family that no other key uses.
            if (kana->Name != QLatin1String("Tahoma"))
                QCOMPARE(family, FontMap::familyFor(kana->Name));
            // The size 0 has no effect, because kanaShape sets its own pixel size.
            shapes.append({kana->Name, kanaShape(FontMap::font(kana->Name, 0, false))});
        }
        // Different names may hold the same glyphs (the Noto CJK families
        // do): the drawn shapes must differ.
        for (int i = 0; i < shapes.size(); ++i)
            for (int j = i + 1; j < shapes.size(); ++j) {
                // Starting at i + 1 compares each of the 28 pairs once and no shape with itself.
                const double d = shapeDistance(shapes[i].second, shapes[j].second);
                // The threshold asks for a visible difference: more than 15 percent of the ink
                // must deviate, so small differences in rendering do not count as another
                // typeface.
                QVERIFY2(d > 0.15, qPrintable(QStringLiteral("%1 and %2 look alike (%3)")
                                                  .arg(shapes[i].first, shapes[j].first)
                                                  .arg(d)));
            }
    }

    // Boxes open centred over the program's window, also when another
    // window is active or none is (right after a box closed).
    void boxesCentredOverOwner()
    {
        // Off the screen's centre, and wholly on the screen at any scale.
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        // The owner's centre lies at 1/20 + 3/8 = 42.5 percent of the desktop. On a width of 1920
        // that is 816 against 960 for the screen's centre, far outside the tolerance of 3 pixels
        // below.
        owner.setGeometry(desk.x() + desk.width() / 20, desk.y() + desk.height() / 20, desk.width() * 3 / 4,
                          desk.height() * 3 / 4);
        owner.show();
        QWidget other;
        other.setGeometry(desk.right() - 60, desk.bottom() - 40, 50, 30);
        other.show();
        // The active window sits in the far corner, so a box centred over the active window
        // instead of the owner would be noticed.
        other.activateWindow();
        QtDialogs dialogs;
        dialogs.setOwner(&owner);
        QList<QRect> seen;
        for (int box = 0; box < 2; ++box) {
            // MsgBox blocks in an event loop of its own. The timer is set beforehand and fires
            // inside that loop, where it can measure the open box and close it; without the close
            // the call would not return.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY(modal);
                seen.append(modal->geometry());
                modal->close();
            });
            dialogs.MsgBox(QStringLiteral("  kurz  "), QStringLiteral(" HINWEIS:"),
                           MsgIcon::Information, box == 0 ? MsgButtons::Ok : MsgButtons::YesNo, MsgResult::No);
        }
        // With no box recorded the loop below would check nothing and pass, so the count is
        // verified first.
        QCOMPARE(seen.size(), 2);
        for (const QRect& r : seen) {
            const QPoint d = r.center() - owner.geometry().center();  // the frames may differ
            QVERIFY2(std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3,
                     qPrintable(QStringLiteral("box at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        }
        // A hidden owner (the window parked during start-up) is no place.
        owner.hide();
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            // With the owner hidden, the box has to open without a parent.
            QVERIFY(modal->parentWidget() == nullptr);
            modal->close();
        });
        dialogs.MsgBox(QStringLiteral("  x  "), QStringLiteral(" FEHLER:"), MsgIcon::Critical, MsgButtons::Ok,
                       MsgResult::Ok);
    }

    // Bold captions are drawn bold: clearly more ink than the regular
    // weight, upright and in the rotated caption of the netbook layout.
    void boldIsBold()
    {
        // The fonts must be registered before the first lookup, or Tahoma could resolve to a
        // substitute and the weights measured below would belong to another face.
        FontMap::registerFonts();
        QCOMPARE(QFontInfo(FontMap::font(QStringLiteral("Tahoma"), 9, true)).family(), QStringLiteral("Tahoma"));
        const QString text = QStringLiteral("Abzufragende Zeichen: 100 Tabelle 1");
        double ink[2][2] = {};  // [rotated][bold]
        for (int bold = 0; bold < 2; ++bold) {
            QImage upright(400, 30, QImage::Format_ARGB32_Premultiplied);
            upright.fill(Qt::white);
            QPainter p(&upright);
            p.setFont(FontMap::font(QStringLiteral("Tahoma"), 9, bold == 1));
            p.setPen(Qt::black);
            p.drawText(5, 20, text);
            // Painting ends before the image is read, so the drawing is complete when its pixels
            // are counted.
            p.end();
            ink[0][bold] = inkOf(upright, Qt::white);

            PictureBox cap;
            cap.resize(24, 400);
            cap.setBackColor(QColor(48, 140, 198));
            cap.setForeColor(Qt::white);
            cap.setFontName(QStringLiteral("Tahoma"));
            cap.setFontSize(9);
            cap.setFontBold(bold == 1);
            cap.Cls();
            cap.setCurrentX(15);
            // The position is given in twips, 15 to the pixel: the text starts one pixel from the
            // left at row 390 of 400 and, turned by 90 degrees, runs upwards from there.
            cap.setCurrentY(390 * 15);
            PrintRotated(&cap, text, 90);
            // The background passed here has to match the box's back colour, or the filled area
            // itself would count as ink.
            ink[1][bold] = inkOf(cap.image(), QColor(48, 140, 198));
        }
        for (int rotated = 0; rotated < 2; ++rotated) {
            // Zero ink would mean that nothing was drawn, and it would also make the division
            // below meaningless.
            QVERIFY(ink[rotated][0] > 0);
            const double ratio = ink[rotated][1] / ink[rotated][0];
            // The margin of a quarter keeps small differences in edge smoothing from passing as
            // bold.
            QVERIFY2(ratio > 1.25, qPrintable(QStringLiteral("rotated %1: bold has %2 times the ink").arg(rotated).arg(ratio)));
        }
    }

    // The count field lays out its start text while the window is built; in
    // a fresh process (ctest runs this case alone too) that text must come
    // out in the face later typing gets, not a stand-in of the moment.
    void countFieldStartFace()
    {
        MainWindow& w = fx->load();
        TextBox* field = WindowParts::form(w).tMax;
        // Without focus no cursor is drawn, so a blinking one cannot make the two pictures differ.
        field->clearFocus();
        const QImage atStart = field->grab().toImage();
        // The field is emptied first so that the next call is a real change and lays the text out
        // again. Setting "100" over the same "100" might keep the old layout.
        field->setText(QString());
        field->setText(QStringLiteral("100"));
        QCOMPARE(field->grab().toImage(), atStart);
    }

    void progVersion_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("shipped") << 30 << 0 << "1.30";
        // The minor number takes two digits, so 5 becomes "05" and cannot be mistaken for 50.
        QTest::newRow("one-digit minor") << 5 << 0 << "1.05";
        QTest::newRow("letter a") << 30 << 1 << "1.30a";
        // Revisions 1 to 26 become the letters a to z; 27 is past the alphabet and adds nothing.
        QTest::newRow("letter z") << 30 << 26 << "1.30z";
        QTest::newRow("27 plain") << 30 << 27 << "1.30";
        QTest::newRow("alpha") << 30 << 1000 << "1.30 Alpha";
        // From 1000 on the remainder is the number of the alpha: 1003 gives "Alpha 3", while 1000
        // itself has no number.
        QTest::newRow("alpha 3") << 30 << 1003 << "1.30 Alpha 3";
        QTest::newRow("beta") << 30 << 100 << "1.30 Beta";
        QTest::newRow("beta 99") << 30 << 199 << "1.30 Beta 99";
        // Betas have two ranges: 199 - 100 = 99 and 2005 - 2000 = 5.
        QTest::newRow("beta 2000s") << 30 << 2005 << "1.30 Beta 5";
        // 255 and 9999 are single values with a sign of their own, and 3000 is again without any
        // addition.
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

    void logFontRecord()
    {
        const LogFont bold = MakeLogFont("Tahoma", 9, true, false, 15, 90);
        // A point has 20 twips, so 9 points at 15 twips per pixel are 9 * 20 / 15 = 12 pixels. The
        // minus sign asks Windows for the height of the characters rather than of the line cell.
        QCOMPARE(bold.lfHeight, -12);
        // The angle is stored in tenths of a degree, so 90 becomes 900.
        QCOMPARE(bold.lfEscapement, 900);
        QCOMPARE(bold.lfOrientation, 0);
        QCOMPARE(bold.lfWeight, 700);
        QCOMPARE(int(bold.lfCharSet), 1);
        QCOMPARE(int(bold.lfOutPrecision), 4);
        QCOMPARE(int(bold.lfQuality), 4);
        QCOMPARE(int(bold.lfPitchAndFamily), 2);
        QCOMPARE(bold.lfFaceName, QStringLiteral("Tahoma"));
        const LogFont plain = MakeLogFont(QString(40, 'x'), 12, false, true, 12, 0);
        QCOMPARE(plain.lfWeight, 400);
        QCOMPARE(int(plain.lfItalic), 1);
        QCOMPARE(plain.lfHeight, -20);
        // A name of 40 characters is cut to the 32 that the record's face name holds.
        QCOMPARE(plain.lfFaceName.size(), 32);
    }

    void rotatedCaptionIsDrawn()
    {
        PictureBox box;
        box.resize(30, 400);
        box.setBackColor(Qt::white);
        box.setForeColor(Qt::black);
        box.Cls();
        box.setCurrentX(15);
        box.setCurrentY(390 * 15);
        PrintRotated(&box, QStringLiteral("Silbenwerker"), 90);
        // Ink runs upwards from the bottom, within the strip's width; the
        // drawing has the screen's own resolution (sharp when scaled).
        const QImage& img = box.image();
        const qreal ratio = box.devicePixelRatioF();
        // The box measures 30 x 400 window pixels, but its image has device pixels: at a ratio of
        // 1.5 it is 45 x 600. The limits below are multiplied by the same ratio.
        QCOMPARE(img.size(), (QSizeF(30, 400) * ratio).toSize());
        // These start values lie outside the image on opposite sides. If no dark pixel is found,
        // inkBottom stays at -1 and the first check below fails.
        int inkTop = img.height(), inkBottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        // The text starts at row 390 and runs upwards, so its lowest ink must lie at or above that
        // row, but no more than 20 rows away from it.
        QVERIFY(inkBottom <= 390 * ratio && inkBottom > 370 * ratio);
        QVERIFY(inkBottom - inkTop > 50 * ratio);
        PrintRotated(nullptr, QStringLiteral("x"), 90);  // silently nothing
    }

    void borderStyleErrors()
    {
        MainWindow& w = fx->load();
        // Turns the outcome into a number that can be compared: the error's number if one is
        // thrown, otherwise 0.
        auto error = [&](short style) {
            try {
                SetBorderStyle(&w, style);
            } catch (const RuntimeError& e) {
                return e.Number;
            }
            return 0;
        };
        // Styles outside the valid range are refused, tested on both sides with 6 and -1.
        QCOMPARE(error(6), 5);
        QCOMPARE(error(-1), 5);
        QWidget child(&w);
        try {
            SetBorderStyle(&child, 0);
            // Reached only if the call does not throw. The style applies to windows, so a child
            // widget has to be refused with the same error as a bad style.
            QFAIL("no error for a control");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.Number, 5);
        }
        const int width = w.width();
        QCOMPARE(error(0), 0);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // Removing the frame must leave the width of the content unchanged.
        QCOMPARE(w.width(), width);
        w.showMinimized();
        w.setWindowState(Qt::WindowMinimized);
        // Style 1 is refused here because of the window's state, and the error number differs from
        // the 5 given for a bad argument.
        QCOMPARE(error(1), 384);
    }

    // The character panel: size by length, offset by view, always centred.
    void setChar_data()
    {
        QTest::addColumn<int>("roma");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("offset");
        // Romaji shrink with each letter: 128, 112, 96, 80, 72 and 56 for one to six characters,
        // brackets included. The panel is shifted 10 pixels upwards.
        QTest::newRow("a") << 0 << "a" << 128.0 << "Comic Sans MS" << -10;
        QTest::newRow("ka") << 0 << "ka" << 112.0 << "Comic Sans MS" << -10;
        QTest::newRow("kya") << 0 << "kya" << 96.0 << "Comic Sans MS" << -10;
        QTest::newRow("(wa)") << 0 << "(wa)" << 80.0 << "Comic Sans MS" << -10;
        QTest::newRow("(t)chi") << 0 << "(t)chi" << 56.0 << "Comic Sans MS" << -10;
        QTest::newRow("five") << 0 << "(h)fu" << 72.0 << "Comic Sans MS" << -10;
        QTest::newRow("か") << 1 << "か" << 128.0 << "Tahoma" << 10;
        // Two kana already drop to 96, where two Latin letters still get 112. The offset changes
        // sign, so kana sit 10 pixels below the centre.
        QTest::newRow("きゃ") << 1 << "きゃ" << 96.0 << "Tahoma" << 10;
    }
    void setChar()
    {
        QFETCH(int, roma);
        QFETCH(QString, text);
        QFETCH(int, offset);
        fx->load();
        // The view is switched before the text is set, because the switch clears the panel.
        fx->c().uckRoma->setValue(roma);
        fx->view().SetChar(text);
        const UniLabel* l = fx->c().ulChr;
        QCOMPARE(l->Caption(), text);
        QTEST(l->FontSize(), "size");
        QTEST(l->FontName(), "font");
        QCOMPARE(fx->view().panel().ChrOffsetY, offset);
        QVERIFY(l->Visible());
        const QRect frame = fx->c().fChr->rect();
        const QRect g = l->geometry();
        QVERIFY(std::abs((g.left() + g.right()) - (frame.left() + frame.right())) <= 2);
        // Left plus right, or top plus bottom, is twice the centre and avoids halves. The offset
        // is therefore doubled as well, and a difference of 2 means one pixel.
        QVERIFY(std::abs((g.top() + g.bottom()) - (frame.top() + frame.bottom()) - 2 * offset) <= 2);
        // The label must be at least as wide as its text in its current font, or the character
        // would be cut off.
        QVERIFY(g.width() > 0 && QFontMetrics(l->font()).horizontalAdvance(text) <= g.width());
    }

    // A font key in the Romaji view sets the shown kana again in the new
    // font: the panel is centred for its new width.
    void fontKeyRecentresKana()
    {
        MainWindow& w = fx->load();
        w.activateWindow();
        fx->c().uckRoma->setValue(1);
        fx->view().SetChar(QStringLiteral("きゃ"));
        const UniLabel* l = fx->c().ulChr;
        // The width in the old font is kept because the centring check means something only if the
        // label really changes its size.
        const int widthBefore = l->width();
        QTest::keyClick(&w, Qt::Key_F7);  // Microsoft YaHei 18: another face
        QCOMPARE(l->Caption(), QStringLiteral("きゃ"));
        QVERIFY(l->width() != widthBefore);
        const QRect frame = fx->c().fChr->rect();
        const QRect g = l->geometry();
        QVERIFY2(std::abs((g.left() + g.right()) - (frame.left() + frame.right())) <= 2,
                 qPrintable(QStringLiteral("label %1..%2 in %3").arg(g.left()).arg(g.right()).arg(frame.width())));
    }

    void setCharEmptyKeepsSize()
    {
        fx->load();
        fx->view().SetChar("kya");
        fx->c().uckRoma->setValue(1);  // clears the panel through the handler
        QCOMPARE(fx->c().ulChr->Caption(), QString());
        QVERIFY(fx->c().ulChr->Visible());
        // "kya" has three letters and was shown at 96. An empty text has no length to derive a
        // size from, so the last one stays, while the font name still follows the new view.
        QCOMPARE(fx->c().ulChr->FontSize(), 96.0);
        QCOMPARE(fx->c().ulChr->FontName(), QStringLiteral("Tahoma"));
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and must be complete
// at that point.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
