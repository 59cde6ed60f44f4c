/*
 * Tests handwriting from stroke data to verdict: parsing path data and stroke numbers, recognising
 * kana, judging a drawing against the kana asked, checking single strokes, and training a model.
 * Shipped template strokes stand in for a user's drawing; some tests reverse, shrink or reorder
 * them first. Most verdicts go through JudgeWriting with one shared recogniser that opens the
 * shipped model on first use. Slots ending in _data fill the table whose rows the slot of the same
 * name fetches, so column names and types must agree in both.
 */
#include "Doubles.h"
#include "chart/KanaChart.h"
#include "handwriting/KanaModel.h"
#include "handwriting/KanaRecognizer.h"
#include "handwriting/WritingAnswer.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;

namespace {

const KanaRecognizer& recognizer()
{
    // Built on the first call and shared by the tests after that, so the model is loaded once. A
    // failed open is tried again on the next call; everyChartKanaIsRecognised checks isOpen()
    // before it uses the result.
    static KanaRecognizer r;
    if (!r.isOpen())
        r.open(ShippedKanaModel());
    return r;
}

// The tolerance is absolute, so it also works for coordinates that are exactly zero, where a
// relative comparison would fail.
bool near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6; }

Stroke reversed(const Stroke& s) { return Stroke(s.rbegin(), s.rend()); }

// One stroke of three points, the middle one halfway: from (0.9, 0.5) to (0.1, 0.5) it passes
// through (0.5, 0.5).
Strokes line(QPointF from, QPointF to) { return {Stroke{from, (from + to) / 2, to}}; }

// Runs the trainer as a separate process and returns the bytes of the model it wrote to path. An
// empty result means that the run or the reading failed, so callers must rule that out before
// comparing two results.
QByteArray trained(const QString& path, int seed)
{
    QProcess p;
    p.start(QStringLiteral(SW_TRAIN_KANA), {path, QStringLiteral("--seed"), QString::number(seed),
                                            QStringLiteral("--samples"), QStringLiteral("2")});
    // The wait is at most two minutes. It also returns false when the program could not be
    // started.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class HandwritingTest : public QObject {
    Q_OBJECT
private slots:
    void pathData_data()
    {
        // Each row gives the path, the number of points expected, the index of one point to look
        // at and where that point must lie.
        QTest::addColumn<QString>("d");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("probe");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("lines") << "M10,20L30,40" << 2 << 1 << QPointF(30, 40);
        QTest::newRow("relative lines") << "M10,20l5,5l5-5" << 3 << 2 << QPointF(20, 20);
        // A sign or a second decimal point starts a new number: 1.5, -2.5, .5, .5. The second pair
        // has no command letter and counts as a line-to.
        QTest::newRow("run-together numbers, implicit line-to") << "M1.5-2.5.5.5" << 2 << 1 << QPointF(0.5, 0.5);
        QTest::newRow("exponent") << "M0,0 1e1,0" << 2 << 1 << QPointF(10, 0);
        // Upper case is absolute, lower case relative: (0,0), (10,0), (10,10), (5,10), (5,5).
        QTest::newRow("horizontal and vertical") << "M0,0H10V10h-5v-5" << 5 << 4 << QPointF(5, 5);
        // A curve adds eight points to its start, so index 4 is its middle. There x = (0 + 3*0 +
        // 3*10 + 10) / 8 = 5 and y = (0 + 3*10 + 3*10 + 0) / 8 = 7.5.
        QTest::newRow("cubic, its middle") << "M0,0C0,10,10,10,10,0" << 9 << 4 << QPointF(5, 7.5);
        QTest::newRow("relative cubic") << "M10,10c0,10 10,10 10,0" << 9 << 4 << QPointF(15, 17.5);
        // S mirrors the last control point: (10,10) about (10,0) is (10,-10).
        QTest::newRow("smooth cubic") << "M0,0C0,10 10,10 10,0S20,-10 20,0" << 17 << 12 << QPointF(15, -7.5);
        // Two curves give 1 + 8 + 8 = 17 points, and index 12 is the middle of the second. The
        // relative control point and end count from (10,0), where the first curve ended.
        QTest::newRow("relative smooth cubic") << "M0,0c0,10 10,10 10,0s10,-10 10,0" << 17 << 12 << QPointF(15, -7.5);
        QTest::newRow("quadratic") << "M0,0Q10,10 20,0" << 9 << 4 << QPointF(10, 5);
        // L needs two numbers and has one, so only the starting point is kept.
        QTest::newRow("broken data ends the stroke") << "M0,0L5" << 1 << 0 << QPointF(0, 0);
    }
    void pathData()
    {
        QFETCH(QString, d);
        QFETCH(int, points);
        QFETCH(int, probe);
        QFETCH(QPointF, at);
        const Stroke s = ParsePathData(d.toStdString());
        // The size comes first: a failed QCOMPARE leaves the function, so s[probe] is not read
        // past the end.
        QCOMPARE(s.size(), points);
        QVERIFY2(near(s[probe], at), qPrintable(QStringLiteral("%1,%2").arg(s[probe].x()).arg(s[probe].y())));
    }

    void kanjiVgStrokesInTheirNumbersOrder()
    {
        // Strokes and numbers stand in reverse order here, and one path has no id. The raw string
        // needs its own delimiter because the text itself contains a bracket followed by a quote.
        const QByteArray svg = R"svg(<svg><g>
            <path id="kvg:03044-s2" kvg:type="x" d="M109,0L0,109"/>
            <path d="M1,1L2,2"/>
            <path id="kvg:03044-s1" d="M0,0l54.5,54.5"/>
            </g><text transform="matrix(1 0 0 1 50 60)">2</text>
            <text transform="matrix(1 0 0 1 22.51 35)">1</text></svg>)svg";
        const Strokes s = ParseKanjiVg(svg);
        // The path without a stroke id is left out, and the -s1 and -s2 endings set the order.
        // Coordinates are divided by 109, so 54.5 becomes 0.5.
        QCOMPARE(s.size(), 2);
        QVERIFY(near(s[0].back(), QPointF(0.5, 0.5)));
        QVERIFY(near(s[1].front(), QPointF(1, 0)));

        const QList<QPointF> numbers = ParseKanjiVgNumbers(svg);
        QCOMPARE(numbers.size(), 2);
        // A number's place is the last two values of its matrix, and the list follows the label,
        // not the order in the file.
        QVERIFY(near(numbers[0], QPointF(22.51 / 109, 35.0 / 109)));
        QVERIFY(near(numbers[1], QPointF(50.0 / 109, 60.0 / 109)));

        const Strokes a = KanaStrokes(QStringLiteral("あ"));
        QCOMPARE(a.size(), 3);
        QVERIFY(near(a[0].front(), QPointF(31.01 / 109, 33.0 / 109)));
        const QList<QPointF> aNumbers = KanaStrokeNumbers(QStringLiteral("あ"));
        QCOMPARE(aNumbers.size(), 3);
        QVERIFY(near(aNumbers[2], QPointF(57.51 / 109, 42.0 / 109)));
        // A character without shipped strokes gives an empty list.
        QVERIFY(KanaStrokes(QStringLiteral("漢")).isEmpty());
    }

    // Every kana of the chart, drawn as its template, is read as itself
    // within its script and passes the stroke check.
    void everyChartKanaIsRecognised_data()
    {
        QTest::addColumn<QString>("kana");
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        // A cell can hold several characters and a character can recur, so each one gets a single
        // row.
        QSet<QString> seen;
        for (const QStringList* script : {&chart.Hira, &chart.Kata})
            for (const QString& cell : *script)
                for (QChar c : cell)
                    if (!seen.contains(QString(c))) {
                        seen.insert(QString(c));
                        QTest::newRow(qPrintable(QString(c))) << QString(c);
                    }
        QCOMPARE(seen.size(), 156);
    }
    void everyChartKanaIsRecognised()
    {
        QFETCH(QString, kana);
        QVERIFY(recognizer().isOpen());
        const Strokes strokes = KanaStrokes(kana);
        QVERIFY(!strokes.isEmpty());
        QCOMPARE(KanaStrokeNumbers(kana).size(), strokes.size());
        const WritingAnswer a = JudgeWriting(recognizer(), kana, strokes);
        QCOMPARE(a.recognised, kana);
        QVERIFY(a.right);
        QVERIFY(a.check.orderRight());
        QVERIFY(a.check.notes().isEmpty());
    }

    void wrongDrawingsAreRefused_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<Strokes>("drawn");
        QTest::addColumn<QString>("recognised");
        QTest::newRow("シ for ツ") << "ツ" << KanaStrokes(QStringLiteral("シ")) << "シ";
        QTest::newRow("ン for ソ") << "ソ" << KanaStrokes(QStringLiteral("ン")) << "ン";
        QTest::newRow("め for ぬ") << "ぬ" << KanaStrokes(QStringLiteral("め")) << "め";
        QTest::newRow("れ for ね") << "ね" << KanaStrokes(QStringLiteral("れ")) << "れ";
        QTest::newRow("お for あ") << "あ" << KanaStrokes(QStringLiteral("お")) << "お";
        QTest::newRow("ぱ for ば") << "ば" << KanaStrokes(QStringLiteral("ぱ")) << "ぱ";
        // げ's strokes lie within the match distance of ば's.
        QTest::newRow("げ for ば") << "ば" << KanaStrokes(QStringLiteral("げ")) << "げ";
        // An empty drawing must be refused as well.
        QTest::newRow("nothing") << "あ" << Strokes() << "";
    }
    void wrongDrawingsAreRefused()
    {
        QFETCH(QString, asked);
        QFETCH(Strokes, drawn);
        QFETCH(QString, recognised);
        const WritingAnswer a = JudgeWriting(recognizer(), asked, drawn);
        QCOMPARE(a.recognised, recognised);
        QVERIFY(!a.right);
    }

    // A small kana and its full-size form count as one, in both scripts.
    void sizeFormsCountAsOne_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("ゃ as や") << "ゃ" << "や";
        QTest::newRow("よ as ょ") << "よ" << "ょ";
        QTest::newRow("ァ as ア") << "ァ" << "ア";
        QTest::newRow("ユ as ュ") << "ユ" << "ュ";
    }
    void sizeFormsCountAsOne()
    {
        QFETCH(QString, asked);
        QFETCH(QString, drawn);
        const WritingAnswer a = JudgeWriting(recognizer(), asked, KanaStrokes(drawn));
        // The verdict is right, yet the reading stays the form that was drawn: や for an asked ゃ.
        QCOMPARE(a.recognised, drawn);
        QVERIFY(a.right);
    }

    // Strokes that match the asked kana pass though the recogniser read
    // another, unless they lie closer to the one it read.
    void matchingStrokesPass_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("right");
        QTest::newRow("ぺ read as い") << "ぺ" << "ぺ" << "い" << true;
        QTest::newRow("ね read as れ") << "ね" << "ね" << "れ" << true;
        QTest::newRow("げ, read so, for ば") << "ば" << "げ" << "げ" << false;
        QTest::newRow("ね backwards, read as れ") << "ね" << "ね backwards" << "れ" << false;
    }
    void matchingStrokesPass()
    {
        QFETCH(QString, asked);
        QFETCH(QString, drawn);
        QFETCH(QString, read);
        QFETCH(bool, right);
        // Only the first character names the kana; the rest of the text merely asks for its first
        // stroke to be reversed.
        Strokes strokes = KanaStrokes(drawn.left(1));
        if (drawn.endsWith(QStringLiteral("backwards")))
            strokes[0] = reversed(strokes[0]);
        // This overload takes the candidates ready-made, so the test fixes the reading itself and
        // puts the asked kana second, whatever the model would say.
        const WritingAnswer a = JudgeWriting(QList<Candidate>{{read, 1.0}, {asked, 0.5}}, asked, strokes);
        QCOMPARE(a.recognised, read);
        QCOMPARE(a.right, right);
    }

    // The script asked decides between kana of one shape.
    void theAskedScriptDecides()
    {
        // Each pair is hiragana first, then katakana. The hiragana strokes are drawn for both
        // questions, so only the asked kana differs.
        for (const char* pair : {"へヘ", "べベ", "ぺペ"}) {
            const QString both = QString::fromUtf8(pair);
            const Strokes hira = KanaStrokes(both.left(1));
            QCOMPARE(JudgeWriting(recognizer(), both.right(1), hira).recognised, both.right(1));
            QCOMPARE(JudgeWriting(recognizer(), both.left(1), hira).recognised, both.left(1));
            // One class for both: Zinnia cannot tell them apart, and two classes
            // of one shape spoil the others' (て and め were read as ペ).
            const QList<Candidate> c = recognizer().classify(hira, 1);
            // Although one candidate is asked for, the shared class yields both kana, hiragana
            // first and with equal scores.
            QCOMPARE(c.size(), 2);
            QCOMPARE(c[0].kana + c[1].kana, both);
            QCOMPARE(c[0].score, c[1].score);
        }
    }

    void strokeCheck_data()
    {
        QTest::addColumn<Strokes>("drawn");
        QTest::addColumn<Strokes>("expected");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<bool>("matches");
        const Strokes a = KanaStrokes(QStringLiteral("あ"));
        const Strokes i = KanaStrokes(QStringLiteral("い"));
        Strokes small;
        for (const Stroke& s : a) {
            Stroke t;
            // Maps the unit box to x from 0.55 to 0.95 and y from 0.05 to 0.45. The check must
            // therefore not depend on where or how large the kana is drawn.
            for (QPointF p : s)
                t.append(p * 0.4 + QPointF(0.55, 0.05));
            small.append(t);
        }
        QTest::newRow("the template") << a << a << QStringList() << true;
        QTest::newRow("small in a corner") << small << a << QStringList() << true;
        QTest::newRow("a stroke too many") << (a + Strokes{a[2]}) << a << QStringList{"4 Striche statt 3"} << false;
        QTest::newRow("a stroke too few") << a.mid(0, 2) << a << QStringList{"2 Striche statt 3"} << false;
        // A single stroke takes the singular, "1 Strich".
        QTest::newRow("one stroke of two") << i.mid(0, 1) << i << QStringList{"1 Strich statt 2"} << false;
        QTest::newRow("first stroke backwards")
            << Strokes{reversed(a[0]), a[1], a[2]} << a << QStringList{"Strich 1 in der falschen Richtung"} << false;
        QTest::newRow("two strokes backwards")
            << Strokes{a[0], reversed(a[1]), reversed(a[2])} << a
            << QStringList{"Strich 2 in der falschen Richtung", "Strich 3 in der falschen Richtung"} << false;
        // Swapped strokes give one note on the order and none on direction.
        QTest::newRow("strokes out of order")
            << Strokes{a[1], a[0], a[2]} << a << QStringList{"Striche in falscher Reihenfolge"} << false;
        // A separate copy: writing through the references detaches it, so the expected strokes in
        // a stay as they were.
        Strokes off = a;
        for (QPointF& p : off[1])
            p.rx() += 0.3;
        // Empty notes alone do not mean a match. A stroke moved by 0.3 of the box fails without
        // any note, which is why both results are compared.
        QTest::newRow("a stroke far off its place") << off << a << QStringList() << false;
        // A level line has no height, and its direction must still be recognised.
        QTest::newRow("a line for a line, backwards")
            << line({0.9, 0.5}, {0.1, 0.5}) << line({0.1, 0.5}, {0.9, 0.5})
            << QStringList{"Strich 1 in der falschen Richtung"} << false;
    }
    void strokeCheck()
    {
        QFETCH(Strokes, drawn);
        QFETCH(Strokes, expected);
        QFETCH(QStringList, notes);
        QFETCH(bool, matches);
        const StrokeCheck c = CheckStrokes(drawn, expected);
        QCOMPARE(c.notes(), notes);
        QCOMPARE(c.matches(), matches);
    }

    // The model is the same file for the same seed; another seed gives another.
    void trainingIsDeterministicForASeed()
    {
        QTemporaryDir dir;
        const QByteArray first = trained(dir.filePath(QStringLiteral("a.model")), 3);
        // Two failed runs would both be empty and compare equal, so the first result must hold
        // something.
        QVERIFY(!first.isEmpty());
        QCOMPARE(trained(dir.filePath(QStringLiteral("b.model")), 3), first);
        QVERIFY(trained(dir.filePath(QStringLiteral("c.model")), 4) != first);
        // No text form of the model may be left beside it.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.model.txt"))));
        // A recogniser of its own, so that the shared one keeps the shipped model.
        KanaRecognizer r;
        QVERIFY(r.open(first));
        // value(0) gives a default candidate for an empty list, so a missing reading fails the
        // comparison instead of reading out of range.
        QCOMPARE(r.classify(KanaStrokes(QStringLiteral("ね")), 1).value(0).kana, QStringLiteral("ね"));
    }
};

// Starts without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(HandwritingTest)
#include "test_handwriting.moc"
