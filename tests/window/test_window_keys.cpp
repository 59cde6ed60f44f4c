// The keyboard commands and the kana fonts they choose, in the chart and the character panel.
#include "WindowFixture.h"
#include "WindowTestSupport.h"
#include "controls/FontMap.h"
#include "window/Keyboard.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QVector3D>
#include <QTest>

#include <cmath>

using namespace sw;
using namespace sw::test;

class WindowKeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> fx;

private slots:
    void init() { fx = std::make_unique<WindowFixture>(); }
    void cleanup() { fx.reset(); }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("font");  // "" = unchanged, "close", "help"
        QTest::addColumn<int>("size");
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
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(WindowParts::form(w).tMax));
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
            QTest::addRow("F%d", i + 1) << int(Qt::Key_F1) + i << 0 << 112 + i;
            QTest::addRow("Ctrl+Alt+F%d", i + 1) << int(Qt::Key_F1) + i << (ctrl | alt) << 112 + i;
        }
        // Qt's volume and media keys 0x01000070-0x01000077 and their neighbours.
        for (int k = 0x01000070; k <= 0x01000077; ++k) {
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
        QTest::newRow("keypad 4") << int(Qt::Key_4) << int(Qt::KeypadModifier) << 100;
        // Every key of the table of named keys.
        const std::pair<const char*, std::pair<int, int>> named[] = {
            {"Backspace", {Qt::Key_Backspace, 8}}, {"Tab", {Qt::Key_Tab, 9}},
            {"Shift+Tab", {Qt::Key_Backtab, 9}},   {"Return", {Qt::Key_Return, 13}},
            {"Enter", {Qt::Key_Enter, 13}},        {"Shift", {Qt::Key_Shift, 16}},
            {"Control", {Qt::Key_Control, 17}},    {"Alt", {Qt::Key_Alt, 18}},
            {"Pause", {Qt::Key_Pause, 19}},        {"Caps Lock", {Qt::Key_CapsLock, 20}},
            {"Escape", {Qt::Key_Escape, 27}},      {"Space", {Qt::Key_Space, 32}},
            {"Page Up", {Qt::Key_PageUp, 33}},     {"Page Down", {Qt::Key_PageDown, 34}},
            {"End", {Qt::Key_End, 35}},            {"Home", {Qt::Key_Home, 36}},
            {"Left", {Qt::Key_Left, 37}},          {"Up", {Qt::Key_Up, 38}},
            {"Right", {Qt::Key_Right, 39}},        {"Down", {Qt::Key_Down, 40}},
            {"Insert", {Qt::Key_Insert, 45}},      {"Delete", {Qt::Key_Delete, 46}},
            {"Num Lock", {Qt::Key_NumLock, 144}},  {"Scroll Lock", {Qt::Key_ScrollLock, 145}},
        };
        for (const auto& [name, key] : named)
            QTest::newRow(name) << key.first << 0 << key.second;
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
        for (int press = 1; press <= 2; ++press) {
            if (throughWindow)
                QTest::keyClick(w.windowHandle(), Qt::Key_F1);
            else
                QTest::keyClick(WindowParts::form(w).tMax, Qt::Key_F1);
            QCOMPARE(fx->dialogs.shown.size(), press);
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
        for (int code = 113; code <= 120; ++code) {
            const auto kana = FontForKey(code);
            QVERIFY(kana);
            QTextLayout layout(QStringLiteral("かゆ"), FontMap::font(kana->Name, kana->Size, false));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            QCOMPARE(runs.size(), 1);  // no glyph from a fallback
            const QString family = runs[0].rawFont().familyName();
            QVERIFY2(!families.contains(family), qPrintable(kana->Name + " shares " + family));
            families.insert(family);
            if (kana->Name != QLatin1String("Tahoma"))
                QCOMPARE(family, FontMap::familyFor(kana->Name));
            shapes.append({kana->Name, kanaShape(FontMap::font(kana->Name, 0, false))});
        }
        // Different names may hold the same glyphs (the Noto CJK families
        // do): the drawn shapes must differ.
        for (int i = 0; i < shapes.size(); ++i)
            for (int j = i + 1; j < shapes.size(); ++j) {
                const double d = shapeDistance(shapes[i].second, shapes[j].second);
                QVERIFY2(d > 0.15, qPrintable(QStringLiteral("%1 and %2 look alike (%3)")
                                                  .arg(shapes[i].first, shapes[j].first)
                                                  .arg(d)));
            }
    }

    // Every font key's kana fill the chart cells about as much as the
    // others' do (a face that draws its kana small in its em is drawn
    // larger), and none is cut off by its cell. Measured on the cells as
    // they paint, at both tables' sizes.
    void kanaFillTheCellsInEveryFace_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("table");
        QTest::newRow("Hiragana, Tabelle 1") << 0 << 0;
        QTest::newRow("Katakana, Tabelle 2") << 1 << 1;
    }
    void kanaFillTheCellsInEveryFace()
    {
        QFETCH(int, script);
        QFETCH(int, table);
        MainWindow& w = fx->load();
        QTest::mouseClick(fx->c().uoSys[script], Qt::LeftButton);
        QTest::mouseClick(fx->c().uoTab[table], Qt::LeftButton);
        // The box of the caption's pixels: the caption's colour blended
        // into the background (the bevel's greys are none of them).
        auto inkBox = [](const QImage& img, const QRect& within, const QColor& back, const QColor& fore) {
            const QVector3D b(back.red(), back.green(), back.blue());
            const QVector3D d = QVector3D(fore.red(), fore.green(), fore.blue()) - b;
            QRect box;
            for (int y = within.top(); y <= within.bottom(); ++y)
                for (int x = within.left(); x <= within.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    const QVector3D v = QVector3D(c.red(), c.green(), c.blue()) - b;
                    const float t = QVector3D::dotProduct(v, d) / d.lengthSquared();
                    if (t > 0.35f && (v - t * d).length() < 40)
                        box |= QRect(x, y, 1, 1);
                }
            return box;
        };
        QList<QPair<QString, double>> areas;
        for (int code = 113; code <= 120; ++code) {
            QTest::keyClick(&w, Qt::Key(Qt::Key_F2 + code - 113));
            const QString face = FontForKey(code)->Name;
            // A focused cell draws its focus frame, which is no kana.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            double sum = 0;
            int cells = 0;
            for (int k = table == 0 ? 1 : kLastTable1Entry + 1; k <= (table == 0 ? kLastTable1Entry : kEntries); ++k) {
                UniButton* cell = fx->c().uc[k];
                if (!cell->Enabled() || !cell->Visible() || cell->Caption().isEmpty())
                    continue;
                QCOMPARE(cell->FontName(), face);
                const QImage img = cell->grab().toImage();
                const double dpr = img.devicePixelRatio();
                // The caption's clip, 3 and 2 pixels inside the cell's edges,
                // in the image's device pixels.
                const QRect inside(QPoint(int(std::ceil(3 * dpr)), int(std::ceil(2 * dpr))),
                                   QPoint(int((cell->width() - 3) * dpr) - 1, int((cell->height() - 2) * dpr) - 1));
                const QRect ink = inkBox(img, inside, cell->BackColor(), cell->ForeColor());
                QVERIFY2(!ink.isEmpty(), qPrintable(face + u' ' + cell->Caption()));
                // Ink on the clip's border may be cut: drawn where nothing
                // cuts it, the caption is no larger.
                if (!inside.adjusted(1, 1, -1, -1).contains(ink)) {
                    QImage free(img.size() * 3, QImage::Format_RGB32);
                    free.setDevicePixelRatio(dpr);
                    free.fill(cell->BackColor());
                    QPainter p(&free);
                    p.setFont(cell->font());
                    p.setPen(cell->ForeColor());
                    p.drawText(QRectF(QPointF(0, 0), free.deviceIndependentSize()), Qt::AlignCenter, cell->Caption());
                    p.end();
                    const QRect whole = inkBox(free, free.rect(), cell->BackColor(), cell->ForeColor());
                    QVERIFY2(ink.height() >= whole.height() - 1 && ink.width() >= whole.width() - 1,
                             qPrintable(QStringLiteral("%1 %2 cut: %3x%4 of %5x%6 px")
                                            .arg(face, cell->Caption())
                                            .arg(ink.width())
                                            .arg(ink.height())
                                            .arg(whole.width())
                                            .arg(whole.height())));
                }
                sum += double(ink.width()) * ink.height();
                ++cells;
            }
            QVERIFY(cells > 40);
            areas.append({face, sum / cells});
        }
        QList<double> sorted;
        for (const auto& a : areas)
            sorted << a.second;
        std::sort(sorted.begin(), sorted.end());
        const double median = (sorted[3] + sorted[4]) / 2;
        for (const auto& [face, area] : areas)
            QVERIFY2(area >= 0.65 * median, qPrintable(QStringLiteral("%1: its kana cover %2 px², the median face %3")
                                                           .arg(face)
                                                           .arg(area, 0, 'f', 0)
                                                           .arg(median, 0, 'f', 0)));
    }

    // The count field lays out its start text while the window is built; in
    // a fresh process (ctest runs this case alone too) that text must come
    // out in the face later typing gets, not a stand-in of the moment.
    void countFieldStartFace()
    {
        MainWindow& w = fx->load();
        TextBox* field = WindowParts::form(w).tMax;
        field->clearFocus();
        const QImage atStart = field->grab().toImage();
        field->setText(QString());
        field->setText(QStringLiteral("100"));
        QCOMPARE(field->grab().toImage(), atStart);
    }

    // The character panel: size by length, offset by view, always centred.
    void setChar_data()
    {
        QTest::addColumn<int>("roma");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("offset");
        QTest::newRow("a") << 0 << "a" << 128.0 << "Comic Sans MS" << -10;
        QTest::newRow("ka") << 0 << "ka" << 112.0 << "Comic Sans MS" << -10;
        QTest::newRow("kya") << 0 << "kya" << 96.0 << "Comic Sans MS" << -10;
        QTest::newRow("(wa)") << 0 << "(wa)" << 80.0 << "Comic Sans MS" << -10;
        QTest::newRow("(t)chi") << 0 << "(t)chi" << 56.0 << "Comic Sans MS" << -10;
        QTest::newRow("five") << 0 << "(h)fu" << 72.0 << "Comic Sans MS" << -10;
        QTest::newRow("か") << 1 << "か" << 128.0 << "Tahoma" << 10;
        QTest::newRow("きゃ") << 1 << "きゃ" << 96.0 << "Tahoma" << 10;
    }
    void setChar()
    {
        QFETCH(int, roma);
        QFETCH(QString, text);
        QFETCH(int, offset);
        fx->load();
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
        QVERIFY(std::abs((g.top() + g.bottom()) - (frame.top() + frame.bottom()) - 2 * offset) <= 2);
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
        QCOMPARE(fx->c().ulChr->FontSize(), 96.0);
        QCOMPARE(fx->c().ulChr->FontName(), QStringLiteral("Tahoma"));
    }
};

QTEST_MAIN(WindowKeysTest)
#include "test_window_keys.moc"
