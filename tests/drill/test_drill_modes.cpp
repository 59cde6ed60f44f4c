// The drills that ask what is heard or typed, played through the real
// window on the doubles: what the panel and the hint line show, the keys,
// the answers recorded, and the speech a heard drill needs.
#include "DrillFixture.h"
#include "ScreenReader.h"

#include "controls/Palette.h"
#include "window/ProgVersion.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QVector3D>
#include <QtMath>

using namespace sw;
using namespace sw::test;

Q_DECLARE_METATYPE(sw::DrillMode)

namespace {

struct Recorded final : AnswerRecorder {
    DrillInfo info;
    QList<Answer> answers;
    void drillStarted(const DrillInfo& i) override { info = i; }
    void answered(const Answer& a) override { answers << a; }
    void drillEnded(const DrillOutcome&) override {}
};

// A pixel of the character panel's text colour, blended into its
// background or not.
bool inked(const QColor& c)
{
    const QVector3D b(colours::kCharBack.red(), colours::kCharBack.green(), colours::kCharBack.blue());
    const QVector3D d = QVector3D(colours::kCharFore.red(), colours::kCharFore.green(), colours::kCharFore.blue()) - b;
    const QVector3D v = QVector3D(c.red(), c.green(), c.blue()) - b;
    const float t = QVector3D::dotProduct(v, d) / d.lengthSquared();
    return t > 0.35f && (v - t * d).length() < 40;
}

QRect inkBox(const QImage& img, const QRect& within)
{
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (inked(img.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class DrillModesTest : public QObject {
    Q_OBJECT

    DrillFixture fx;
    Recorded recorder;

    void start(DrillMode mode, bool romajiView = true, bool speech = true)
    {
        fx.reset();
        fx.kind = {mode, QuestionSource::Shuffle};
        fx.settle(10, romajiView);
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Speech"), speech ? "1" : "0");
        fx.load();
        recorder = {};
        fx.window->setRecorder(recorder);
        fx.pressStart();
    }
    void type(const QString& keys) { QTest::keyClicks(fx.window.get(), keys); }
    void key(Qt::Key k) { QTest::keyClick(fx.window.get(), k); }
    QString hint() { return fx.c().lHinweis->Caption(); }
    QString askedRoma() { return fx.chart().roma(fx.drill().session.CurEntry).trimmed(); }
    int spoken() { return static_cast<int>(fx.sound.played().count("WAV-TAB" + TableDigit(fx.rightCell()) + u'/' + fx.chart().roma(fx.rightCell() - 1))); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Typed answers, shown or heard: the chart turns to kana, the keys
    // edit what the hint line shows, a wrong answer shows the right romaji
    // and marks its cell and counts once, the right one asks the next;
    // each is recorded with its text. Clicks on cells are no answers.
    void typing_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::newRow("Tippen") << DrillMode::Type;
        QTest::newRow("Diktat") << DrillMode::Dictation;
    }
    void typing()
    {
        QFETCH(DrillMode, mode);
        start(mode);
        QVERIFY(fx.drill().running());
        QCOMPARE(fx.c().uckRoma->Value(), 0);
        QCOMPARE(recorder.info.kind.mode, mode);
        const int asked = fx.rightCell();
        QCOMPARE(fx.c().ulChr->Caption(), mode == DrillMode::Type ? fx.chart().hira(asked - 1) : kListenSign);
        QCOMPARE(spoken(), mode == DrillMode::Type ? 0 : 1);

        type(QStringLiteral("qx"));
        QCOMPARE(hint(), QStringLiteral("Eingabe: qx"));
        key(Qt::Key_Backspace);
        QCOMPARE(hint(), QStringLiteral("Eingabe: q"));
        key(Qt::Key_Escape);
        QCOMPARE(hint(), QStringLiteral("Eingabe: "));
        key(Qt::Key_Return);  // nothing typed: no answer
        QVERIFY(recorder.answers.isEmpty());
        fx.click(fx.c().uc[fx.wrongCell()]);
        QVERIFY(recorder.answers.isEmpty());

        type(QStringLiteral("qq"));
        key(Qt::Key_Return);
        QCOMPARE(fx.drill().session.RestCount, 10);
        QCOMPARE(hint(), "Richtig: " + askedRoma());
        QCOMPARE(fx.c().uc[asked]->BackColor(), colours::kRightCell);
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));
        type(QStringLiteral("qq"));
        key(Qt::Key_Enter);
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));

        // Kana from an input method count as its spelling.
        QInputMethodEvent ime;
        ime.setCommitString(fx.chart().hira(asked - 1));
        QApplication::sendEvent(fx.t().ckStart, &ime);
        QCOMPARE(hint(), "Eingabe: " + fx.chart().hira(asked - 1));
        key(Qt::Key_Escape);
        type(Spellings(askedRoma(), InTable1(asked)).first().toUpper());
        key(Qt::Key_Return);
        QCOMPARE(fx.drill().session.RestCount, 9);
        QCOMPARE(fx.c().uc[asked]->BackColor(), colours::kCellBack);
        QCOMPARE(hint(), QStringLiteral("Eingabe: "));
        QCOMPARE(recorder.answers.size(), 3);
        QCOMPARE(recorder.answers[0].kind, AnswerKind::Text);
        QCOMPARE(recorder.answers[0].text, QStringLiteral("qq"));
        QCOMPARE(recorder.answers[0].entry, asked);
        QVERIFY(!recorder.answers[0].right);
        QVERIFY(recorder.answers[2].right);
    }

    // Heard only: the panel shows the loudspeaker, a click on it or Space
    // says the syllable again, and the right cell answers.
    void listening()
    {
        start(DrillMode::Listen);
        QCOMPARE(fx.c().uckRoma->Value(), 0);
        QCOMPARE(fx.c().ulChr->Caption(), kListenSign);
        QCOMPARE(spoken(), 1);
        fx.click(fx.c().fChr);
        QCOMPARE(spoken(), 2);
        key(Qt::Key_Space);
        QCOMPARE(spoken(), 3);
        QVERIFY(fx.drill().running());
        fx.answerWrong();
        QCOMPARE(fx.t().lErr->Caption(), QStringLiteral("1"));
        fx.answerRight();
        QCOMPARE(fx.drill().session.RestCount, 9);
        QCOMPARE(recorder.answers.size(), 2);
        QCOMPARE(recorder.answers[1].kind, AnswerKind::Cell);
        // Stopped, the chart is back in the Romaji view it had.
        fx.pressStart();
        QVERIFY(!fx.drill().running());
        QCOMPARE(fx.c().uckRoma->Value(), 1);
    }

    // A question only heard shows a loudspeaker whatever fonts the machine
    // has: a sign of a kana's size in the panel's colour, in its middle,
    // with sharp edges, and no font's box for a missing glyph (a rectangle
    // whose sides are ink all along); gone when the drill stops.
    void listenSign_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::newRow("Hören") << DrillMode::Listen;
        QTest::newRow("Diktat") << DrillMode::Dictation;
    }
    void listenSign()
    {
        QFETCH(DrillMode, mode);
        start(mode);
        Frame* panel = fx.c().fChr;
        const QImage sign = panel->grab().toImage();
        const qreal dpr = sign.devicePixelRatio();
        // Below the hint line, in the panel's device pixels.
        const QRect hint = fx.c().lHinweis->geometry();
        const QRect below(QPoint(0, qCeil((hint.bottom() + 2) * dpr)), QPoint(sign.width() - 1, sign.height() - 1));
        const QRect ink = inkBox(sign, below);
        QVERIFY(!ink.isEmpty());
        // Stopped, the panel is empty again.
        fx.pressStart();
        QVERIFY(inkBox(panel->grab().toImage(), below).isEmpty());
        fx.view().panel().SetChar(fx.chart().hira(0), true, fx.view().kanaFont.Name);
        const QRect kana = inkBox(panel->grab().toImage(), below);
        const QString sizes = QStringLiteral("sign %1x%2, kana %3x%4 px")
                                  .arg(ink.width())
                                  .arg(ink.height())
                                  .arg(kana.width())
                                  .arg(kana.height());
        QVERIFY2(ink.height() > 0.75 * kana.height() && ink.height() < 1.25 * kana.height(), qPrintable(sizes));
        QVERIFY2(ink.width() > 0.75 * kana.width() && ink.width() < 1.5 * kana.width(), qPrintable(sizes));
        const QPointF middle = QRectF(QPointF(), QSizeF(panel->size()) * dpr).center();
        QVERIFY2(std::abs(QRectF(ink).center().x() - middle.x()) <= 2 * dpr, qPrintable(sizes));
        QVERIFY2(std::abs(QRectF(ink).center().y() - middle.y()) <= 0.05 * panel->height() * dpr, qPrintable(sizes));
        // Its left side is the magnet's: a part of the height, all of it
        // in the full colour, not blurred over two pixels.
        int left = 0;
        int leftFull = 0;
        int top = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            if (inked(sign.pixelColor(ink.left(), y))) {
                ++left;
                leftFull += sign.pixelColor(ink.left(), y) == colours::kCharFore;
            }
        for (int x = ink.left(); x <= ink.right(); ++x)
            top += inked(sign.pixelColor(x, ink.top()));
        QVERIFY2(left < 0.5 * ink.height() && top < 0.5 * ink.width(),
                 qPrintable(QStringLiteral("a box: %1 of %2 px inked on its left, %3 of %4 on top")
                                .arg(left)
                                .arg(ink.height())
                                .arg(top)
                                .arg(ink.width())));
        QCOMPARE(leftFull, left);
    }

    // Without speech nothing can be heard: a box says so and no drill starts.
    void heardNeedsSpeech_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::newRow("Hören") << DrillMode::Listen;
        QTest::newRow("Diktat") << DrillMode::Dictation;
    }
    void heardNeedsSpeech()
    {
        QFETCH(DrillMode, mode);
        start(mode, false, false);
        QVERIFY(!fx.drill().running());
        QCOMPARE(fx.t().ckStart->Value(), 0);
        const QList<ShownBox> boxes = fx.boxes(QStringLiteral(" HINWEIS:"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains(QStringLiteral("Sprachausgabe")));
        QVERIFY(recorder.answers.isEmpty());
    }

    // The caption names the mode after the version, and the source after it.
    void caption_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::addColumn<bool>("weak");
        QTest::addColumn<QString>("caption");
        QTest::newRow("designed") << DrillMode::ShowClick << false << "";
        QTest::newRow("Hören") << DrillMode::Listen << false << " – Hören";
        QTest::newRow("Tippen") << DrillMode::Type << false << " – Tippen";
        QTest::newRow("Diktat, weak") << DrillMode::Dictation << true << " – Diktat – Schwächen üben";
    }
    void caption()
    {
        QFETCH(DrillMode, mode);
        QFETCH(bool, weak);
        QFETCH(QString, caption);
        fx.reset();
        fx.kind = {mode, weak ? QuestionSource::Weak : QuestionSource::Shuffle};
        fx.load();
        QVERIFY2(fx.window->windowTitle().endsWith(QStringLiteral("  v") + ProgVersion() + caption),
                 qPrintable(fx.window->windowTitle()));
    }

    // The context menu: the record window and each way to practise, as new
    // runs of the program, this window closing first; nothing while a
    // drill runs.
    void contextMenu()
    {
        fx.reset();
        fx.load();
        fx.window->show();
        StartedPrograms starter;
        fx.window->setStarter(starter);
        std::unique_ptr<QMenu> menu = fx.window->contextMenu();
        QVERIFY(menu);
        QStringList names;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                names << a->text();
        QStringList expected{QStringLiteral("Lernstand")};
        for (const PracticeEntry& e : PracticeEntries())
            expected << e.name;
        QCOMPARE(names, expected);
        menu->actions().first()->trigger();
        QCOMPARE(starter.started, (QList<QStringList>{{"--lernstand"}}));
        QVERIFY(fx.window->isVisible());
        for (QAction* a : menu->actions())
            if (a->text() == u"Diktat")
                a->trigger();
        QCOMPARE(starter.started.last(), (QStringList{"--hoeren", "--tippen"}));
        QVERIFY(!fx.window->isVisible());

        menu.reset();
        fx.reset();
        fx.settle(10);
        fx.load();
        fx.pressStart();
        QVERIFY(!fx.window->contextMenu());
    }

    // A screen reader reads the question, the cells, the counters and the
    // hint line as they change; a dictation drill's question without its
    // syllable. (The change events: announcements below.)
    void screenReader_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::newRow("Tippen") << DrillMode::Type;
        QTest::newRow("Diktat") << DrillMode::Dictation;
    }
    void screenReader()
    {
        QFETCH(DrillMode, mode);
        start(mode);
        auto name = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
        const int asked = fx.rightCell();
        const QString shown = mode == DrillMode::Type ? fx.chart().hira(asked - 1) : QStringLiteral("bitte zuhören");
        QCOMPARE(name(fx.c().fChr), "Frage 1 von 10: " + shown);
        QCOMPARE(name(fx.c().uc[9]), QStringLiteral("か ka"));
        QCOMPARE(name(fx.t().lRest), QStringLiteral("10"));
        type(QStringLiteral("qq"));
        key(Qt::Key_Return);
        const QString right = "Richtig: " + askedRoma();
        QCOMPARE(name(fx.c().lHinweis), right);
        type(Spellings(askedRoma(), InTable1(asked)).first());
        key(Qt::Key_Return);
        QCOMPARE(name(fx.c().fChr).left(16), QStringLiteral("Frage 2 von 10: "));
        QCOMPARE(name(fx.t().lRest), QStringLiteral("9"));
        QCOMPARE(name(fx.t().lErr), QStringLiteral("1"));
    }

    // What a screen reader is told as the drill goes on: the panel's new
    // question, the result in the hint line, the counters; each name
    // already readable when its change is announced. Typed answers and
    // clicked ones, shown questions and heard ones.
    void announcements_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::newRow("Diktat") << DrillMode::Dictation;
        QTest::newRow("Tippen") << DrillMode::Type;
        QTest::newRow("Zeigen") << DrillMode::ShowClick;
        QTest::newRow("Hören") << DrillMode::Listen;
    }
    void announcements()
    {
        QFETCH(DrillMode, mode);
        ScreenReader reader;
        QVERIFY(ScreenReader::active());
        auto question = [&](int n) {
            return QStringLiteral("Frage %1 von 10: ").arg(n) +
                   (Heard(mode) ? QStringLiteral("bitte zuhören") : fx.chart().hira(fx.rightCell() - 1));
        };
        auto last = [&](QObject* o) {
            const QStringList names = reader.names(o);
            return names.isEmpty() ? QStringLiteral("(nothing)") : names.last();
        };
        start(mode);
        QCOMPARE(last(fx.c().fChr), question(1));
        QCOMPARE(last(fx.t().lRest), QStringLiteral("10"));
        QCOMPARE(last(fx.t().lErr), QStringLiteral("0"));

        reader.clear();
        if (Typed(mode)) {
            type(QStringLiteral("qq"));
            key(Qt::Key_Return);
            QCOMPARE(last(fx.c().lHinweis), "Richtig: " + askedRoma());
        } else {
            fx.answerWrong();
        }
        QCOMPARE(reader.names(fx.t().lErr), QStringList{QStringLiteral("1")});
        QCOMPARE(reader.names(fx.c().fChr), QStringList{});

        reader.clear();
        if (Typed(mode)) {
            type(Spellings(askedRoma(), InTable1(fx.rightCell())).first());
            key(Qt::Key_Return);
        } else {
            fx.answerRight();
        }
        QCOMPARE(reader.names(fx.c().fChr), QStringList{question(2)});
        QCOMPARE(reader.names(fx.t().lRest), QStringList{QStringLiteral("9")});
        QCOMPARE(reader.names(fx.t().lErr), QStringList{});
        if (Heard(mode))  // the loudspeaker again: nothing new to say
            QCOMPARE(reader.names(fx.c().ulChr), QStringList{});
    }

    // Every mode's instruction stands on the hint line's one line in its
    // font, as the designed drill's does: a longer one wraps and is cut.
    void instructionFitsTheHintLine_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::addColumn<bool>("katakana");
        for (const bool katakana : {false, true}) {
            const char* script = katakana ? "Katakana" : "Hiragana";
            QTest::newRow(qPrintable(QStringLiteral("Zeigen %1").arg(script))) << DrillMode::ShowClick << katakana;
            QTest::newRow(qPrintable(QStringLiteral("Hören %1").arg(script))) << DrillMode::Listen << katakana;
            QTest::newRow(qPrintable(QStringLiteral("Tippen %1").arg(script))) << DrillMode::Type << katakana;
            QTest::newRow(qPrintable(QStringLiteral("Diktat %1").arg(script))) << DrillMode::Dictation << katakana;
            QTest::newRow(qPrintable(QStringLiteral("Schreiben %1").arg(script))) << DrillMode::Write << katakana;
        }
    }
    void instructionFitsTheHintLine()
    {
        QFETCH(DrillMode, mode);
        QFETCH(bool, katakana);
        fx.reset();
        fx.kind = {mode, QuestionSource::Shuffle};
        fx.settle(10, false);
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.System"), katakana ? "1" : "0");
        fx.load();
        fx.pressStart();
        QVERIFY(fx.drill().running());
        const auto* line = fx.c().lHinweis;
        QVERIFY(line->isVisible());
        const int width = QFontMetrics(line->font()).horizontalAdvance(hint());
        QVERIFY2(width <= line->contentsRect().width(),
                 qPrintable(QStringLiteral("\"%1\": %2 px on a line of %3").arg(hint()).arg(width).arg(line->contentsRect().width())));
    }

    // The designed drill keeps its keys: Space stays the start button's.
    void designedDrillKeepsSpace()
    {
        start(DrillMode::ShowClick);
        QVERIFY(!fx.drill().modeKey(Qt::Key_Space, QStringLiteral(" ")));
        QVERIFY(!fx.drill().modeKey(Qt::Key_A, QStringLiteral("a")));
    }
};

QTEST_MAIN(DrillModesTest)
#include "test_drill_modes.moc"
