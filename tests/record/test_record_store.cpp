#include "RecordFixture.h"
#include "chart/KanaChart.h"
#include "platform/ResourceStore.h"
#include "record/RecordCsv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using namespace sw;
using namespace sw::test;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// RFC 4180 with ';': quoted fields, doubled quotes, CR LF records.
QList<QStringList> ParseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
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
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// Hiragana drill: entry 23 asked twice (wrong twice at first, via 34), entry 24 twice,
// entry 34 once (wrong via 23). Katakana drill: entry 23 wrong once via 31.
void PrepareRecord(RecordStore& s)
{
    Play(s, Info(0, false, 5),
         {{1, 23, 34, 800}, {1, 23, 34, 1500}, {1, 23, 23, 3000}, {2, 24, 24, 1000}, {3, 23, 23, 2000},
          {4, 24, 24, 1400}, {5, 34, 23, 900}, {5, 34, 34, 2600}},
         2, 20000);
    Play(s, Info(1, false, 2, kDay1.addDays(1)), {{1, 23, 31, 700}, {1, 23, 23, 1700}, {2, 24, 24, 1200}}, 1,
         9000);
}

// Starts the other program with stdin and stdout on the given pipe ends
// (-1: inherited). It execs at once: a forked copy of this process would
// share the test library's threads' locks.
pid_t Spawn(const QStringList& args, int in, int out)
{
    std::vector<std::string> strings{RECORD_WRITER};
    for (const QString& a : args)
        strings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

} // namespace

class RecordStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int n_ = 0;
    // A fresh file name per test.
    QString freshPath() { return dir_.filePath(QStringLiteral("r%1/record.sqlite").arg(++n_)); }

private slots:
    void defaultPathFollowsXdgDataHome()
    {
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg")).toUtf8());
        QCOMPARE(RecordStore::defaultPath(), dir_.filePath(QStringLiteral("xdg/silbenwerker/record.sqlite")));
    }

    void newFileHasSchemaWalAndKeepsEveryField()
    {
        const QString path = freshPath();
        {
            RecordStore s(path);
            QVERIFY(s.isOn());
            QVERIFY(s.statusText().isEmpty());
            DrillInfo info = Info(1, true, 2, kDay1, 1);
            info.weakMode = true;
            Play(s, info, {{1, 140, 141, 650}, {1, 140, 140, 1250}, {2, 150, 150, 999}}, 1, 4321);

            const QList<AnswerRecord> a = s.answers();
            QCOMPARE(a.size(), 3);
            QCOMPARE(a[0].answer.question, 1);
            QCOMPARE(a[0].answer.entry, 140);
            QCOMPARE(a[0].answer.clicked, 141);
            QVERIFY(!a[0].answer.right);
            QCOMPARE(a[0].answer.ms, 650);
            QCOMPARE(a[0].answer.at, kDay1.addMSecs(650));
            QCOMPARE(a[0].script, 1);
            QCOMPARE(a[0].table, 1);
            QVERIFY(a[0].romajiView);
            QVERIFY(a[1].answer.right);

            const QList<DrillRecord> h = s.history();
            QCOMPARE(h.size(), 1);
            QCOMPARE(h[0].started, kDay1);
            QCOMPARE(h[0].ended, kDay1.addMSecs(4321));
            QCOMPARE(h[0].questions, 2);
            QCOMPARE(h[0].errors, 1);
            QCOMPARE(h[0].percent, 50.0);
            QCOMPARE(h[0].spanMs, 4321);
            QCOMPARE(h[0].rating, QStringLiteral("Gut"));
            QVERIFY(h[0].weakMode);
            QVERIFY(h[0].romajiView);
        }
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), RecordStore::kSchemaVersion);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void migratesVersion1AndKeepsItsData()
    {
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The first schema as an earlier program left it.
            RawDb raw(path);
            QVERIFY(raw.exec(QStringLiteral(
                "CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, questions INTEGER NOT NULL,"
                " script INTEGER NOT NULL, tab INTEGER NOT NULL, romaji INTEGER NOT NULL, ended INTEGER,"
                " errors INTEGER, percent REAL, span_ms INTEGER, rating TEXT)")));
            QVERIFY(raw.exec(QStringLiteral(
                "CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL, at INTEGER NOT NULL,"
                " question INTEGER NOT NULL, entry INTEGER NOT NULL, clicked INTEGER NOT NULL,"
                " right INTEGER NOT NULL, ms INTEGER NOT NULL)")));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO drills VALUES(1, %1, 10, 0, 0, 0, %2, 3, 70.0, 30000, 'Gut')")
                                 .arg(kDay1.toMSecsSinceEpoch())
                                 .arg(kDay1.addSecs(30).toMSecsSinceEpoch())));
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO answers VALUES(1, 1, %1, 1, 23, 34, 0, 1800)")
                                 .arg(kDay1.toMSecsSinceEpoch())));
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
        }
        {
            RecordStore s(path);
            QVERIFY(s.isOn());
            const QList<DrillRecord> h = s.history();
            QCOMPARE(h.size(), 1);
            QCOMPARE(h[0].percent, 70.0);
            QVERIFY(!h[0].weakMode);  // drills before the mark existed were plain ones
            QCOMPARE(s.confusions().size(), 1);
            // And it records on in the new schema.
            DrillInfo info = Info(0, false, 1, kDay1.addDays(1));
            info.weakMode = true;
            Play(s, info, {{1, 23, 23, 900}}, 0, 900);
            QCOMPARE(s.history().size(), 2);
            QVERIFY(s.history()[1].weakMode);
        }
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'answers_entry'")).toInt(), 1);
    }

    void statsCountQuestionsNotClicks()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        const QList<EntryStats> hira = s.entryStats(ChartScript::Hiragana);
        QCOMPARE(hira.size(), 3);
        // entry, questions, wrong, clicks, median ms to the right click
        const QList<QList<qint64>> expected = {{23, 2, 1, 4, 2500}, {24, 2, 0, 2, 1200}, {34, 1, 1, 2, 2600}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(hira[i].entry, expected[i][0]);
            QCOMPARE(hira[i].questions, expected[i][1]);
            QCOMPARE(hira[i].wrong, expected[i][2]);
            QCOMPARE(hira[i].clicks, expected[i][3]);
            QCOMPARE(hira[i].medianMs, expected[i][4]);
        }
        // Every drill: entry 23 has three questions, two of them wrong.
        const QList<EntryStats> all = s.entryStats();
        QCOMPARE(all[0].questions, 3);
        QCOMPARE(all[0].wrong, 2);
        QCOMPARE(all[0].medianMs, 2000);
        QVERIFY(s.entryStats(ChartScript::Romaji).isEmpty());

        // The last question only: entry 23 was last asked in the Katakana drill.
        const QHash<int, EntryStats> recent = s.recentStats(std::nullopt, 1);
        QCOMPARE(recent[23].questions, 1);
        QCOMPARE(recent[23].wrong, 1);
        QCOMPARE(recent[23].medianMs, 1700);
        QCOMPARE(s.recentStats(ChartScript::Hiragana, 1)[23].wrong, 0);
        QCOMPARE(s.recentStats(ChartScript::Hiragana, 2)[23].wrong, 1);
    }

    void confusionsMostFrequentFirstAndPairsBothWays()
    {
        RecordStore s(freshPath());
        PrepareRecord(s);
        auto flat = [](const QList<Confusion>& list) {
            QList<QList<int>> out;
            for (const Confusion& c : list)
                out.append({c.asked, c.clicked, c.count});
            return out;
        };
        QCOMPARE(flat(s.confusions(ChartScript::Hiragana)), (QList<QList<int>>{{23, 34, 2}, {34, 23, 1}}));
        QCOMPARE(flat(s.confusions()), (QList<QList<int>>{{23, 34, 2}, {23, 31, 1}, {34, 23, 1}}));
        QCOMPARE(flat(s.topPairs()), (QList<QList<int>>{{23, 34, 3}, {23, 31, 1}}));
        QCOMPARE(flat(s.topPairs(std::nullopt, 1)), (QList<QList<int>>{{23, 34, 3}}));
        QCOMPARE(flat(s.topPairs(ChartScript::Katakana)), (QList<QList<int>>{{23, 31, 1}}));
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
        QCOMPARE(s.history(ChartScript::Katakana).size(), 1);
        QCOMPARE(s.answers().size(), 12);
    }

    void killedProgramLosesNoCommittedAnswer()
    {
        const QString path = freshPath();
        int out[2];
        QCOMPARE(pipe2(out, O_CLOEXEC), 0);  // the other program keeps only its own end
        const pid_t child = Spawn({path, QStringLiteral("hang"), QStringLiteral("7")}, -1, out[1]);
        QVERIFY(child > 0);
        close(out[1]);
        char c = 0;
        QCOMPARE(read(out[0], &c, 1), 1);  // 7 answers given, the drill goes on
        close(out[0]);
        QCOMPARE(c, 'y');
        QCOMPARE(kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        RecordStore s(path);
        QVERIFY(s.isOn());
        const QList<AnswerRecord> a = s.answers();
        QCOMPARE(a.size(), 7);
        QCOMPARE(a.last().answer.ms, 700);
        QVERIFY(s.history().isEmpty());  // the drill never ended
        Play(s, Info(0, false, 1, kDay1.addDays(1)), {{1, 3, 3, 400}}, 0, 400);
        QCOMPARE(s.history().size(), 1);
    }

    void twoProgramsAtOnce()
    {
        const QString path = freshPath();
        constexpr int kAnswers = 300;
        int go[2];
        QCOMPARE(pipe2(go, O_CLOEXEC), 0);
        QList<pid_t> children;
        for (int program = 0; program < 2; ++program) {
            // Both start together, on a file not yet there.
            const pid_t pid = Spawn({path, QStringLiteral("drill"), QString::number(program), QString::number(kAnswers)},
                                    go[0], -1);
            QVERIFY(pid > 0);
            children.append(pid);
        }
        close(go[0]);
        close(go[1]);  // releases both
        for (pid_t pid : children) {
            int status = 0;
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        RecordStore s(path);
        QCOMPARE(s.answers().size(), 2 * kAnswers);
        QCOMPARE(s.history().size(), 2);
        QCOMPARE(s.entryStats(ChartScript::Hiragana).value(0).questions, kAnswers);
        QCOMPARE(s.entryStats(ChartScript::Katakana).value(0).questions, kAnswers);
    }

    void damagedFileIsMovedAsideAndRecordIsOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("header kept, pages overwritten") << "pages";
        QTest::newRow("cut after the first page") << "truncated";
    }
    void damagedFileIsMovedAsideAndRecordIsOff()
    {
        QFETCH(QString, kind);
        const QString path = freshPath();
        {
            RecordStore s(path);
            QList<Click> clicks;
            for (int q = 1; q <= 400; ++q)
                clicks.append({q, 1 + q % 100, 1 + q % 100, 1000 + q});
            Play(s, Info(0, false, 400), clicks, 0, 400000);
        }
        QByteArray bytes = ReadAll(path);
        QVERIFY(bytes.size() > 4 * 4096);
        if (kind == QLatin1String("random")) {
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) & 0xff);
        } else if (kind == QLatin1String("pages")) {
            for (qsizetype i = 4096; i < bytes.size(); ++i)
                bytes[i] = char(0xA5);
        } else {
            bytes.truncate(4096);
        }
        WriteAll(path, bytes);

        RecordStore s(path);
        QCOMPARE(s.state(), RecordState::Damaged);
        QVERIFY(!s.movedAsideTo().isEmpty());
        QCOMPARE(ReadAll(s.movedAsideTo()), bytes);  // kept as it was
        QVERIFY(s.statusText().contains(QFileInfo(s.movedAsideTo()).fileName()));
        // Off for this run: the drill's calls do nothing and fail nothing.
        Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
        QVERIFY(s.answers().isEmpty());
        QVERIFY(!s.reset());

        // The next run starts a new record.
        RecordStore next(path);
        QVERIFY(next.isOn());
        QVERIFY(next.answers().isEmpty());
    }

    void lockedFileIsLeftAloneAndRecordIsOff()
    {
        const QString path = freshPath();
        { RecordStore s(path); }
        const QByteArray before = ReadAll(path);
        {
            RawDb other(path, QStringLiteral("other"));
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            RecordStore s(path);
            QCOMPARE(s.state(), RecordState::Locked);
            QVERIFY(s.movedAsideTo().isEmpty());
            QVERIFY(!s.statusText().isEmpty());
            Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
            QVERIFY(other.exec(QStringLiteral("COMMIT")));
        }
        QVERIFY(QFile::exists(path));
        QCOMPARE(ReadAll(path), before);
        RecordStore s(path);
        QVERIFY(s.isOn());
        QVERIFY(s.answers().isEmpty());
    }

    void newerSchemaIsLeftUntouched()
    {
        const QString path = freshPath();
        { RecordStore s(path); }
        {
            RawDb raw(path);
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 99")));
        }
        const QByteArray before = ReadAll(path);
        {
            RecordStore s(path);
            QCOMPARE(s.state(), RecordState::TooNew);
            Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
        }
        QCOMPARE(ReadAll(path), before);
    }

    void unusablePlaceTurnsRecordOff_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("a file where the folder goes") << "file-as-folder";
        QTest::newRow("a folder where the file goes") << "folder-as-file";
    }
    void unusablePlaceTurnsRecordOff()
    {
        QFETCH(QString, place);
        QString path;
        if (place == QLatin1String("file-as-folder")) {
            const QString blocker = dir_.filePath(QStringLiteral("plainfile"));
            WriteAll(blocker, "x");
            path = blocker + QStringLiteral("/silbenwerker/record.sqlite");
        } else {
            path = freshPath();
            QVERIFY(QDir().mkpath(path));
        }
        // A folder in the way is left where it is.
        const bool folder = QFileInfo(path).isDir();
        RecordStore s(path);
        QCOMPARE(s.state(), RecordState::Unavailable);
        QVERIFY(!s.statusText().isEmpty());
        QVERIFY(s.movedAsideTo().isEmpty());
        Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
        QVERIFY(s.entryStats().isEmpty());
        QCOMPARE(QFileInfo(path).isDir(), folder);
    }

    void failedWriteTurnsRecordOffForTheRun()
    {
        const QString path = freshPath();
        RecordStore s(path);
        Play(s, Info(0, false, 3), {{1, 1, 1, 100}}, 0, 100);
        s.drillStarted(Info(0, false, 3, kDay1.addDays(1)));
        {
            RawDb other(path);
            QVERIFY(other.exec(QStringLiteral("ALTER TABLE answers RENAME TO gone")));
        }
        const Answer a = MakeAnswer(kDay1.addDays(1), 1, 2, 2, 100);
        s.answered(a);
        QCOMPARE(s.state(), RecordState::WriteFailed);
        QVERIFY(!s.statusText().isEmpty());
        s.answered(a);
        s.drillEnded({kDay1.addDays(1), 0, 100.0, 300, QStringLiteral("Gut")});
        QVERIFY(s.history().isEmpty());  // off: nothing more is read either
        RawDb raw(path, QStringLiteral("check"));
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM drills WHERE ended IS NOT NULL")).toInt(), 1);
    }

    void resetForgetsAllWhileTheOtherProgramRecordsOn()
    {
        const QString path = freshPath();
        RecordStore s(path);
        PrepareRecord(s);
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
        const QList<QStringList> rows = ParseCsv(QString::fromUtf8(ReadAll(answersPath)));
        const QList<AnswerRecord> answers = s.answers();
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
        QCOMPARE(rows[9][4], chart.kata(22));
        QCOMPARE(rows[9][6], chart.kata(30));
        QCOMPARE(rows[9][9], QStringLiteral("Katakana"));

        const QString summaryPath = dir_.filePath(QStringLiteral("summary.csv"));
        QVERIFY(ExportSummaryCsv(s, chart, ChartScript::Hiragana, summaryPath));
        const QList<QStringList> sum = ParseCsv(QString::fromUtf8(ReadAll(summaryPath)));
        QCOMPARE(sum.size(), 4);
        QCOMPARE(sum[1], (QStringList{QStringLiteral("23"), chart.hira(22), chart.kata(22), chart.roma(22),
                                      QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("50.0"),
                                      QStringLiteral("4"), QStringLiteral("2500")}));

        // A folder that is not there: no file, false.
        QVERIFY(!ExportSummaryCsv(s, chart, std::nullopt, dir_.filePath(QStringLiteral("nope/x.csv"))));
    }
};

QTEST_GUILESS_MAIN(RecordStoreTest)
#include "test_record_store.moc"
