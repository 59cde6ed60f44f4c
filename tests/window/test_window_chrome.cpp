// The window chrome: the border, the netbook layout and its drawn caption, the message boxes over the window.
#include "WindowFixture.h"
#include "WindowTestSupport.h"
#include "controls/FontMap.h"
#include "platform/QtPlatform.h"
#include "window/Chrome.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QTest>

using namespace sw;
using namespace sw::test;

// Loads the main window through a WindowFixture and checks its border, its layouts and the
// position it stores, then tests message boxes, bold and rotated text and border errors. Each test
// first puts its screen size and stored settings into the fixture, then calls load(), and
// afterwards reads the window, the settings map or the played sounds. QtTest runs init() and
// cleanup() around every test and every data row, so no window or setting carries over. Window
// states may change asynchronously, which is why they are awaited with the QTRY macros. The box,
// font and drawing tests leave the fixture's window unloaded and use widgets or images of their
// own.
class WindowChromeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { fx.reset(); }

    // A fixed border: the user cannot resize the normal layout, the program
    // and a maximize still can; the netbook layout has no border at all.
    void fixedBorder()
    {
        MainWindow& w = fx->load();
        QCOMPARE(w.minimumSize(), QSize(965, 615));
        QCOMPARE(w.maximumSize(), QSize(965, 615));
        QVERIFY(!(w.windowFlags() & Qt::FramelessWindowHint));
        w.showMaximized();
        QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
        // The fixed maximum has to be lifted while maximized, as 965x615 would otherwise cap the
        // window; showNormal() must bring it back.
        QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        w.showNormal();
        QTRY_VERIFY(!(w.windowState() & Qt::WindowMaximized));
        QCOMPARE(w.maximumSize(), QSize(965, 615));
        QCOMPARE(w.size(), QSize(965, 615));

        // A second fixture with its own platform, so the netbook screen does not touch the window
        // already loaded from fx. The screen size goes in before load().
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
        // A corner other than (0, 0), so that it cannot be confused with the one a maximized
        // window has.
        fx->settings.values.insert(kApp + "Win.Left", "200");
        fx->settings.values.insert(kApp + "Win.Top", "150");
        MainWindow& w = fx->load();
        QCOMPARE(w.pos(), QPoint(200, 150));
        w.setWindowState(Qt::WindowStates(state));
        QTRY_VERIFY(w.windowState() & Qt::WindowStates(state));
        // Waits until the window has really moved to the screen's corner. Closing earlier could
        // still find it at 200,150 and would not show which position gets stored.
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
        // The three rows vary one dimension at a time: the wider screen puts the buttons side by
        // side, the 14 extra pixels of height change nothing.
        QTest::newRow("1024x600: stacked") << QSize(1024, 600) << false;
        QTest::newRow("1280x600: side by side") << QSize(1280, 600) << true;
        QTest::newRow("1024x614: still netbook") << QSize(1024, 614) << false;
    }
    void netbookLayout()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, sideBySide);
        fx->platform.screen = screen;
        // A stored position that would be noticed if it were used: the geometry below must start
        // at 0, not at 77.
        fx->settings.values.insert(kApp + "Win.Left", "77");
        MainWindow& w = fx->load();
        QVERIFY(WindowParts::netbookMode(w));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("  -  Netbook Mode")));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.geometry(), QRect(QPoint(0, 0), screen));
        const Form& f = WindowParts::form(w);
        QVERIFY(f.cClose->Visible() && f.cMin->Visible() && f.pCap->Visible());
        // QRect's right edge is the last column inside it. On a 1024 px screen the button ends at
        // column 1021, which leaves columns 1022 and 1023 free.
        QCOMPARE(f.cClose->geometry().topRight(), QPoint(screen.width() - 1 - 2, 2));
        if (sideBySide) {
            QCOMPARE(f.cMin->y(), 2);
            // right() + 1 is the first column past cMin, so this asks for a gap of 2 px between
            // the two buttons.
            QCOMPARE(f.cMin->geometry().right() + 1, f.cClose->x() - 2);
        } else {
            QCOMPARE(f.cMin->x(), f.cClose->x());
            // The step down is taken from the close button's width: at y 2 and 20 px wide, it puts
            // cMin at y 23.
            QCOMPARE(f.cMin->y(), f.cClose->y() + f.cClose->width() + 1);
        }
        // fMain centred, shadow 4 px to the lower right, light edge 1 px up left.
        const QRect m = f.fMain->geometry();
        QCOMPARE(m.center(), QRect(QPoint(0, 0), screen).center());
        QCOMPARE(f.fShadow->geometry(), m.translated(4, 4));
        // One pixel up and left and one pixel larger means that the right and bottom edges
        // coincide with fMain's. With fMain at 30,10 and 960 px wide, fLight starts at 29 and both
        // end at column 989.
        QCOMPARE(f.fLight->geometry(), QRect(m.topLeft() - QPoint(1, 1), m.size() + QSize(1, 1)));
        QVERIFY(f.fShadow->Visible() && f.fLight->Visible());
        // The caption strip runs down the whole left edge.
        QCOMPARE(f.pCap->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(f.pCap->height(), screen.height());
        // Its top shows the icon from the first frame on, not only after a
        // minimize and restore: more colours there than the strip's own.
        const auto coloursAtTop = [&] {
            // The image is held in device pixels while the widget's width is logical, hence the
            // factor. A strip at least 34 px wide gives a side of 32 at ratio 1 and 48 at ratio
            // 1.5.
            const QImage& img = f.pCap->image();
            const int side = std::min(f.pCap->width() - 2, 32) * f.pCap->devicePixelRatioF();
            QSet<QRgb> colours;
            for (int y = 0; y < side; ++y)
                for (int x = 1; x < 1 + side; ++x)
                    colours.insert(img.pixel(x, y));
            return colours.size();
        };
        // Each try calls the lambda again, which reads the strip's current image, so an icon that
        // is drawn late still counts within the 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(coloursAtTop() > 8, 20000);
        // The stored position is neither read nor written.
        fx->settings.values.clear();
        // The map was emptied just before, so a position key found after the close can only have
        // been written since then.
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
        // A settings key and the farewell sound show that the click ran the whole shutdown and did
        // not merely hide the window.
        QVERIFY(fx->settings.values.contains(kApp + "Set.Speech"));
        QCOMPARE(fx->sound.played(), QStringList{"WAV-TEXT/Sayonara"});
    }

    void maximizedNormalLayoutShowsShadow()
    {
        MainWindow& w = fx->load();
        QVERIFY(!WindowParts::form(w).fShadow->Visible());
        w.showMaximized();
        w.setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(WindowParts::form(w).fShadow->Visible());
        w.showNormal();
        QTRY_VERIFY(!WindowParts::form(w).fShadow->Visible());
    }

    // Boxes open centred over the program's window, also when another
    // window is active or none is (right after a box closed).
    void boxesCentredOverOwner()
    {
        // Off the screen's centre, and wholly on the screen at any scale.
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget owner;
        // The owner's centre lies at 5 % + 37.5 % = 42.5 % of the desk. On a desk 1000 px wide, a
        // box centred on the screen would be 75 px off, far beyond the 3 px allowed below.
        owner.setGeometry(desk.x() + desk.width() / 20, desk.y() + desk.height() / 20, desk.width() * 3 / 4,
                          desk.height() * 3 / 4);
        owner.show();
        QWidget other;
        other.setGeometry(desk.right() - 60, desk.bottom() - 40, 50, 30);
        other.show();
        other.activateWindow();
        QtDialogs dialogs;
        dialogs.setOwner(&owner);
        QList<QRect> seen;
        for (int box = 0; box < 2; ++box) {
            // Queued before MsgBox() because that call blocks: the timer fires inside the box's
            // own event loop, notes its geometry and closes it. Without it the test would wait for
            // a user.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                QVERIFY(modal);
                seen.append(modal->geometry());
                modal->close();
            });
            dialogs.MsgBox(QStringLiteral("  kurz  "), QStringLiteral(" HINWEIS:"),
                           MsgIcon::Information, box == 0 ? MsgButtons::Ok : MsgButtons::YesNo, MsgResult::No);
        }
        // A failing QVERIFY inside the lambda leaves only the lambda. The count also keeps the
        // loop below from passing on an empty list.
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
            // Without a parent the box cannot be placed relative to the hidden owner.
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
        FontMap::registerFonts();
        // QFontInfo reports the font actually matched, not the one asked for, so a substitute face
        // is noticed before its ink is compared.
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
            // Painting has to end before the image is measured, as p itself lives until the end of
            // the loop body.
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
            // Positions count 15 units to the pixel, so this is pixel row 390, 10 px above the
            // strip's lower end, from where the text runs upwards.
            cap.setCurrentY(390 * 15);
            PrintRotated(&cap, text, 90);
            ink[1][bold] = inkOf(cap.image(), QColor(48, 140, 198));
        }
        for (int rotated = 0; rotated < 2; ++rotated) {
            // Rules out an empty drawing and a division by zero in the ratio.
            QVERIFY(ink[rotated][0] > 0);
            const double ratio = ink[rotated][1] / ink[rotated][0];
            QVERIFY2(ratio > 1.25, qPrintable(QStringLiteral("rotated %1: bold has %2 times the ink").arg(rotated).arg(ratio)));
        }
    }

    void logFontRecord()
    {
        const LogFont bold = MakeLogFont("Tahoma", 9, true, false, 15, 90);
        // The height is the point size times 20, divided by the units per pixel, and negated: 9 *
        // 20 / 15 = 12 here, and 12 * 20 / 12 = 20 for the plain font below.
        QCOMPARE(bold.lfHeight, -12);
        // The escapement is in tenths of a degree, so 90 becomes 900.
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
        // The face name has a fixed limit: the 40 characters passed in are cut to 32.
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
        QCOMPARE(img.size(), (QSizeF(30, 400) * ratio).toSize());
        // Starting values beyond both ends, so the first dark pixel sets both. If nothing is
        // drawn, inkBottom stays -1 and fails the next check.
        int inkTop = img.height(), inkBottom = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        // At ratio 1 the lowest ink must lie in rows 371 to 390, close to the starting point set
        // above.
        QVERIFY(inkBottom <= 390 * ratio && inkBottom > 370 * ratio);
        // Text left unrotated would be only one line high and could not span 50 px.
        QVERIFY(inkBottom - inkTop > 50 * ratio);
        PrintRotated(nullptr, QStringLiteral("x"), 90);  // silently nothing
    }

    void borderStyleErrors()
    {
        MainWindow& w = fx->load();
        // Turns the outcome into a number that can be compared: the error's Number, or 0 if the
        // style was accepted.
        auto error = [&](short style) {
            try {
                SetBorderStyle(&w, style);
            } catch (const RuntimeError& e) {
                return e.Number;
            }
            return 0;
        };
        QCOMPARE(error(6), 5);
        QCOMPARE(error(-1), 5);
        // Lives on the stack under w and is destroyed first, since the fixture keeps w until
        // cleanup().
        QWidget child(&w);
        try {
            SetBorderStyle(&child, 0);
            QFAIL("no error for a control");
        } catch (const RuntimeError& e) {
            QCOMPARE(e.Number, 5);
        }
        // Taken before the border goes, because removing it must not change the width.
        const int width = w.width();
        QCOMPARE(error(0), 0);
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.width(), width);
        w.showMinimized();
        w.setWindowState(Qt::WindowMinimized);
        // Comes last because it needs the window minimized. The number differs from the 5 given
        // for a bad style or a control.
        QCOMPARE(error(1), 384);
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowChromeTest)
#include "test_window_chrome.moc"
