// A drill's session and its answer check without a window: how it counts
// down its list, whatever the source gave, what each question shows, how
// errors are counted, and which answers are right.
#include "chart/KanaChart.h"
#include "drill/AnswerCheck.h"
#include "drill/DrillSession.h"
#include "platform/ResourceStore.h"

#include <QRegularExpression>
#include <QTest>

using namespace sw;

Q_DECLARE_METATYPE(sw::AnswerKind)
Q_DECLARE_METATYPE(sw::ChartScript)
Q_DECLARE_METATYPE(sw::DrillMode)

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

// The spellings of entry k by the rules: the chart's romaji with and without
// its bracketed letters; for the basic syllables also Kunrei/Nihon-shiki
// and the input methods' (jya, nn, n'); and its kana.
QStringList ruleSpellings(int k)
{
    const QString roma = kana().roma(k - 1).trimmed();
    if (roma.isEmpty())
        return {};
    QString full = roma, bare = roma;
    full.remove(u'(').remove(u')');
    bare.remove(QRegularExpression(QStringLiteral("\\(.*\\)")));
    QStringList s{full};
    if (!bare.isEmpty())  // "(wa)" has no spelling without its letters
        s << bare;
    if (InTable1(k)) {
        const QString vowel = bare.right(1);
        if (bare.startsWith(u"sh") || bare.startsWith(u"ch"))
            s << (bare.startsWith(u's') ? QStringLiteral("s") : QStringLiteral("t")) +
                     (bare.size() == 3 && vowel == u"i" ? QStringLiteral("i") : QStringLiteral("y") + vowel);
        if (bare == u"tsu")
            s << QStringLiteral("tu");
        if (bare == u"fu")
            s << QStringLiteral("hu");
        if (bare.startsWith(u'j')) {
            const QString c = roma.startsWith(u"(d)") ? QStringLiteral("d") : QStringLiteral("z");
            s << (vowel == u"i" ? c + u'i' : c + u'y' + vowel);
            if (c == u"z" && vowel != u"i")
                s << QStringLiteral("jy") + vowel;
        }
        if (roma == u"(d)zu")
            s << QStringLiteral("du");
        if (bare == u"n")
            s << QStringLiteral("nn") << QStringLiteral("n'");
    }
    for (const QString& k2 : {kana().hira(k - 1), kana().kata(k - 1)})
        if (!k2.isEmpty())
            s << k2;
    s.removeDuplicates();
    return s;
}

// The entries whose recordings are listed as one group with entry k's.
QList<int> group(int k)
{
    QList<int> g{k};
    for (const QStringList& names : Homophones())
        if (names.contains(SoundName(kana(), k)))
            for (int j = 1; j <= kEntries; ++j)
                if (j != k && names.contains(SoundName(kana(), j)))
                    g << j;
    return g;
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

    // Every chart entry with a romaji against every spelling there is:
    // right are its own spellings and those of the syllables spoken like
    // it, in any case; every other entry's spelling is wrong for it, as are
    // spellings of no entry.
    void typedSpellings_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("refused");
        QStringList every{QString(), QStringLiteral("k"), QStringLiteral("xtu"), QStringLiteral("ltu"),
                          QStringLiteral("kaa"), QStringLiteral("n'n"), QStringLiteral("()")};
        for (int k = 1; k <= kEntries; ++k)
            every << ruleSpellings(k);
        every.removeDuplicates();
        for (int k = 1; k <= kEntries; ++k) {
            if (kana().roma(k - 1).trimmed().isEmpty())
                continue;
            QStringList accepted;
            for (int j : group(k))
                accepted << ruleSpellings(j);
            accepted.removeDuplicates();
            QStringList refused;
            for (const QString& s : std::as_const(every))
                if (!accepted.contains(s))
                    refused << s;
            accepted << accepted.first().toUpper() << u' ' + accepted.first() + u' ';
            QTest::addRow("%d %s", k, qPrintable(kana().roma(k - 1))) << k << accepted << refused;
        }
    }
    void typedSpellings()
    {
        QFETCH(int, asked);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, refused);
        const AnswerCheck check(kana());
        Answer a;
        a.kind = AnswerKind::Text;
        for (DrillMode mode : {DrillMode::Type, DrillMode::Dictation}) {
            for (const QString& s : accepted) {
                a.text = s;
                QVERIFY2(check.right(asked, a, mode), qPrintable(u'»' + s + u'«'));
            }
            for (const QString& s : refused) {
                a.text = s;
                QVERIFY2(!check.right(asked, a, mode), qPrintable(u'»' + s + u'«'));
            }
        }
    }

    // A question only heard is answered by any cell that sounds like it;
    // shown, only by its own.
    void heardCells_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("heard");
        QTest::addColumn<bool>("shown");
        QTest::newRow("its own cell") << "ka" << "ka" << true << true;
        QTest::newRow("o for (w)o") << "(w)o" << "o" << true << false;
        QTest::newRow("(z)ji for (d)ji") << "(d)ji" << "(z)ji" << true << false;
        QTest::newRow("(w)i for i") << "i" << "(w)i" << true << false;
        QTest::newRow("another syllable") << "o" << "a" << false << false;
    }
    void heardCells()
    {
        QFETCH(QString, asked);
        QFETCH(QString, clicked);
        QFETCH(bool, heard);
        QFETCH(bool, shown);
        const Answer a = cell(entry(clicked));
        QVERIFY(a.clicked > 0);
        const AnswerCheck check(kana());
        QCOMPARE(check.right(entry(asked), a, DrillMode::Listen), heard);
        QCOMPARE(check.right(entry(asked), a, DrillMode::ShowClick), shown);
    }

    // What a question of each mode shows and says, and the instruction.
    void modePrompt_data()
    {
        QTest::addColumn<DrillMode>("mode");
        QTest::addColumn<QString>("text");  // "kana": the asked kana
        QTest::addColumn<bool>("spoken");
        QTest::addColumn<QString>("instruction");
        QTest::newRow("Hören") << DrillMode::Listen << kListenSign << true
                               << "Finden Sie das gehörte Katakana ...";
        QTest::newRow("Tippen") << DrillMode::Type << "kana" << false
                                << "Tippen Sie das Romaji, dann Enter ...";
        QTest::newRow("Diktat") << DrillMode::Dictation << kListenSign << true
                                << "Tippen Sie das Gehörte, dann Enter ...";
    }
    void modePrompt()
    {
        QFETCH(DrillMode, mode);
        QFETCH(QString, text);
        QFETCH(bool, spoken);
        QFETCH(QString, instruction);
        const int ka = entry("ka");
        DrillSession s;
        s.begin({ka}, {mode, QuestionSource::Shuffle}, ChartScript::Katakana, false);
        s.next();
        const Prompt p = s.prompt(kana());
        QCOMPARE(p.text, text == u"kana" ? kana().kata(ka - 1) : text);
        QCOMPARE(p.soundType.isEmpty() ? QString() : p.soundType + u'/' + p.soundName,
                 spoken ? QStringLiteral("WAV-TAB1/ka") : QString());
        QCOMPARE(s.questionsSpoken(), spoken);
        QCOMPARE(s.instruction(), instruction);
    }

    // The syllables spoken alike are those whose recordings are listed as
    // one, across the two tables too.
    void soundsLike_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QStringList>("alike");  // "table/romaji", the asked one first
        QTest::newRow("o") << "o" << QStringList{"1/o", "1/(w)o"};
        QTest::newRow("(d)zu, and zwu that the voice says as zu")
            << "(d)zu" << QStringList{"1/(d)zu", "1/zu", "2/zwu"};
        QTest::newRow("i, the last of a group of three") << "i" << QStringList{"1/i", "1/(w)i", "2/yi"};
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
