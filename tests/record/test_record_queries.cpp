/*
 * Checks what a RecordStore reports about recorded drills: sums per entry, confusions, pairs,
 * history and the two CSV exports. Apart from the field quoting test, a test opens a store on a
 * file of its own, fills it with drills and compares the query results with numbers worked out by
 * hand. The large comparison instead counts the raw answers itself and expects the store's sums to
 * agree under nine filters. Exports are written to a temporary folder and read back through the
 * small parser here, or compared as bytes. Some tests close the store, change the file with plain
 * SQL and open it again, so the order of those scopes matters.
 */
#include "RecordFiles.h"
#include "RecordFixture.h"
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"
#include "record/RecordCsv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <QMap>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <tuple>

using namespace sw;
using namespace sw::test;

namespace {

// RFC 4180 with ';': quoted fields, doubled quotes, CR LF records.
QList<QStringList> ParseCsv(const QString& text)
{
    // One pass over the text, with field, row and quoted carried from character to character.
    // Inside quotes, separators and line breaks are plain text; outside, a quote opens a quoted
    // part even in the middle of a field.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the two
            // would end the field. Within quotes, a""b becomes a"b, and the extra step of i skips
            // the second quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            row.append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only CR and LF together end a record. A lone CR or LF falls through to the last
            // branch and stays in the field, so an export with the wrong line ends yields too few
            // rows.
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no CR LF after it. Text that ends in CR LF leaves both field
    // and row empty here, so no blank row is added, and empty text gives no rows.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// The text after a UTF-8 byte-order mark; "" without the mark.
QString Utf8WithMark(const QByteArray& bytes)
{
    // Without the mark the result is empty, ParseCsv then returns no rows, and the row count
    // checks of the export tests fail. That is how a lost mark gets noticed.
    return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : QString();
}

// Hiragana drill: entry 23 asked twice (wrong twice at first, via 34), entry 24 twice,
// entry 34 once (wrong via 23). Katakana drill: entry 23 wrong once via 31.
void PrepareRecord(RecordStore& s)
{
    // A click reads question, entry asked, entry clicked, milliseconds. The 20000 ms over 5
    // questions give the 4.0 seconds per answer that the history test expects; the second drill
    // gives 9000 / 2 = 4.5. Together the two drills hold 8 + 3 = 11 answers. Several tests rely on
    // these exact numbers, so a change here changes their expectations too.
    Play(s, Info(0, false, 5),
         {{1, 23, 34, 800}, {1, 23, 34, 1500}, {1, 23, 23, 3000}, {2, 24, 24, 1000}, {3, 23, 23, 2000},
          {4, 24, 24, 1400}, {5, 34, 23, 900}, {5, 34, 34, 2600}},
         2, 20000);
    Play(s, Info(1, false, 2, kDay1.addDays(1)), {{1, 23, 31, 700}, {1, 23, 23, 1700}, {2, 24, 24, 1200}}, 1,
         9000);
}

} // namespace

// QtTest finds the tests through the private slots. Where a slot has a partner ending in _data, it
// runs once for each row made there, and QFETCH picks the row's values by column name, so names
// and types must match in both.
class RecordQueriesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // QtTest runs all slots and data rows on one object, so the count goes on through the whole
    // run and each call gets its own folder r1, r2 and so on. The folder is not created here; a
    // store has to open although it is missing.
    int n_ = 0;
    // A fresh file name per test.
    QString freshPath() { return dir_.filePath(QStringLiteral("r%1/record.sqlite").arg(++n_)); }

private slots:
    // Found by the record fuzzer: sums a foreign hand has changed still read
    // as counts, never more wrong questions than questions or clicks.
    void foreignSumsReadAsCounts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("clicks");
        // The untouched sums are 2 questions, 1 wrong, 3 clicks. A stored 9 wrong is held down to
        // the 2 questions, negative numbers become 0, and a single click is raised to 2, since a
        // question counted has at least one click.
        QTest::newRow("more wrong than asked") << "wrong = 9" << 2 << 2 << 3;
        QTest::newRow("negative counts") << "questions = -4, wrong = -1, clicks = -7" << 0 << 0 << 0;
        QTest::newRow("fewer clicks than questions") << "clicks = 1" << 2 << 1 << 2;
    }
    void foreignSumsReadAsCounts()
    {
        QFETCH(QString, change);
        QFETCH(int, questions);
        QFETCH(int, wrong);
        QFETCH(int, clicks);
        const QString path = freshPath();
        {
            // The inner scope closes this store before the raw change, so that the store opened
            // afterwards has to take its sums from the altered file.
            RecordStore s(path);
            Play(s, Info(0, false, 2), {{1, 5, 7, 900}, {1, 5, 5, 1400}, {2, 5, 5, 700}}, 1, 3000);
        }
        {
            RawDb raw(path);
            // There is no WHERE, so all rows change. Entry 5 is the only one asked, which is why
            // one result is expected below.
            QVERIFY(raw.exec(QStringLiteral("UPDATE entry_sums SET ") + change));
        }
        RecordStore s(path);
        const QList<EntryStats> stats = s.entryStats();
        QCOMPARE(stats.size(), 1);
        QCOMPARE(stats[0].questions, questions);
        QCOMPARE(stats[0].wrong, wrong);
        QCOMPARE(stats[0].clicks, clicks);
    }

    void statsCountQuestionsNotClicks()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        const QList<EntryStats> hira = s.entryStats(DrillFilter{0, false, {}});
        QCOMPARE(hira.size(), 3);
        // entry, questions, wrong, clicks, median ms to the right click
        const QList<QList<qint64>> expected = {{23, 2, 1, 4, 2500}, {24, 2, 0, 2, 1200}, {34, 1, 1, 2, 2600}};
        // Entry 23, worked out: question 1 took three clicks and question 3 one, so 2 questions
        // and 4 clicks. Two wrong clicks in the same question count as 1 wrong. The right clicks
        // came after 3000 and 2000 ms, and the median of two is their mean, 2500.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(hira[i].entry, expected[i][0]);
            QCOMPARE(hira[i].questions, expected[i][1]);
            QCOMPARE(hira[i].wrong, expected[i][2]);
            QCOMPARE(hira[i].clicks, expected[i][3]);
            QCOMPARE(hira[i].medianMs, expected[i][4]);
        }
        // Every drill: entry 23 has three questions, two of them wrong.
        const QList<EntryStats> all = s.entryStats();
        // The Katakana drill adds a right click at 1700 ms, so the times are 1700, 2000 and 3000
        // with 2000 in the middle. Index 0 is entry 23 because the results come in rising order of
        // entry.
        QCOMPARE(all[0].questions, 3);
        QCOMPARE(all[0].wrong, 2);
        QCOMPARE(all[0].medianMs, 2000);
        // An unset script means both; the drills of PrepareRecord were all in the kana view, so
        // the Romaji view has nothing.
        QVERIFY(s.entryStats(DrillFilter{std::nullopt, true, {}}).isEmpty());

        // The last question only: entry 23 was last asked in the Katakana drill.
        const QHash<int, EntryStats> recent = s.recentStats({}, 1);
        QCOMPARE(recent[23].questions, 1);
        QCOMPARE(recent[23].wrong, 1);
        QCOMPARE(recent[23].medianMs, 1700);
        // The limit counts questions of the entry within the filter. In the Hiragana drill entry
        // 23 was last asked in question 3, right at once, so 0 wrong; going back two questions
        // reaches question 1 and its wrong clicks.
        QCOMPARE(s.recentStats(DrillFilter{0, false, {}}, 1)[23].wrong, 0);
        QCOMPARE(s.recentStats(DrillFilter{0, false, {}}, 2)[23].wrong, 1);
    }

    // The median of two times lies between them, whatever a file holds.
    void medianOfTimesAtTheLimits_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<qint64>("median");
        // Adding two times near the largest qint64 before halving would overflow. For max - 2 and
        // max the mean must still come out as max - 1.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        QTest::newRow("ordinary") << qint64(1000) << qint64(2000) << qint64(1500);
        QTest::newRow("both largest") << max << max << max;
        QTest::newRow("near largest") << max - 2 << max << max - 1;
    }
    void medianOfTimesAtTheLimits()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, second);
        QFETCH(qint64, median);
        RecordStore s(freshPath());
        // The drill is recorded by direct calls in the order the store expects: started, then the
        // answers, then ended.
        s.drillStarted(Info(0, false, 2));
        s.answered(MakeAnswer(kDay1, 1, 5, 5, first));
        s.answered(MakeAnswer(kDay1, 2, 5, 5, second));
        s.drillEnded(DrillOutcome{kDay1, 0, 100, 1000, QStringLiteral("Gut")});
        const QList<EntryStats> stats = s.entryStats();
        QCOMPARE(stats.size(), 1);
        QCOMPARE(stats[0].medianMs, median);
    }

    void confusionsMostFrequentFirstAndPairsBothWays()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        // Turns the results into plain lists that QCOMPARE can compare, taking only asked, clicked
        // and count.
        auto flat = [](const QList<Confusion>& list) {
            QList<QList<int>> out;
            for (const Confusion& c : list)
                out.append({c.asked, c.clicked, c.count});
            return out;
        };
        // Confusions count clicks, not questions: both wrong clicks on 34 fall in question 1 and
        // still give 2.
        QCOMPARE(flat(s.confusions(DrillFilter{0, false, {}})), (QList<QList<int>>{{23, 34, 2}, {34, 23, 1}}));
        // 23 to 31 and 34 to 23 both happened once; the tie is settled by the smaller asked entry.
        QCOMPARE(flat(s.confusions()), (QList<QList<int>>{{23, 34, 2}, {23, 31, 1}, {34, 23, 1}}));
        // A pair adds up both directions, with the smaller entry first: 23 to 34 twice and 34 to
        // 23 once make 3.
        QCOMPARE(flat(s.topPairs()), (QList<QList<int>>{{23, 34, 3}, {23, 31, 1}}));
        QCOMPARE(flat(s.topPairs({}, 1)), (QList<QList<int>>{{23, 34, 3}}));
        QCOMPARE(flat(s.topPairs(DrillFilter{1, false, {}})), (QList<QList<int>>{{23, 31, 1}}));
    }

    void historyOnlyEndedDrillsOldestFirst()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        s.drillStarted(Info(0, false, 10, kDay1.addDays(2)));  // stopped by the user: no outcome
        const Answer a = MakeAnswer(kDay1.addDays(2), 1, 1, 1, 500);
        s.answered(a);
        const QList<DrillRecord> h = s.history();
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].started, kDay1);
        QCOMPARE(h[0].secondsPerAnswer(), 4.0);
        QCOMPARE(h[1].started, kDay1.addDays(1));
        QCOMPARE(h[1].secondsPerAnswer(), 4.5);
        QCOMPARE(s.history(DrillFilter{1, false, {}}).size(), 1);
        // The 11 answers of PrepareRecord and the one of the stopped drill. A drill without an
        // outcome is missing from the history, yet its answers count.
        QCOMPARE(s.answers().size(), 12);
    }

    void resetForgetsAllWhileTheOtherProgramRecordsOn()
    {
        const QString path = freshPath();
        RecordStore s(path);
        PrepareRecord(s);
        // A second store on the same file plays the other program. Its drill starts before the
        // reset and gets its first answer after it, so the store must bear a drill whose record
        // was wiped in between.
        RecordStore other(path);
        other.drillStarted(Info(0, false, 2));
        QVERIFY(s.reset());
        QVERIFY(s.answers().isEmpty());
        QVERIFY(s.history().isEmpty());
        QVERIFY(s.confusions().isEmpty());
        // The drill the other program runs goes on without an error.
        const Answer a = MakeAnswer(kDay1, 1, 5, 5, 300);
        other.answered(a);
        QVERIFY(other.isOn());
        Play(s, Info(0, false, 1), {{1, 2, 2, 100}}, 0, 100);
        // Only the drill just played has an outcome; the one in the other store was never ended.
        QCOMPARE(s.history().size(), 1);
    }

    // A drill belongs to the script whose kana it asked, in either view;
    // the view is a filter beside it. Each drill asks its own entry here.
    void viewsCountApart_data()
    {
        QTest::addColumn<int>("script");  // -1: both scripts
        QTest::addColumn<int>("view");    // -1: both views, 0 kana, 1 Romaji
        QTest::addColumn<QList<int>>("entries");
        QTest::newRow("Hiragana") << 0 << -1 << QList<int>{1, 3};
        QTest::newRow("Katakana") << 1 << -1 << QList<int>{2, 4};
        QTest::newRow("Hiragana in the Romaji view") << 0 << 1 << QList<int>{3};
        QTest::newRow("Katakana in the kana view") << 1 << 0 << QList<int>{2};
        QTest::newRow("the Romaji view of both") << -1 << 1 << QList<int>{3, 4};
        QTest::newRow("every drill") << -1 << -1 << QList<int>{1, 2, 3, 4};
    }
    void viewsCountApart()
    {
        QFETCH(int, script);
        QFETCH(int, view);
        QFETCH(QList<int>, entries);
        RecordStore s(freshPath());
        // script, Romaji view, entry asked (answered wrong first, via entry + 10)
        const std::tuple<int, bool, int> drills[] = {{0, false, 1}, {1, false, 2}, {0, true, 3}, {1, true, 4}};
        int day = 0;
        // Each drill has one wrong and one right click on an entry of its own. So a matching drill
        // gives exactly one entry in the stats, one confusion, one line of history and one recent
        // entry, and a single expected list serves all four checks.
        for (const auto& [kana, romaji, entry] : drills)
            Play(s, Info(kana, romaji, 1, kDay1.addDays(day++)), {{1, entry, entry + 10, 500}, {1, entry, entry, 900}},
                 1, 900);
        // A filter member left unset lets everything through, which is how -1 in the data is
        // carried over.
        DrillFilter filter;
        if (script >= 0)
            filter.script = script;
        if (view >= 0)
            filter.romajiView = view == 1;
        QList<int> got;
        for (const EntryStats& e : s.entryStats(filter))
            got << e.entry;
        // The entries are compared as they come, so this checks the rising order too.
        QCOMPARE(got, entries);
        QList<int> confused, drilled;
        for (const Confusion& c : s.confusions(filter))
            confused << c.asked;
        // Sorted first, so that only the entries found matter here and not the order of the
        // confusions.
        std::sort(confused.begin(), confused.end());
        QCOMPARE(confused, entries);
        QCOMPARE(s.history(filter).size(), entries.size());
        QCOMPARE(s.recentStats(filter, 1).size(), entries.size());
    }

    // Drill numbers start again after a reset: the answers of the drills
    // that were forgotten must not come back with the next one.
    void resetThenNewDrillShowsOnlyItsAnswers()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        QVERIFY(s.reset());
        Play(s, Info(0, false, 1, kDay1.addDays(3)), {{1, 7, 7, 600}}, 0, 600);
        const QList<AnswerRecord> a = s.answers();
        // PrepareRecord left 11 answers behind. Had the reset kept them, a new drill with a number
        // used before would draw some of them in, and the count would exceed one.
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0].answer.entry, 7);
        const QList<EntryStats> stats = s.entryStats();
        QCOMPARE(stats.size(), 1);
        QCOMPARE(stats[0].entry, 7);
        QVERIFY(s.confusions().isEmpty());
        QVERIFY(s.topPairs().isEmpty());
        QCOMPARE(s.history().size(), 1);
    }

    void csvFieldQuoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "ぬ" << "ぬ";
        QTest::newRow("separator") << "a;b" << "\"a;b\"";
        QTest::newRow("quote") << "sag \"ja\"" << "\"sag \"\"ja\"\"\"";
        QTest::newRow("line break") << "a\r\nb" << "\"a\r\nb\"";
        QTest::newRow("empty") << "" << "";
    }
    void csvFieldQuoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvField(text), field);
        // The field stands between two others so that faulty quoting shows as shifted columns: a;b
        // without quotes would give four fields instead of three.
        QCOMPARE(ParseCsv(QStringLiteral("x;") + field + QStringLiteral(";y\r\n")),
                 (QList<QStringList>{{QStringLiteral("x"), text, QStringLiteral("y")}}));
    }

    void exportsReadBack()
    {
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        RecordStore s(freshPath());
        PrepareRecord(s);

        const QString answersPath = dir_.filePath(QStringLiteral("answers.csv"));
        QVERIFY(ExportAnswersCsv(s, chart, answersPath));
        const QList<QStringList> rows = ParseCsv(Utf8WithMark(ReadAll(answersPath)));
        const QList<AnswerRecord> answers = s.answers();
        // One header row and one row for each answer, which is why answer i is found in row i + 1
        // below.
        QCOMPARE(rows.size(), answers.size() + 1);
        QCOMPARE(rows[0].first(), QStringLiteral("Zeit"));
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QStringList& r = rows[i + 1];
            const Answer& a = answers[i].answer;
            QCOMPARE(r.size(), rows[0].size());
            QCOMPARE(QDateTime::fromString(r[0], Qt::ISODateWithMs), a.at);
            QCOMPARE(r[2].toInt(), a.question);
            QCOMPARE(r[3].toInt(), a.entry);
            QCOMPARE(r[5].toInt(), a.clicked);
            QCOMPARE(r[7] == QLatin1String("1"), a.right);
            QCOMPARE(r[8].toLongLong(), a.ms);
        }
        // The kana texts as the cells showed them: hiragana, then katakana.
        QCOMPARE(rows[1][4], chart.hira(22));
        QCOMPARE(rows[1][6], chart.hira(33));
        // Row 0 is the header and rows 1 to 8 are the Hiragana drill, so row 9 is the first
        // Katakana answer, entry 23 with a click on 31.
        QCOMPARE(rows[9][4], chart.kata(22));
        QCOMPARE(rows[9][6], chart.kata(30));
        QCOMPARE(rows[9][9], QStringLiteral("Katakana"));

        const QString summaryPath = dir_.filePath(QStringLiteral("summary.csv"));
        QVERIFY(ExportSummaryCsv(s, chart, DrillFilter{0, false, {}}, summaryPath));
        const QList<QStringList> sum = ParseCsv(Utf8WithMark(ReadAll(summaryPath)));
        QCOMPARE(sum.size(), 4);
        // One wrong question of two gives 50,0 percent, written with a decimal comma. The
        // semicolon as separator is what lets the comma stand without quotes.
        QCOMPARE(sum[1], (QStringList{QStringLiteral("23"), chart.hira(22), chart.kata(22), chart.roma(22),
                                      QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("50,0"),
                                      QStringLiteral("4"), QStringLiteral("2500")}));
        // Entry 34 was asked once and missed at first: 1 of 1.
        QCOMPARE(sum[3][6], QStringLiteral("100,0"));
        // A German spreadsheet reads the header "Falsch" as the truth value FALSE.
        QVERIFY(!sum[0].contains(QStringLiteral("Falsch"), Qt::CaseInsensitive));

        // A folder that is not there: no file, false.
        QVERIFY(!ExportSummaryCsv(s, chart, {}, dir_.filePath(QStringLiteral("nope/x.csv"))));
    }

    // Found by the record fuzzer: numbers at the limits of what a file may
    // hold are exported as they are, without overflowing on the way.
    void exportsNumbersAtTheLimits()
    {
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        RecordStore s(freshPath());
        // The smallest int cannot be lowered by one to a chart index, and the largest cannot be
        // raised by one, without leaving the range of int.
        constexpr int max = std::numeric_limits<int>::max(), min = std::numeric_limits<int>::min();
        s.drillStarted(Info(0, false, 1, kDay1, max));
        s.answered(MakeAnswer(kDay1, 1, min, min, 500));
        s.drillEnded(DrillOutcome{kDay1, 0, 100, 1000, QStringLiteral("Gut")});

        const QString answersPath = dir_.filePath(QStringLiteral("limits.csv"));
        QVERIFY(ExportAnswersCsv(s, chart, answersPath));
        const QList<QStringList> rows = ParseCsv(Utf8WithMark(ReadAll(answersPath)));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1][3], QString::number(min));
        // No chart cell belongs to this entry, so the kana column is empty while the number itself
        // is kept.
        QCOMPARE(rows[1][4], QString());
        // The export counts this value from 1, so the largest int comes out as 2147483647 + 1,
        // which needs a wider type than int.
        QCOMPARE(rows[1][10], QStringLiteral("2147483648"));
        const QString summaryPath = dir_.filePath(QStringLiteral("limits-summary.csv"));
        QVERIFY(ExportSummaryCsv(s, chart, {}, summaryPath));
        const QList<QStringList> sum = ParseCsv(Utf8WithMark(ReadAll(summaryPath)));
        QCOMPARE(sum.size(), 2);
        QCOMPARE(sum[1].mid(0, 4), (QStringList{QString::number(min), QString(), QString(), QString()}));
    }

    // The sums the record keeps beside its answers say what the answers
    // say, for every choice of script and view: when each answer added to
    // them, after a reset, and when a record of an earlier version gets them.
    void sumsAgreeWithTheAnswers_data()
    {
        QTest::addColumn<bool>("migrated");
        QTest::newRow("kept answer by answer") << false;
        QTest::newRow("made from an earlier version's answers") << true;
    }
    void sumsAgreeWithTheAnswers()
    {
        QFETCH(bool, migrated);
        const QString path = freshPath();
        {
            RecordStore s(path);
            // The seed is fixed so that a failure can be repeated. pick(n) gives 0 to n - 1.
            std::mt19937 gen(5);
            auto pick = [&](int n) { return int(gen() % unsigned(n)); };
            for (int d = 0; d < 60; ++d) {
                // Wipes the first 20 drills in the case without migration, so the sums must start
                // again from nothing and agree with the 40 drills that follow.
                if (d == 20 && !migrated)
                    QVERIFY(s.reset());
                const int questions = 1 + pick(12);
                QList<Click> clicks;
                for (int q = 1; q <= questions; ++q) {
                    const int entry = 1 + pick(6);
                    const int wrong = pick(4) == 0 ? 1 + pick(3) : 0;
                    // About a quarter of the questions get 1 to 3 of these clicks. The clicked
                    // entry is mostly one of the six that are asked, and may even be the asked
                    // one; otherwise it is entry + 8, from 9 to 14, which is never asked itself.
                    for (int w = 0; w < wrong; ++w)
                        clicks.append({q, entry, pick(3) ? 1 + pick(6) : entry + 8, 100 + 40 * pick(12)});
                    // Ties, band edges around 128 ms steps; now and then no right click.
                    if (q < questions || pick(3))
                        clicks.append({q, entry, entry, 60 + 34 * pick(20)});
                }
                Play(s, Info(pick(2), pick(2) == 1, questions, kDay1.addSecs(600 * d)), clicks, 0, 1000);
            }
        }
        if (migrated) {
            RawDb raw(path);
            // Puts the file back to layout 4 by removing the sums, the trigger that keeps them and
            // the other later tables. The answers stay, so the store opened next has to build the
            // sums from them alone. The first store is closed by then.
            for (const char* sql : {"DROP TRIGGER answers_sums", "DROP TABLE entry_sums", "DROP TABLE time_bands",
                                    "DROP TABLE time_sums", "DROP TABLE confusion_sums", "DROP INDEX answers_question",
                                    "DROP TABLE cards", "DROP TABLE card_schedule", "PRAGMA user_version = 4"})
                QVERIFY2(raw.exec(QString::fromLatin1(sql)), sql);
        }
        RecordStore s(path);
        QVERIFY(s.isOn());
        const QList<AnswerRecord> answers = s.answers();
        // Makes sure that there is enough to compare; two empty sides would agree as well.
        QVERIFY(answers.size() > 200);
        // Unset, 0 and 1 for the script times unset, kana and Romaji for the view give nine
        // filters.
        for (const std::optional<int>& script : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1)}) {
            for (const std::optional<bool>& view : {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
                const DrillFilter filter{script, view, {}};
                const QString which = QStringLiteral("script %1 view %2")
                                          .arg(script ? *script : -1)
                                          .arg(view ? int(*view) : -1);
                // What the answers say, counted here one by one.
                QMap<int, EntryStats> stats;
                QMap<int, QList<qint64>> times;
                QMap<std::pair<int, int>, int> confused;
                // Question numbers start at 1 in each drill, so a question is known only by drill
                // and number together. The sets make several clicks on one question count once.
                std::set<std::tuple<int, qint64, int>> asked, wrongOnce;
                QMap<int, QList<std::tuple<qint64, int, bool, qint64>>> clicksOf;
                for (const AnswerRecord& r : answers) {
                    if ((script && r.script != *script) || (view && r.romajiView != *view))
                        continue;
                    const Answer& a = r.answer;
                    EntryStats& e = stats[a.entry];
                    e.entry = a.entry;
                    ++e.clicks;
                    if (!asked.contains({a.entry, r.drill, a.question})) {
                        asked.insert({a.entry, r.drill, a.question});
                        ++e.questions;
                    }
                    if (!a.right && !wrongOnce.contains({a.entry, r.drill, a.question})) {
                        wrongOnce.insert({a.entry, r.drill, a.question});
                        ++e.wrong;
                    }
                    // Only right clicks give times for the median; all others count as confusions.
                    // An entry that never got a right click has no times, and its median stays at
                    // the default.
                    if (a.right)
                        times[a.entry].append(a.ms);
                    else
                        ++confused[{a.entry, a.clicked}];
                    clicksOf[a.entry].append({r.drill, a.question, a.right, a.ms});
                }
                for (auto it = times.begin(); it != times.end(); ++it) {
                    QList<qint64>& t = *it;
                    std::sort(t.begin(), t.end());
                    const qsizetype n = t.size();
                    // An odd count takes the middle time, an even one the mean of the two in the
                    // middle: 60 and 94 give 77. The times made above are at most 706 ms, so the
                    // plain sum cannot overflow here.
                    stats[it.key()].medianMs = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
                }
                const QList<EntryStats> got = s.entryStats(filter);
                QCOMPARE(got.size(), stats.size());
                for (const EntryStats& e : got) {
                    const EntryStats& want = stats[e.entry];
                    QVERIFY2(e.questions == want.questions && e.wrong == want.wrong && e.clicks == want.clicks
                                 && e.medianMs == want.medianMs,
                             qPrintable(QStringLiteral("%1 entry %2: %3 %4 %5 %6, counted %7 %8 %9 %10")
                                            .arg(which).arg(e.entry).arg(e.questions).arg(e.wrong).arg(e.clicks)
                                            .arg(e.medianMs).arg(want.questions).arg(want.wrong).arg(want.clicks)
                                            .arg(want.medianMs)));
                }

                QList<Confusion> wantConfusions, wantPairs;
                QMap<std::pair<int, int>, int> pairs;
                for (auto it = confused.begin(); it != confused.end(); ++it) {
                    wantConfusions.append({it.key().first, it.key().second, *it, {}});
                    // Folds both directions into one key with the smaller entry first: 2 to 5
                    // three times and 5 to 2 once become 4 under {2, 5}. A confusion of an entry
                    // with itself would be no pair.
                    if (it.key().first != it.key().second)
                        pairs[{std::min(it.key().first, it.key().second), std::max(it.key().first, it.key().second)}] += *it;
                }
                for (auto it = pairs.begin(); it != pairs.end(); ++it)
                    wantPairs.append({it.key().first, it.key().second, *it, {}});
                auto byCount = [](const Confusion& a, const Confusion& b) {
                    // The negated count puts the largest first, and ties go by asked, then
                    // clicked. The lists are compared in order, so ties need a fixed rule, the
                    // same one the store follows.
                    return std::tuple(-a.count, a.asked, a.clicked) < std::tuple(-b.count, b.asked, b.clicked);
                };
                std::sort(wantConfusions.begin(), wantConfusions.end(), byCount);
                std::sort(wantPairs.begin(), wantPairs.end(), byCount);
                auto rows = [](const QList<Confusion>& list) {
                    QList<std::tuple<int, int, int>> out;
                    for (const Confusion& c : list)
                        out.append({c.asked, c.clicked, c.count});
                    return out;
                };
                QCOMPARE(rows(s.confusions(filter)), rows(wantConfusions));
                // Cutting to four happens after the sort, so the limit keeps the most frequent
                // pairs; mid also copes with fewer than four.
                QCOMPARE(rows(s.topPairs(filter, 4)), rows(wantPairs.mid(0, 4)));

                // The last three questions of each entry.
                const QHash<int, EntryStats> recent = s.recentStats(filter, 3);
                QCOMPARE(recent.size(), clicksOf.size());
                for (auto it = clicksOf.begin(); it != clicksOf.end(); ++it) {
                    auto list = *it;
                    // Newest question first, by drill and then by number. Clicks of one question
                    // end up side by side; their order among themselves is not fixed, and the
                    // counts below do not depend on it.
                    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                        return std::pair(std::get<0>(a), std::get<1>(a)) > std::pair(std::get<0>(b), std::get<1>(b));
                    });
                    std::set<std::pair<qint64, int>> last;
                    int clicks = 0, wrong = 0;
                    std::set<std::pair<qint64, int>> wrongQ;
                    for (const auto& [drill, question, right, ms] : list) {
                        if (!last.contains({drill, question})) {
                            // Stops at the first click of a fourth question. Further clicks of the
                            // third are already in the set, skip this test and are still counted.
                            if (last.size() == 3)
                                break;
                            last.insert({drill, question});
                        }
                        ++clicks;
                        if (!right)
                            wrongQ.insert({drill, question});
                    }
                    wrong = int(wrongQ.size());
                    // On a const QHash the operator gives a value, not a reference into the table;
                    // binding it to a const reference keeps it alive for the checks. An entry
                    // missing there would read as a default one.
                    const EntryStats& e = recent[it.key()];
                    QCOMPARE(e.questions, int(last.size()));
                    QCOMPARE(e.clicks, clicks);
                    QCOMPARE(e.wrong, wrong);
                }
            }
        }
    }

    // The answers' export, byte for byte as the program has always written
    // it: both scripts, both views, the second table, wrong clicks.
    void answersExportKeepsItsBytes()
    {
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        RecordStore s(freshPath());
        PrepareRecord(s);
        Play(s, Info(1, true, 2, kDay1.addDays(2), 1), {{1, 140, 141, 2100}, {1, 140, 140, 2900}, {2, 200, 200, 1300}},
             1, 7000);
        const QString path = dir_.filePath(QStringLiteral("bytes.csv"));
        QVERIFY(ExportAnswersCsv(s, chart, path));
        // Comparing raw bytes also catches changes that ParseCsv would let through, such as
        // needless quotes. RECORD_FIXTURES has to be a string literal from the build, since it is
        // joined with the file name at compile time.
        QCOMPARE(ReadAll(path), ReadAll(QStringLiteral(RECORD_FIXTURES "/answers-export.csv")));
    }

    // A cancelled export leaves the file that was there, and no other.
    void cancelledExportLeavesNothing_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::newRow("new file") << false;
        QTest::newRow("over an earlier export") << true;
    }
    void cancelledExportLeavesNothing()
    {
        QFETCH(bool, existed);
        const KanaChart chart = LoadData(EmbeddedResources::instance());
        RecordStore s(freshPath());
        QList<Click> clicks;
        // Enough answers for the export to report its progress more than once, so that it can be
        // stopped on the way.
        for (int q = 1; q <= 5000; ++q)
            clicks.append({q, 1 + q % 100, 1 + q % 100, 900});
        Play(s, Info(0, false, 5000), clicks, 0, 5000 * 900);
        // A folder of its own, so that the listing at the end shows nothing but what the export
        // left behind.
        QTemporaryDir out(dir_.filePath(QStringLiteral("out-XXXXXX")));
        const QString path = out.filePath(QStringLiteral("answers.csv"));
        // The file closes at the end of this block, which also flushes it, before the export
        // touches the same path.
        if (existed) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        QList<qint64> seen;
        qint64 told = 0;
        // Returning false asks the export to stop. It goes on while fewer than 2000 answers are
        // done, and the recorded numbers show afterwards when it was called.
        const bool written = ExportAnswersCsv(s, chart, path, [&](qint64 done, qint64 total) {
            seen.append(done);
            told = total;
            return done < 2000;
        });
        QVERIFY(!written);
        QCOMPARE(told, qint64(5000));
        QVERIFY(seen.size() >= 2);
        // The last report is the one that was refused: at least 2000, so no earlier call stopped
        // it, and below 5000, so the export was cut short and not merely finished.
        QVERIFY(seen.last() >= 2000 && seen.last() < 5000);
        // Hidden and system files are listed too, so a temporary file left beside the target would
        // show up.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 existed ? QStringList{QStringLiteral("answers.csv")} : QStringList{});
        if (existed)
            QCOMPARE(ReadAll(path), QByteArray("earlier"));
    }
};

// Runs without a GUI, so no display is needed. The class with Q_OBJECT stands in a .cpp file, so
// the moc output has to be included after it.
QTEST_GUILESS_MAIN(RecordQueriesTest)
#include "test_record_queries.moc"
