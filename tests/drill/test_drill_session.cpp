// A drill's session and its answer check without a window: how it counts
// down its list, whatever the source gave, what each question shows, how
// errors are counted, and which answers are right.
#include "chart/KanaChart.h"
#include "drill/AnswerCheck.h"
#include "drill/DrillSession.h"
#include "platform/ResourceStore.h"

#include <QTest>

using namespace sw;

Q_DECLARE_METATYPE(sw::AnswerKind)
Q_DECLARE_METATYPE(sw::ChartScript)

namespace {

const KanaChart& kana()
{
    static const KanaChart chart = LoadData(EmbeddedResources::instance());
    return chart;
}

// The entry of a table whose romaji is roma.
int entry(const QString& roma, int table = 1)
{
    for (int k = 1; k <= kEntries; ++k)
        if (InTable1(k) == (table == 1) && kana().roma(k - 1) == roma)
            return k;
    return 0;
}

Answer cell(int k)
{
    Answer a;
    a.clicked = k;
    return a;
}

} // namespace

class DrillSessionTest : public QObject {
    Q_OBJECT

private slots:
    // The list is the count: the rest starts at its size and goes down by
    // one a question, each asked in order, however many the source gave.
    void countsDownItsList_data()
    {
        QTest::addColumn<QList<int>>("questions");
        QTest::newRow("three") << QList<int>{5, 1, 9};
        QTest::newRow("one") << QList<int>{42};
        QTest::newRow("ten, repeats allowed") << QList<int>{1, 2, 1, 2, 3, 3, 4, 5, 6, 7};
    }
    void countsDownItsList()
    {
        QFETCH(QList<int>, questions);
        DrillSession s;
        s.begin(questions, {}, ChartScript::Romaji, true);
        QCOMPARE(s.questions(), questions.size());
        for (int p = 0; p < questions.size(); ++p) {
            QCOMPARE(s.next(), DrillSession::Next::Question);
            QCOMPARE(s.RestCount, questions.size() - p);
            QCOMPARE(s.position(), p);
            QCOMPARE(s.CurEntry, questions[p] - 1);
        }
        QCOMPARE(s.next(), DrillSession::Next::End);
        QCOMPARE(s.RestCount, 0);
    }

    // A source that gave nothing has nothing to ask and no result to rate.
    void emptyListAsksNothing()
    {
        DrillSession s;
        s.begin({}, {}, ChartScript::Romaji, true);
        QCOMPARE(s.next(), DrillSession::Next::Nothing);
        QCOMPARE(s.RestCount, 0);
    }

    // A new drill forgets the last one's errors and answers.
    void beginStartsAnew()
    {
        DrillSession s;
        const AnswerCheck check(kana());
        s.begin({3, 4}, {}, ChartScript::Romaji, true);
        s.next();
        s.answer(cell(4), check);
        QCOMPARE(s.ErrCount, 1);
        s.begin({7}, {DrillMode::ShowClick, QuestionSource::Weak}, ChartScript::Katakana, false);
        QCOMPARE(s.ErrCount, 0);
        QCOMPARE(s.ErrMark, -1);
        QVERIFY(s.answers.isEmpty());
        QCOMPARE(s.RestCount, 2);
        QCOMPARE(s.kind.source, QuestionSource::Weak);
    }

    // Clicks on two questions: each question counts one error at most,
    // however many wrong cells come before the right one; every click is
    // kept with its question and the entry asked.
    void errorsOncePerQuestion_data()
    {
        QTest::addColumn<QList<int>>("clicks");  // 1 and 2 are the questions, in order
        QTest::addColumn<int>("errors");
        QTest::newRow("both right") << QList<int>{1, 2} << 0;
        QTest::newRow("two wrong on the first") << QList<int>{9, 8, 1, 2} << 1;
        QTest::newRow("one wrong on each") << QList<int>{9, 1, 9, 2} << 2;
        QTest::newRow("the right one again after a wrong one") << QList<int>{1, 1, 9, 9, 9, 2} << 1;
    }
    void errorsOncePerQuestion()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, errors);
        DrillSession s;
        const AnswerCheck check(kana());
        s.begin({1, 2}, {}, ChartScript::Romaji, true);
        s.next();
        for (int c : clicks) {
            const int asked = s.CurEntry + 1;
            const Answer a = s.answer(cell(c), check);
            QCOMPARE(a.entry, asked);
            QCOMPARE(a.question, asked);  // question 1 asks entry 1
            QCOMPARE(a.right, c == asked);
            if (a.right)
                s.next();
        }
        QCOMPARE(s.ErrCount, errors);
        QCOMPARE(s.answers.size(), clicks.size());
        QCOMPARE(s.answers.last().clicked, clicks.last());
    }

    // What a question shows: with romaji in the cells its kana, silently;
    // with kana in the cells its romaji, spoken from its table's recordings.
    // The instruction at the start says which.
    void prompt_data()
    {
        QTest::addColumn<ChartScript>("cells");
        QTest::addColumn<bool>("hiragana");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("instruction");
        const int ka = entry("ka"), wa2 = entry("(wa)", 2);
        const QString syllable = QStringLiteral("Klicken Sie die passende Silbe an ...");
        QTest::newRow("romaji cells, hiragana")
            << ChartScript::Romaji << true << ka << kana().hira(ka - 1) << "" << syllable;
        QTest::newRow("romaji cells, katakana")
            << ChartScript::Romaji << false << ka << kana().kata(ka - 1) << "" << syllable;
        QTest::newRow("hiragana cells") << ChartScript::Hiragana << true << ka << "ka" << "WAV-TAB1/ka"
                                        << "Finden Sie das passende Hiragana ...";
        QTest::newRow("katakana cells, Tabelle 2") << ChartScript::Katakana << false << wa2 << "(wa)"
                                                   << "WAV-TAB2/(wa)" << "Finden Sie das passende Katakana ...";
    }
    void prompt()
    {
        QFETCH(ChartScript, cells);
        QFETCH(bool, hiragana);
        QFETCH(int, asked);
        QFETCH(QString, text);
        QFETCH(QString, sound);
        QFETCH(QString, instruction);
        QVERIFY(asked > 0 && !text.isEmpty());
        DrillSession s;
        s.begin({asked}, {}, cells, hiragana);
        s.next();
        const Prompt p = s.prompt(kana());
        QCOMPARE(p.text, text);
        QCOMPARE(p.soundType.isEmpty() ? QString() : p.soundType + u'/' + p.soundName, sound);
        QCOMPARE(s.questionsSpoken(), !sound.isEmpty());
        QCOMPARE(s.instruction(), instruction);
    }

    // One checker for every kind of answer. A clicked cell must be the
    // entry asked, even the cell of a syllable spoken alike; a typed romaji
    // may spell any syllable spoken like the one asked; a drawn kana must
    // be the one asked, in either script.
    void check_data()
    {
        QTest::addColumn<QString>("asked");  // romaji of an entry of "Tabelle 1"
        QTest::addColumn<AnswerKind>("kind");
        QTest::addColumn<QString>("given");  // a cell's romaji, or the text
        QTest::addColumn<bool>("right");
        const AnswerKind c = AnswerKind::Cell, t = AnswerKind::Text, d = AnswerKind::Drawing;
        QTest::newRow("cell asked") << "o" << c << "o" << true;
        QTest::newRow("cell of another") << "o" << c << "ka" << false;
        QTest::newRow("cell spoken alike: o and (w)o") << "o" << c << "(w)o" << false;
        QTest::newRow("cell spoken alike: (z)ji and (d)ji") << "(d)ji" << c << "(z)ji" << false;
        QTest::newRow("typed") << "ka" << t << "ka" << true;
        QTest::newRow("typed, upper case and blanks") << "ka" << t << " KA " << true;
        QTest::newRow("typed another") << "ka" << t << "ki" << false;
        QTest::newRow("typed nothing") << "ka" << t << "" << false;
        QTest::newRow("typed with the letter in brackets") << "(w)o" << t << "wo" << true;
        QTest::newRow("typed without it") << "(w)o" << t << "o" << true;
        QTest::newRow("typed a syllable spoken alike: wo for o") << "o" << t << "wo" << true;
        QTest::newRow("typed a syllable spoken alike: zu for (d)zu") << "(d)zu" << t << "zu" << true;
        QTest::newRow("typed a syllable spoken alike: dji for (z)ji") << "(z)ji" << t << "dji" << true;
        QTest::newRow("typed a syllable spoken unlike: wa for o") << "o" << t << "wa" << false;
        QTest::newRow("drawn hiragana") << "o" << d << "お" << true;
        QTest::newRow("drawn katakana") << "o" << d << "オ" << true;
        QTest::newRow("drawn kana spoken alike") << "o" << d << "を" << false;
        QTest::newRow("drawn nothing") << "o" << d << "" << false;
    }
    void check()
    {
        QFETCH(QString, asked);
        QFETCH(AnswerKind, kind);
        QFETCH(QString, given);
        QFETCH(bool, right);
        const int k = entry(asked);
        QVERIFY2(k > 0, qPrintable(asked));
        Answer a;
        a.kind = kind;
        if (kind == AnswerKind::Cell) {
            a.clicked = entry(given);
            QVERIFY2(a.clicked > 0, qPrintable(given));
        } else {
            a.text = given;
        }
        QCOMPARE(AnswerCheck(kana()).right(k, a), right);
    }

    // The syllables spoken alike are those whose recordings are listed as
    // one, across the two tables too.
    void soundsLike_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("alike");  // "table/romaji", the asked one first
        QTest::newRow("o") << "o" << QStringList{"1/o", "1/(w)o"};
        QTest::newRow("(d)zu") << "(d)zu" << QStringList{"1/(d)zu", "1/zu"};
        QTest::newRow("wa, in Tabelle 2 as well") << "wa" << QStringList{"1/wa", "2/(wa)"};
        QTest::newRow("ka alone") << "ka" << QStringList{"1/ka"};
    }
    void soundsLike()
    {
        QFETCH(QString, asked);
        QFETCH(QStringList, alike);
        QStringList got;
        for (int k : AnswerCheck(kana()).soundsLike(entry(asked)))
            got << TableDigit(k) + u'/' + kana().roma(k - 1);
        QCOMPARE(got, alike);
    }
};

QTEST_MAIN(DrillSessionTest)
#include "test_drill_session.moc"
