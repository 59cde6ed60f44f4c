/*
 * Runs the record store against real SQLite files in a temporary folder: where a record may be
 * opened, schema steps, damage, locks, write pacing and several programs on one file. A typical
 * test feeds drills to a store through Play or the drillStarted, answered, drillEnded sequence,
 * then checks the store's own readers. Where the stored form matters, it looks into the same file
 * with a raw SQL connection as well. Killing a program, acting as another user and true
 * concurrency need a second process, which Spawn starts and a pipe keeps in step with the test.
 * The order of scopes counts throughout: a store is often closed or reopened so that a check sees
 * the file and not the store's memory.
 */
#include "RecordFiles.h"
#include "RecordFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sw;
using namespace sw::test;

namespace {

// Replaces the contents of the file in place, so a process that already has it open sees the new
// bytes. QVERIFY and QCOMPARE need a void function, since on failure they record it and return;
// that leaves this helper, not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Starts the other program with stdin and stdout on the given pipe ends
// (-1: inherited). It execs at once: a forked copy of this process would
// share the test library's threads' locks.
pid_t Spawn(const QStringList& args, int in, int out, uid_t uid = 0)
{
    // The program's own path comes first, as argv[0] by convention.
    std::vector<std::string> strings{RECORD_WRITER};
    for (const QString& a : args)
        strings.push_back(a.toStdString());
    // The pointers are taken once all strings are in place: growing the vector afterwards could
    // move short strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    // exec finds the end of the arguments by this null entry.
    argv.push_back(nullptr);
    // Opened here and started from the descriptor: as another user the
    // child may not reach the build folder (a checkout in root's 0700 folder).
    const int exe = open(RECORD_WRITER, O_RDONLY | O_CLOEXEC);
    // Reported as fork would report its own failure, so a caller's single check for a positive pid
    // covers both.
    if (exe < 0)
        return -1;
    // Arguments and descriptor are ready before the fork, so the child has nothing left to
    // allocate and cannot hang on a heap lock that another thread held at that moment.
    const pid_t pid = fork();
    if (pid == 0) {
        // The pipes here are opened close-on-exec. The copy made by dup2 does not carry that flag,
        // so the new program has the pipe as its stdin or stdout while the original ends vanish at
        // the exec.
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        // Groups first, user last: once the user is no longer root, the process may not change its
        // groups any more. A uid of 0 leaves the user as it is.
        if (uid && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            _exit(126);
        fexecve(exe, argv.data(), environ);
        // Reached only when the exec failed. _exit skips the exit handlers and the buffered output
        // copied from the test program. 127 here and 126 above tell the two failures apart in the
        // wait status.
        _exit(127);
    }
    // The parent's descriptor is done with; the child has its own copy. A failed fork comes
    // through here too and returns -1.
    close(exe);
    return pid;
}

// A clock that moves by `step` at each reading (the work between two
// readings) and by each pause, which it keeps.
class SteppingPacer final : public WritePacer {
public:
    explicit SteppingPacer(qint64 step) : step_(step) {}
    // Returns the time after the step. With a step of 1000 the first reading is 1'000'001'000 and
    // the next 1'000'002'000, unless a pause or the test moved the clock between them.
    qint64 nowUs() override { return t += step_; }
    // No real sleep: the pause is noted and passes at once on this clock, so the test can check
    // its length without waiting for it.
    void pauseUs(qint64 us) override
    {
        pauses.append(us);
        t += us;
    }
    // Public so that a test can let time pass between two writes, as writesBackToBackArePaced does
    // with its gap.
    qint64 t = 1'000'000'000;
    QList<qint64> pauses;

private:
    qint64 step_;
};

} // namespace

// Qt Test calls the private slots one after another on a single object; a slot ending in _data
// fills the rows for the slot it is named after, which then runs once per row. The folder and the
// counter are therefore shared by all tests, and freshPath stays outside the slots so that it is
// not run as a test.
class RecordStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Counts up with each freshPath call, so every data row gets its own subfolder too: r1, r2 and
    // so on. The subfolder does not exist yet; the store makes it, and a test that puts a file
    // there before any store does must call mkpath first.
    int n_ = 0;
    // A fresh file name per test.
    QString freshPath() { return dir_.filePath(QStringLiteral("r%1/record.sqlite").arg(++n_)); }

private slots:
    void defaultPathFollowsXdgDataHome()
    {
        // Stays set for the tests that follow and for programs they start; it points into this
        // run's temporary folder.
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("xdg")).toUtf8());
        QCOMPARE(RecordStore::defaultPath(), dir_.filePath(QStringLiteral("xdg/silbenwerker/record.sqlite")));
    }

    // As for the settings: a relative folder would name one below wherever
    // the program runs.
    void defaultPathIgnoresRelativeFolders_data()
    {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("path");  // "~": the user database's home
        // The relative XDG folder is passed over and the absolute HOME takes its place.
        QTest::newRow("relative XDG_DATA_HOME") << QByteArray("data") << QByteArray("/h/u")
                                                << "/h/u/.local/share/silbenwerker/record.sqlite";
        // Neither variable gives an absolute folder here, so the user database has the last word.
        QTest::newRow("relative HOME") << QByteArray() << QByteArray("u")
                                       << "~/.local/share/silbenwerker/record.sqlite";
    }
    void defaultPathIgnoresRelativeFolders()
    {
        QFETCH(QByteArray, xdg);
        QFETCH(QByteArray, home);
        QFETCH(QString, path);
        // Both variables are put back before the first check, because a failing check returns at
        // once and would leave the altered values to the later tests.
        const QByteArray oldXdg = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", xdg);
        qputenv("HOME", home);
        const QString got = RecordStore::defaultPath();
        qputenv("XDG_DATA_HOME", oldXdg);
        qputenv("HOME", oldHome);
        // Looked up by the effective user.
        const passwd* pw = getpwuid(geteuid());
        QVERIFY(pw && pw->pw_dir);
        // Rows without a "~" are compared as they stand; the replacement changes nothing in them.
        QCOMPARE(got, path.replace(QStringLiteral("~"), QFile::decodeName(pw->pw_dir)));
    }

    // Root with a user's data folder (sudo -E, su without "-"): the record
    // follows the settings' rule, for its file, SQLite's files beside it and
    // the status note. A refused place is left exactly as it was.
    void rootOpensOnlyItsOwnPlaces_data()
    {
        // The keyword that the test turns into a folder layout, and whether the store may open
        // there.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("on");
        QTest::newRow("root's own folder") << "plain" << true;
        QTest::newRow("folders still to be made in root's folder") << "new-folders" << true;
        QTest::newRow("record is a link to root's record elsewhere") << "link" << false;
        QTest::newRow("record of another user") << "user-file" << false;
        QTest::newRow("record others may write (0664)") << "group-file" << false;
        QTest::newRow("-wal of another user") << "user-wal" << false;
        QTest::newRow("-shm is a link") << "link-shm" << false;
        QTest::newRow("status note of another user") << "user-status" << false;
        QTest::newRow("folder of another user") << "user-folder" << false;
        QTest::newRow("folder others may write (0775)") << "group-folder" << false;
        QTest::newRow("folder is a link to another user's folder") << "folder-link" << false;
        QTest::newRow("folder to be made in another user's data folder") << "new-in-user-folder" << false;
        QTest::newRow("folder above owned by another user") << "user-parent" << false;
    }
    void rootOpensOnlyItsOwnPlaces()
    {
        // Giving files to another user takes root.
        if (geteuid() != 0)
            QSKIP("needs root");
        QFETCH(QString, how);
        QFETCH(bool, on);
        // Used as a bare number; chown does not need an account behind it.
        constexpr uid_t kUser = 4242;
        QTemporaryDir tmp;
        // QTemporaryDir makes its folder 0700. This opens it for reading but not for writing by
        // others, so the rows differ just in what lies below.
        QVERIFY(chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
        // lchown acts on a link itself and not on its target. Both helpers return success as a
        // bool so that they can be chained in one QVERIFY.
        auto own = [](const QString& p) { return lchown(QFile::encodeName(p).constData(), kUser, kUser) == 0; };
        // chmod sets the bits exactly, whereas the mode of a newly made file or folder also
        // depends on the umask.
        auto mode = [](const QString& p, mode_t m) { return chmod(QFile::encodeName(p).constData(), m) == 0; };
        // Root's own record elsewhere, 0644: a link must neither read nor write it.
        const QString victim = tmp.filePath(QStringLiteral("root/record.sqlite"));
        {
            // Holds one finished drill, so that following the link would show twice: a read in
            // history(), a write in the snapshot.
            RecordStore s(victim);
            Play(s, Info(0, false, 1), {{1, 5, 5, 700}}, 0, 700);
        }
        QVERIFY(mode(victim, 0644));
        const QString data = tmp.filePath(QStringLiteral("data"));
        QString dir = data + QStringLiteral("/silbenwerker");
        if (how == QLatin1String("new-folders")) {
            // Nothing is made here: a, b and silbenwerker are all missing, and the store has to
            // create the whole chain.
            dir = tmp.filePath(QStringLiteral("a/b/silbenwerker"));
        } else if (how == QLatin1String("new-in-user-folder")) {
            // The data folder is the user's and has no silbenwerker in it. A store that went on
            // would leave a folder of root's in there, which the snapshot would show.
            QVERIFY(QDir().mkdir(data) && own(data));
        } else if (how == QLatin1String("user-parent")) {
            // The record's own folder is root's, but the owner of the folder above can rename or
            // replace it, so looking at the last folder alone would not do.
            QVERIFY(QDir().mkpath(dir) && own(data));
        } else if (how == QLatin1String("folder-link")) {
            const QString home = tmp.filePath(QStringLiteral("home"));
            QVERIFY(QDir().mkdir(home) && own(home) && QDir().mkdir(data));
            // The link is root's and so is the folder holding it; what makes the difference is the
            // owner of the folder it leads to.
            QVERIFY(QFile::link(home, dir));
        } else {
            QVERIFY(QDir().mkpath(dir) && mode(dir, 0755));
            const QString file = dir + QStringLiteral("/record.sqlite");
            if (how == QLatin1String("user-file") || how == QLatin1String("group-file")) {
                { RecordStore s(file); }
                QVERIFY(how == QLatin1String("user-file") ? own(file) : mode(file, 0664));
            } else if (how == QLatin1String("link")) {
                QVERIFY(QFile::link(victim, file));
            } else if (how == QLatin1String("link-shm")) {
                // There is no record.sqlite in this row. The store has to look at the files beside
                // it before it creates one, or the snapshot would find a new file.
                QVERIFY(QFile::link(victim, file + QStringLiteral("-shm")));
            } else if (how == QLatin1String("user-wal") || how == QLatin1String("user-status")) {
                const QString f = file + (how == QLatin1String("user-wal") ? QStringLiteral("-wal") : QStringLiteral(".status"));
                // Empty on purpose: the owner alone has to be enough for the refusal.
                WriteAll(f, QByteArray());
                QVERIFY(own(f));
            } else if (how == QLatin1String("user-folder")) {
                QVERIFY(own(dir));
            } else if (how == QLatin1String("group-folder")) {
                QVERIFY(mode(dir, 0775));
            }
        }
        // Taken after the layout is complete and before the store opens, so a difference later is
        // the store's doing.
        const QMap<QString, QByteArray> before = Snapshot(tmp.path());
        {
            RecordStore s(dir + QStringLiteral("/record.sqlite"));
            QCOMPARE(s.state(), on ? RecordState::On : RecordState::Refused);
            // Dated a day after the drill in root's other record. The calls run in the refused
            // rows too, where they must neither write nor fail.
            Play(s, Info(0, false, 1, kDay1.addDays(1)), {{1, 9, 9, 800}}, 0, 800);
            // The refused "link" row must show 0 although the target of the link holds a drill.
            QCOMPARE(s.history().size(), on ? 1 : 0);
            if (!on)
                QVERIFY(s.statusText().startsWith(QStringLiteral("Als root")));
        }
        if (on) {
            // What root made is root's alone.
            struct stat st {};
            QCOMPARE(lstat(QFile::encodeName(dir + QStringLiteral("/record.sqlite")).constData(), &st), 0);
            // 022 covers the write bits of group and others: 0644 & 022 is 0, while 0664 & 022 is
            // 020 and would fail. lstat makes sure that this is the file itself and not a link to
            // one.
            QVERIFY(S_ISREG(st.st_mode) && st.st_uid == 0 && !(st.st_mode & 022));
            if (how == QLatin1String("new-folders")) {
                // The topmost of the folders the store had to make; 0700 shows that the folders
                // above the last one are closed to others as well.
                QCOMPARE(lstat(QFile::encodeName(tmp.filePath(QStringLiteral("a"))).constData(), &st), 0);
                QCOMPARE(st.st_mode & 07777, mode_t(0700));
            }
        } else {
            // Compared after the store's scope has ended, so whatever closing it might write
            // counts too.
            QCOMPARE(Snapshot(tmp.path()), before);
        }
    }

    // What an earlier program's run as root (sudo -E) left in the user's data
    // folder keeps the user's record off; the reason names the owner.
    void usersRecordInRootsFolderNamesTheOwner()
    {
        if (geteuid() != 0)
            QSKIP("needs root to leave a folder of root's and drill as another user");
        constexpr uid_t kUser = 4242;
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        // The drill's user has to pass through this folder, which QTemporaryDir made 0700, to
        // reach the home below it.
        QVERIFY(chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
        QVERIFY(QDir().mkdir(home) && lchown(QFile::encodeName(home).constData(), kUser, kUser) == 0);
        const QString dir = home + QStringLiteral("/silbenwerker");
        // The home is the user's and the folder in it root's with 0700, so the user cannot look
        // inside. The reason shown has to come from the folder itself.
        QVERIFY(QDir().mkdir(dir) && chmod(QFile::encodeName(dir).constData(), 0700) == 0);
        int out[2];
        QCOMPARE(pipe2(out, O_CLOEXEC), 0);
        const pid_t child = Spawn({dir + QStringLiteral("/record.sqlite"), QStringLiteral("status"), QStringLiteral("-")},
                                  -1, out[1], kUser);
        QVERIFY(child > 0);
        // The parent's copy of the write end has to go, or the read loop below would never see the
        // end of the output.
        close(out[1]);
        QByteArray text;
        char buf[512];
        // Runs until the other program closes its end (0) or a read fails (-1). The bytes are
        // gathered first and decoded as a whole later, so a UTF-8 character split between two
        // reads does no harm.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
            text.append(buf, n);
        close(out[0]);
        int status = 0;
        // Waits after the pipe is drained: the other way round, a program blocked on a full pipe
        // would never exit.
        QCOMPARE(waitpid(child, &status, 0), child);
        // Spawn's 126 and 127 would show here if changing the user or starting the program had
        // failed.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY2(QString::fromUtf8(text).contains(QStringLiteral("Der Ordner „%1“ gehört dem Benutzer „root“.").arg(dir)),
                 text.constData());
    }

    void newFileHasSchemaWalAndKeepsEveryField()
    {
        const QString path = freshPath();
        {
            RecordStore s(path);
            QVERIFY(s.isOn());
            QVERIFY(s.statusText().isEmpty());
            // Every value differs from a plain drill's where it can: script 1, the Romaji view,
            // two questions, table 1. A field that was dropped would come back as something else.
            DrillInfo info = Info(1, true, 2, kDay1, 1);
            info.kind.source = QuestionSource::Weak;
            // A click is question, entry, clicked cell, milliseconds. Question 1 is answered
            // wrongly (141 for 140) and then rightly, question 2 rightly, so one error in two
            // questions gives the 50 percent checked below.
            Play(s, info, {{1, 140, 141, 650}, {1, 140, 140, 1250}, {2, 150, 150, 999}}, 1, 4321);

            const QList<AnswerRecord> a = s.answers();
            QCOMPARE(a.size(), 3);
            QCOMPARE(a[0].answer.question, 1);
            QCOMPARE(a[0].answer.entry, 140);
            QCOMPARE(a[0].answer.clicked, 141);
            QVERIFY(!a[0].answer.right);
            QCOMPARE(a[0].answer.ms, 650);
            // The drill started at kDay1 and the first click took 650 ms, hence this time.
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
        // Opened once the store is closed. The journal mode is kept in the file itself, so this
        // fresh connection sees what the store chose.
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), RecordStore::kSchemaVersion);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // A writing drill keeps its mode, a weak one both.
    void writingDrillKeepsItsMode()
    {
        const QString path = freshPath();
        {
            RecordStore s(path);
            DrillInfo info = Info(0, false, 1, kDay1);
            info.kind = DrillKind{DrillMode::Write, QuestionSource::Weak};
            Play(s, info, {{1, 3, 3, 700}}, 0, 700);
        }
        // A second store on the same file, so mode and source come from the disk and not from the
        // first store's memory.
        RecordStore s(path);
        QCOMPARE(s.history().last().kind, (DrillKind{DrillMode::Write, QuestionSource::Weak}));
        RawDb raw(path);
        // The mode is stored as a word, not as the number of the enum value, so reordering
        // DrillMode does not change what old files mean.
        QCOMPARE(raw.value(QStringLiteral("SELECT mode FROM drills")).toString(), QStringLiteral("write"));
    }

    void migratesVersion1AndKeepsItsData()
    {
        const QString path = freshPath();
        // A raw connection makes no folders; without this the file could not be created.
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // The first schema as an earlier program left it.
            RawDb raw(path);
            // No weak column and no index on the answers yet: the steps have to add both.
            QVERIFY(raw.exec(QStringLiteral(
                "CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, questions INTEGER NOT NULL,"
                " script INTEGER NOT NULL, tab INTEGER NOT NULL, romaji INTEGER NOT NULL, ended INTEGER,"
                " errors INTEGER, percent REAL, span_ms INTEGER, rating TEXT)")));
            QVERIFY(raw.exec(QStringLiteral(
                "CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL, at INTEGER NOT NULL,"
                " question INTEGER NOT NULL, entry INTEGER NOT NULL, clicked INTEGER NOT NULL,"
                " right INTEGER NOT NULL, ms INTEGER NOT NULL)")));
            // Ten questions with three errors, hence 70.0 percent; the times are milliseconds
            // since the epoch.
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO drills VALUES(1, %1, 10, 0, 0, 0, %2, 3, 70.0, 30000, 'Gut')")
                                 .arg(kDay1.toMSecsSinceEpoch())
                                 .arg(kDay1.addSecs(30).toMSecsSinceEpoch())));
            // In column order: entry 23 was asked, 34 clicked, right is 0. This is the one
            // confusion expected after the step.
            QVERIFY(raw.exec(QStringLiteral("INSERT INTO answers VALUES(1, 1, %1, 1, 23, 34, 0, 1800)")
                                 .arg(kDay1.toMSecsSinceEpoch())));
            // The number by which the store sees that steps are due. A new SQLite file has 0 here.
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
            info.kind.source = QuestionSource::Weak;
            // Entry 23 again, now right and in a weak drill, so old and new rows live side by side
            // in one table.
            Play(s, info, {{1, 23, 23, 900}}, 0, 900);
            QCOMPARE(s.history().size(), 2);
            QVERIFY(s.history()[1].weakMode);
        }
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), RecordStore::kSchemaVersion);
        // The version number alone would not prove that the steps did their work; the index is
        // something version 1 lacked.
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'answers_entry'")).toInt(), 1);
    }

    // Version 2 kept the selected script of a Romaji-view drill beside the
    // view; that is the script whose kana the drill asked, so the drill
    // belongs to it after the step as before.
    void migratesVersion2RomajiDrillsToTheirScript()
    {
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            RawDb raw(path);
            // The statements run in this order: tables before rows, and a failure names the
            // statement at fault, as each is its own message.
            for (const char* sql : {
                     "CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, questions INTEGER NOT NULL,"
                     " script INTEGER NOT NULL, tab INTEGER NOT NULL, romaji INTEGER NOT NULL, ended INTEGER,"
                     " errors INTEGER, percent REAL, span_ms INTEGER, rating TEXT, weak INTEGER NOT NULL DEFAULT 0)",
                     "CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL, at INTEGER NOT NULL,"
                     " question INTEGER NOT NULL, entry INTEGER NOT NULL, clicked INTEGER NOT NULL,"
                     " right INTEGER NOT NULL, ms INTEGER NOT NULL)",
                     "CREATE INDEX answers_entry ON answers(entry, drill, question, right, ms)",
                     // Hiragana and Katakana in the Romaji view, Katakana with its kana cells.
                     "INSERT INTO drills VALUES(1, 1000, 1, 0, 0, 1, 2000, 1, 0.0, 1000, 'Gut', 0)",
                     "INSERT INTO drills VALUES(2, 3000, 1, 1, 0, 1, 4000, 1, 0.0, 1000, 'Gut', 0)",
                     "INSERT INTO drills VALUES(3, 5000, 1, 1, 0, 0, 6000, 0, 100.0, 1000, 'Gut', 1)",
                     "INSERT INTO answers VALUES(1, 1, 1500, 1, 41, 35, 0, 500)",
                     "INSERT INTO answers VALUES(2, 2, 3500, 1, 35, 52, 0, 500)",
                     "INSERT INTO answers VALUES(3, 3, 5500, 1, 35, 35, 1, 500)",
                     "PRAGMA user_version = 2",
                 })
                QVERIFY2(raw.exec(QString::fromLatin1(sql)), sql);
        }
        {
            RecordStore s(path);
            QVERIFY(s.isOn());
            // The ids tell which drills a filter lets through, not just how many.
            auto ids = [](const QList<DrillRecord>& h) {
                QList<qint64> out;
                for (const DrillRecord& d : h)
                    out.append(d.id);
                return out;
            };
            // The filter's first field is the script and the second the Romaji view; nullopt
            // leaves that field open. Script 0 has just drill 1.
            QCOMPARE(ids(s.history(DrillFilter{0, std::nullopt, {}})), QList<qint64>{1});
            // Drill 2 was in the Romaji view and drill 3 was not; with the view left open both
            // count for script 1.
            QCOMPARE(ids(s.history(DrillFilter{1, std::nullopt, {}})), (QList<qint64>{2, 3}));
            QCOMPARE(ids(s.history(DrillFilter{1, true, {}})), QList<qint64>{2});
            // The other way round: any script, but the Romaji view alone, which leaves out drill
            // 3.
            QCOMPARE(ids(s.history(DrillFilter{std::nullopt, true, {}})), (QList<qint64>{1, 2}));
            QCOMPARE(s.history()[2].weakMode, true);
            // Drill 1's mistake (41 taken for 35) belongs to script 0 and must not show up here.
            // Drill 3's answer is right, so the pair 35 and 52 of drill 2 remains.
            const QList<Confusion> kata = s.confusions(DrillFilter{1, std::nullopt, {}});
            QCOMPARE(kata.size(), 1);
            QCOMPARE(kata[0].asked, 35);
            QCOMPARE(kata[0].clicked, 52);
            // Entry 35 is asked once in drill 2 and once in drill 3, so its questions from both
            // views are added up.
            QCOMPARE(s.entryStats(DrillFilter{1, std::nullopt, {}}).value(0).questions, 2);
            QCOMPARE(s.answers()[1].script, 1);
            QVERIFY(s.answers()[1].romajiView);
        }
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), RecordStore::kSchemaVersion);
    }

    // Version 3 knew one mode, marked the weak drills and stored each
    // answer as the cell clicked. After the step every drill has its mode
    // and source and every answer its kind and content, and answers of
    // other kinds are kept with their text.
    void migratesVersion3ToModesAndAnswerKinds()
    {
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            RawDb raw(path);
            // The script column is called kana in this version, and clicked is still a plain cell
            // number.
            for (const char* sql : {
                     "CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, questions INTEGER NOT NULL,"
                     " kana INTEGER NOT NULL, tab INTEGER NOT NULL, romaji INTEGER NOT NULL, ended INTEGER,"
                     " errors INTEGER, percent REAL, span_ms INTEGER, rating TEXT, weak INTEGER NOT NULL DEFAULT 0)",
                     "CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL, at INTEGER NOT NULL,"
                     " question INTEGER NOT NULL, entry INTEGER NOT NULL, clicked INTEGER NOT NULL,"
                     " right INTEGER NOT NULL, ms INTEGER NOT NULL)",
                     "CREATE INDEX answers_entry ON answers(entry, drill, question, right, ms)",
                     "INSERT INTO drills VALUES(1, 1000, 1, 0, 0, 1, 2000, 1, 0.0, 1000, 'Gut', 0)",
                     "INSERT INTO drills VALUES(2, 3000, 1, 1, 0, 0, 4000, 0, 100.0, 1000, 'Gut', 1)",
                     "INSERT INTO answers VALUES(1, 1, 1500, 1, 41, 35, 0, 500)",
                     "INSERT INTO answers VALUES(2, 2, 3500, 1, 52, 52, 1, 500)",
                     "PRAGMA user_version = 3",
                 })
                QVERIFY2(raw.exec(QString::fromLatin1(sql)), sql);
        }
        {
            RecordStore s(path);
            QVERIFY(s.isOn());
            const QList<DrillRecord> h = s.history();
            QCOMPARE(h.size(), 2);
            // The weak mark becomes the source: 0 turns into Shuffle, 1 into Weak. The mode is the
            // same for both.
            QCOMPARE(h[0].kind, (DrillKind{DrillMode::ShowClick, QuestionSource::Shuffle}));
            QCOMPARE(h[1].kind, (DrillKind{DrillMode::ShowClick, QuestionSource::Weak}));
            QVERIFY(h[1].weakMode);
            QCOMPARE(s.answers()[0].answer.kind, AnswerKind::Cell);
            QCOMPARE(s.answers()[0].answer.clicked, 35);

            // It records on with the kinds: a weak drill with a typed answer
            // and a drawn one beside a click.
            DrillInfo info = Info(0, false, 3, kDay1);
            info.kind.source = QuestionSource::Weak;
            // Given call by call because these answers need a kind and a text set by hand.
            s.drillStarted(info);
            Answer typed = MakeAnswer(kDay1, 1, 3, 0, 700);
            typed.kind = AnswerKind::Text;
            typed.text = QStringLiteral("wo");
            s.answered(typed);
            Answer drawn = MakeAnswer(kDay1, 2, 3, 0, 800);
            drawn.kind = AnswerKind::Drawing;
            drawn.text = QStringLiteral("を");
            s.answered(drawn);
            s.answered(MakeAnswer(kDay1, 3, 3, 3, 900));
            s.drillEnded(DrillOutcome{kDay1.addSecs(3), 0, 100.0, 3000, QStringLiteral("Gut")});
            const QList<AnswerRecord> a = s.answers();
            // The two answers from before the step and the three new ones, in the order they were
            // given.
            QCOMPARE(a.size(), 5);
            QCOMPARE(a[2].answer.kind, AnswerKind::Text);
            QCOMPARE(a[2].answer.text, QStringLiteral("wo"));
            QCOMPARE(a[3].answer.kind, AnswerKind::Drawing);
            QCOMPARE(a[3].answer.text, QStringLiteral("を"));
            QCOMPARE(a[4].answer.kind, AnswerKind::Cell);
            QCOMPARE(a[4].answer.clicked, 3);
            QCOMPARE(s.history().last().kind.source, QuestionSource::Weak);
            QVERIFY(s.history().last().weakMode);
        }
        RawDb raw(path);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), RecordStore::kSchemaVersion);
        // Read as stored: the migrated drills and the new one must use the same words.
        QCOMPARE(raw.value(QStringLiteral("SELECT group_concat(mode || ' ' || source, ', ') FROM drills")).toString(),
                 QStringLiteral("show-click shuffle, show-click weak, show-click weak"));
        // For a click the content is the cell's number, for the other kinds the text, so the
        // former clicked value 35 now reads "cell 35".
        QCOMPARE(raw.value(QStringLiteral("SELECT group_concat(kind || ' ' || content, ', ') FROM answers")).toString(),
                 QStringLiteral("cell 35, cell 52, text wo, drawing を, cell 3"));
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
        // Blocks until the other program reports, so the kill cannot come before the answers are
        // in. Had it died early, read would return 0 and fail here.
        QCOMPARE(read(out[0], &c, 1), 1);  // 7 answers given, the drill goes on
        close(out[0]);
        QCOMPARE(c, 'y');
        // SIGKILL leaves no chance to clean up or close the file; what is found afterwards must
        // have been committed answer by answer.
        QCOMPARE(kill(child, SIGKILL), 0);
        int status = 0;
        // Once the process is reaped, its locks on the file are gone too, so the store below opens
        // without waiting for them.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));

        RecordStore s(path);
        QVERIFY(s.isOn());
        const QList<AnswerRecord> a = s.answers();
        QCOMPARE(a.size(), 7);
        QCOMPARE(a.last().answer.ms, 700);
        QVERIFY(s.history().isEmpty());  // the drill never ended
        QCOMPARE(s.cards().cards().size(), size_t(7));
        // The cards kept along the way must equal those worked out anew from the surviving
        // answers: the kill must not have come between an answer and its card.
        QVERIFY(s.cards() == s.cardsFromAnswers());
        // The file left behind takes new drills. The history then has one entry, as the killed
        // drill still has no end.
        Play(s, Info(0, false, 1, kDay1.addDays(1)), {{1, 3, 3, 400}}, 0, 400);
        QCOMPARE(s.history().size(), 1);
    }

    // The cards move with each answer as a rebuild from the answers moves
    // them, and the step to the cards' version builds them so.
    void cardsAgreeWithTheirAnswers_data()
    {
        QTest::addColumn<bool>("migrated");
        QTest::newRow("kept answer by answer") << false;
        QTest::newRow("built from an earlier version's answers") << true;
    }

    void cardsAgreeWithTheirAnswers()
    {
        QFETCH(bool, migrated);
        const QString path = freshPath();
        // One hour east of UTC, in seconds. Both stores below get the same clock, so the kept
        // cards and the rebuilt ones judge times by one offset.
        const FixedOffset berlin(3600);
        {
            RecordStore s(path);
            s.setReviewClock(berlin);
            // Ten days, three drills a day (one past midnight), both scripts:
            // later answers of a day, wrong ones before the right one, fast ones.
            for (int d = 0; d < 10; ++d)
                for (int k = 0; k < 3; ++k) {
                    QList<Click> clicks;
                    for (int q = 1; q <= 6; ++q) {
                        // Runs through 1 to 5. On day 0 questions 1 to 6 ask entries 2, 3, 4, 5,
                        // 1, 2, so one entry comes up twice in the same drill.
                        const int entry = 1 + (q + d) % 5;
                        // A wrong click goes before the right one for some questions: on day 0 in
                        // the first drill that is question 4, with 6 clicked for entry 5.
                        if ((q + d + k) % 4 == 0)
                            clicks.append({q, entry, entry + 1, 900});
                        // Between 300 and 1900 ms. For q 4, d 1, k 2 it is (4 + 2) % 5 = 1, hence
                        // 700 ms.
                        clicks.append({q, entry, entry, 300 + 400 * ((q * d + k) % 5)});
                    }
                    // The drills of a day start 0, 3 and 6 hours after its first; the middle one
                    // is in script 1, the others in script 0.
                    Play(s, Info(k % 2, false, 6, kDay1.addDays(d).addSecs(3 * 3600 * k)), clicks, 0, 5000);
                }
            QVERIFY(s.isOn());
        }
        // Without the card tables and with version 5, the file looks as it did before there were
        // cards. The next store has to build them from the answers alone.
        if (migrated) {
            RawDb raw(path);
            for (const char* sql : {"DROP TABLE cards", "DROP TABLE card_schedule", "PRAGMA user_version = 5"})
                QVERIFY2(raw.exec(QString::fromLatin1(sql)), sql);
        }
        RecordStore s(path);
        s.setReviewClock(berlin);
        QVERIFY(s.isOn());
        const CardBook kept = s.cards();
        // Five entries in each of two scripts.
        QCOMPARE(kept.cards().size(), size_t(10));
        const CardState* card = kept.find({3, 0, 0});
        QVERIFY(card);
        // Makes sure the comparison below has something to compare: this card was reviewed on
        // several occasions, was missed at least once, and had right answers that did not count as
        // reviews of their own.
        QVERIFY(card->reviews >= 5 && card->lapses > 0 && card->rightCount > card->reviews);
        QVERIFY(kept == s.cardsFromAnswers());
    }

    // An answer whose card cannot be written is not kept either.
    void answerAndCardAreOneTransaction()
    {
        const QString path = freshPath();
        RecordStore s(path);
        // Gives entry 4 a card with one review, the state that has to survive.
        Play(s, Info(0, false, 1), {{1, 4, 4, 300}}, 0, 300);
        // Started before the trigger exists, so the answer is the first write that can fail.
        s.drillStarted(Info(0, false, 2, kDay1.addDays(1)));
        {
            RawDb other(path);
            // A trigger belongs to the file's schema, so it also acts on the store's connection.
            // It aborts the insert of a card while leaving the answers table writable.
            QVERIFY(other.exec(QStringLiteral("CREATE TRIGGER no_cards BEFORE INSERT ON cards"
                                              " BEGIN SELECT RAISE(ABORT, 'full'); END")));
        }
        s.answered(MakeAnswer(kDay1.addDays(1), 1, 4, 4, 300));
        QCOMPARE(s.state(), RecordState::WriteFailed);
        // A second store reads what was committed. One answer and one review mean that the second
        // answer was rolled back together with its card.
        RecordStore again(path);
        QCOMPARE(again.answerCount(), 1);
        QCOMPARE(again.cards().find({4, 0, 0})->reviews, 1);
    }

    void twoProgramsAtOnce()
    {
        const QString path = freshPath();
        constexpr int kAnswers = 300;
        int go[2];
        // Nothing is ever written to this pipe; its end of file is the starting signal.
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
        // The write end is close-on-exec, so the programs do not hold it. Closing the last copy
        // here ends both their inputs at the same moment.
        close(go[1]);  // releases both
        for (pid_t pid : children) {
            int status = 0;
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        RecordStore s(path);
        // 600 answers: none may be lost because the other program held the lock.
        QCOMPARE(s.answers().size(), 2 * kAnswers);
        QCOMPARE(s.history().size(), 2);
        // The programs' numbers 0 and 1 show up as scripts, so each one's answers can be counted
        // apart.
        QCOMPARE(s.entryStats(DrillFilter{0, false, {}}).value(0).questions, kAnswers);
        QCOMPARE(s.entryStats(DrillFilter{1, false, {}}).value(0).questions, kAnswers);
    }

    // A program writing back to back leaves the lock free most of the time
    // (the other one only polls for it) and never makes a click wait long;
    // at a person's pace nothing waits.
    void writesBackToBackArePaced_data()
    {
        QTest::addColumn<qint64>("stepUs");
        QTest::addColumn<qint64>("gapUs");
        QTest::addColumn<qint64>("leastPauseUs");  // 0: none
        QTest::newRow("back to back") << qint64(1000) << qint64(0) << qint64(2000);
        // At 200 ms a write it is enough that there is some pause; the upper limit in the test is
        // what matters in this row.
        QTest::newRow("long writes back to back") << qint64(200'000) << qint64(0) << qint64(1);
        QTest::newRow("a person's pace") << qint64(1000) << qint64(700'000) << qint64(0);
    }
    void writesBackToBackArePaced()
    {
        QFETCH(qint64, stepUs);
        QFETCH(qint64, gapUs);
        QFETCH(qint64, leastPauseUs);
        RecordStore s(freshPath());
        QVERIFY(s.isOn());
        SteppingPacer pacer(stepUs);
        s.setWritePacer(pacer);
        s.drillStarted(Info(0, false, 2));
        for (int q = 1; q <= 2; ++q) {
            // The time a person takes before the click. In the first two rows it is 0, and just
            // the clock's own steps pass.
            pacer.t += gapUs;
            s.answered(MakeAnswer(kDay1.addSecs(q), q, 1, 1, 900));
        }
        pacer.t += gapUs;
        DrillOutcome o;
        o.ended = kDay1.addSecs(3);
        s.drillEnded(o);
        QVERIFY(s.isOn());
        QCOMPARE(s.answers().size(), 2);
        QCOMPARE(s.history().size(), 1);
        // Each write after the first, or none.
        QCOMPARE(pacer.pauses.size(), leastPauseUs ? 3 : 0);
        for (qint64 us : pacer.pauses) {
            QVERIFY2(us >= leastPauseUs, qPrintable(QString::number(us)));
            QVERIFY2(us <= 250'000, qPrintable(QString::number(us)));  // a click's busy wait at most
        }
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
        // More than four pages of 4096 bytes, so overwriting or cutting from the second page on
        // destroys real data. The store is closed by now, so the answers are in the file and not
        // in a -wal beside it.
        QVERIFY(bytes.size() > 4 * 4096);
        if (kind == QLatin1String("random")) {
            // A fixed pattern, the same in each run: byte 0 becomes 13, byte 1 becomes 7932 & 0xff
            // = 252. The file header goes with it.
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7919 + 13) & 0xff);
        } else if (kind == QLatin1String("pages")) {
            // The first page holds the file header and the root of the schema. With it intact the
            // file still passes for a database, and the damage shows only when further pages are
            // read.
            for (qsizetype i = 4096; i < bytes.size(); ++i)
                bytes[i] = char(0xA5);
        } else {
            // The header now speaks of more pages than the file has.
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
        // A reset is refused as well while the record is off, so it cannot be used to start afresh
        // in the same run.
        QVERIFY(!s.reset());

        // The next run starts a new record.
        RecordStore next(path);
        QVERIFY(next.isOn());
        QVERIFY(next.answers().isEmpty());
    }

    // Opened with the whole check deferred, the record is on at once; damage
    // the check finds after puts it off and aside as at opening, and no write
    // meanwhile reaches the file or its -wal. Damage in what a first view
    // reads, and a file that a schema step or the switch to WAL would write
    // to first, is found before the record is on.
    void deferredCheck_data()
    {
        QTest::addColumn<QString>("table");  // whose last page is damaged
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("write");  // while the check runs
        QTest::addColumn<bool>("atOpening");
        QTest::newRow("answers: found after opening") << "answers" << "" << "" << false;
        QTest::newRow("answers, a drill meanwhile") << "answers" << "" << "drill" << false;
        QTest::newRow("answers, another retention meanwhile") << "answers" << "" << "retention" << false;
        QTest::newRow("an index of the answers") << "answers_entry" << "" << "drill" << false;
        QTest::newRow("the sums: at opening") << "entry_sums" << "" << "" << true;
        QTest::newRow("the drills: at opening") << "drills" << "" << "" << true;
        QTest::newRow("answers, schema step due: at opening") << "answers" << "schema" << "" << true;
        QTest::newRow("answers, not yet WAL: at opening") << "answers" << "journal" << "" << true;
    }
    void deferredCheck()
    {
        QFETCH(QString, table);
        QFETCH(QString, older);
        QFETCH(QString, write);
        QFETCH(bool, atOpening);
        const QString path = freshPath();
        // Long enough that the table or index to be damaged has a last page of its own to hit.
        QVERIFY(LongRecord(path, 5000));
        {
            RawDb raw(path, QStringLiteral("older"));
            // Dropped tables and lowered version belong together: the file has to look as it did
            // before the newest step. If a later schema version adds something else, this list has
            // to follow.
            if (older == QLatin1String("schema"))
                for (const QString& sql : {QStringLiteral("DROP TABLE cards"), QStringLiteral("DROP TABLE card_schedule"),
                                           QStringLiteral("PRAGMA user_version = %1").arg(RecordStore::kSchemaVersion - 1)})
                    QVERIFY(raw.exec(sql));
            if (older == QLatin1String("journal"))
                QVERIFY(raw.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        }
        // Returns the file's bytes with the damage in them, for the comparison with the file set
        // aside; empty means that the helper could not do it.
        const QByteArray bytes = DamageLastPageOf(path, table);
        QVERIFY(!bytes.isEmpty());

        RecordStore s(path, OpenCheck::Deferred);
        int told = 0;
        // Set after the constructor has returned, so it can count only a result that arrives
        // later.
        s.whenChecked([&] { ++told; });
        // Damage found at opening leaves no check to wait for, and the callback must stay silent.
        if (atOpening) {
            QCOMPARE(s.state(), RecordState::Damaged);
            QVERIFY(!s.checking());
        } else {
            QVERIFY(s.isOn());
            if (write == QLatin1String("drill"))
                Play(s, Info(0, false, 1), {{1, 4, 4, 500}}, 0, 500);
            else if (write == QLatin1String("retention"))
                QVERIFY(!s.setRetention(0.85));
            // Told once, from the event loop, however the result was taken.
            QTRY_VERIFY_WITH_TIMEOUT(told > 0, 60000);
            QCOMPARE(s.state(), RecordState::Damaged);
        }
        // One more round, so that a second call still waiting in the queue would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(told, atOpening ? 0 : 1);
        QVERIFY(!s.movedAsideTo().isEmpty());
        QCOMPARE(ReadAll(s.movedAsideTo()), bytes);
        // Whatever was written during the check must not have gone into the -wal either.
        QVERIFY(ReadAll(s.movedAsideTo() + QStringLiteral("-wal")).isEmpty());
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        QVERIFY(s.statusText().contains(QFileInfo(s.movedAsideTo()).fileName()));
        QVERIFY(s.answers().isEmpty());
    }

    // Another program drilling on the file keeps its -wal and -shm open:
    // they go aside with a damaged file, so the new record starts with none
    // of them (and never with the other program's pages).
    void damagedFileTakesItsWalAside()
    {
        const QString path = freshPath();
        {
            RecordStore s(path);
            QList<Click> clicks;
            for (int q = 1; q <= 400; ++q)
                clicks.append({q, 1 + q % 100, 1 + q % 100, 1000 + q});
            Play(s, Info(0, false, 400), clicks, 0, 400000);
        }
        int out[2];
        QCOMPARE(pipe2(out, O_CLOEXEC), 0);
        // Keeps the file open with seven answers given and its drill unfinished, so there is a
        // -wal with pages in it.
        const pid_t child = Spawn({path, QStringLiteral("hang"), QStringLiteral("7")}, -1, out[1]);
        QVERIFY(child > 0);
        close(out[1]);
        char c = 0;
        QCOMPARE(read(out[0], &c, 1), 1);
        close(out[0]);
        // The other program has reported and now waits, so the -wal does not change between this
        // reading and the comparison.
        const QByteArray wal = ReadAll(path + QStringLiteral("-wal"));
        QVERIFY(!wal.isEmpty());
        QVERIFY(QFile::exists(path + QStringLiteral("-shm")));
        QByteArray bytes = ReadAll(path);
        // The first page stays, as in the "pages" row above.
        for (qsizetype i = 4096; i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
        // Written into the same file that the other program has open, not into a new one in its
        // place.
        WriteAll(path, bytes);

        RecordStore s(path);
        // Everything is gathered first and checked after the kill: a check failing before it would
        // return and leave the other program running. The kill must not come earlier either, since
        // the files are to be moved while they are in use.
        const QString aside = s.movedAsideTo();
        const QByteArray walAside = ReadAll(aside + QStringLiteral("-wal"));
        const bool shmAside = QFile::exists(aside + QStringLiteral("-shm"));
        const bool walLeft = QFile::exists(path + QStringLiteral("-wal"));
        const bool shmLeft = QFile::exists(path + QStringLiteral("-shm"));
        QCOMPARE(kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(s.state(), RecordState::Damaged);
        QCOMPARE(ReadAll(aside), bytes);
        // The same bytes as before: the -wal was moved as it was, not written into the damaged
        // file first.
        QCOMPARE(walAside, wal);
        QVERIFY(shmAside);
        QVERIFY(!walLeft);
        QVERIFY(!shmLeft);

        RecordStore next(path);
        QVERIFY(next.isOn());
        QVERIFY(next.answers().isEmpty());
        // A drill goes through on the new file, and its single answer shows that none of the seven
        // came along.
        Play(next, Info(0, false, 1), {{1, 3, 3, 400}}, 0, 400);
        QCOMPARE(next.answers().size(), 1);
    }

    // The end of a drill moves its answers from the -wal into the file
    // itself: a copy of the file alone, taken while the program still runs,
    // holds the drill.
    void drillEndCheckpoints()
    {
        const QString path = freshPath();
        RecordStore s(path);
        Play(s, Info(0, false, 2), {{1, 4, 5, 300}, {1, 4, 4, 700}, {2, 6, 6, 400}}, 1, 1100);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
        const QString copy = dir_.filePath(QStringLiteral("copy%1.sqlite").arg(n_));
        // Copies the main file alone while the store is open; an answer still waiting in the -wal
        // would be missing from the copy.
        QVERIFY(QFile::copy(path, copy));
        RawDb raw(copy, QStringLiteral("copy"));
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM answers")).toInt(), 3);
        // Set when the drill ends, so the end itself has reached the file as well as the answers.
        QCOMPARE(raw.value(QStringLiteral("SELECT span_ms FROM drills")).toInt(), 1100);
    }

    // Tables that are not the program's at its own version: every drill
    // would fail unrecorded. The file goes aside like a damaged one.
    void wrongTablesAreMovedAside_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("no answers table") << "DROP TABLE answers";
        QTest::newRow("drills without a column") << "ALTER TABLE drills DROP COLUMN weak";
    }
    void wrongTablesAreMovedAside()
    {
        QFETCH(QString, sql);
        const QString path = freshPath();
        { RecordStore s(path); }
        {
            RawDb raw(path);
            QVERIFY(raw.exec(sql));
            // Brings the change from the -wal into the file, so that the bytes read next are the
            // whole database.
            QVERIFY(raw.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        }
        const QByteArray bytes = ReadAll(path);
        {
            RecordStore s(path);
            // The pages are sound here, so a check for damage finds nothing; the store has to
            // compare the tables themselves, and says so with a state of its own.
            QCOMPARE(s.state(), RecordState::WrongTables);
            QCOMPARE(ReadAll(s.movedAsideTo()), bytes);
            QVERIFY(s.statusText().contains(QFileInfo(s.movedAsideTo()).fileName()));
        }
        RecordStore next(path);
        QVERIFY(next.isOn());
        Play(next, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
        QCOMPARE(next.history().size(), 1);
    }

    // A reset in the record window while another program drills: that
    // drill's later answers and its end must not stay behind without their
    // drill, nor land in a newer drill that got the same id.
    void resetDuringAnotherProgramsDrill_data()
    {
        QTest::addColumn<int>("answersAfter");
        QTest::newRow("answers after the reset") << 2;
        QTest::newRow("ends right after the reset") << 0;
    }
    void resetDuringAnotherProgramsDrill()
    {
        QFETCH(int, answersAfter);
        const QString path = freshPath();
        // Two stores on one path stand for two programs, each keeping its own idea of the drill in
        // progress.
        RecordStore drilling(path);
        RecordStore window(path);
        drilling.drillStarted(Info(0, false, 4));
        drilling.answered(MakeAnswer(kDay1.addSecs(1), 1, 3, 3, 1000));
        // Deletes the drill that the other store still believes to be running.
        QVERIFY(window.reset());
        // The next drill after the reset takes the first id again.
        window.drillStarted(Info(1, false, 1, kDay1.addSecs(2)));
        for (int i = 0; i < answersAfter; ++i)
            drilling.answered(MakeAnswer(kDay1.addSecs(3 + i), 2, 4, 4 + i, 1100));
        window.answered(MakeAnswer(kDay1.addSecs(5), 1, 7, 7, 900));
        window.drillEnded({kDay1.addSecs(6), 0, 100.0, 5000, QStringLiteral("Sehr gut")});
        // One error in four questions, 75 percent. Written by id alone, this would overwrite the
        // window's "Sehr gut" and its 0 errors.
        drilling.drillEnded({kDay1.addSecs(7), 1, 75.0, 5000, QStringLiteral("Gut")});
        // A drill lost to a reset is not a failed write: neither store may turn itself off over
        // it.
        QVERIFY(drilling.isOn() && window.isOn());

        RawDb raw(path, QStringLiteral("check"));
        // Counts answers whose drill no longer exists.
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM answers WHERE drill NOT IN (SELECT id FROM drills)")).toInt(), 0);
        const QList<AnswerRecord> a = window.answers();
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0].answer.entry, 7);
        const QList<DrillRecord> h = window.history();
        QCOMPARE(h.size(), 1);
        QCOMPARE(h[0].rating, QStringLiteral("Sehr gut"));
        QCOMPARE(h[0].errors, 0);
        // The other program's next drill is recorded as ever.
        Play(drilling, Info(0, false, 1, kDay1.addDays(1)), {{1, 2, 2, 300}}, 0, 300);
        QCOMPARE(window.history().size(), 2);
        QCOMPARE(window.answers().size(), 2);
    }

    void lockedFileIsLeftAloneAndRecordIsOff()
    {
        const QString path = freshPath();
        { RecordStore s(path); }
        const QByteArray before = ReadAll(path);
        {
            RawDb other(path, QStringLiteral("other"));
            // Takes the write lock and holds it while the store opens, as a program in the middle
            // of a write would.
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            RecordStore s(path);
            // Busy is not damaged: the file belongs to a program at work and must not be moved
            // from under it.
            QCOMPARE(s.state(), RecordState::Locked);
            QVERIFY(s.movedAsideTo().isEmpty());
            QVERIFY(!s.statusText().isEmpty());
            Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
            // Released after the drill calls and while the store is still there; the lock going
            // away must not bring late writes into the file.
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
            // Stands for a file of a later program; any number above the store's own would do.
            QVERIFY(raw.exec(QStringLiteral("PRAGMA user_version = 99")));
        }
        const QByteArray before = ReadAll(path);
        {
            RecordStore s(path);
            QCOMPARE(s.state(), RecordState::TooNew);
            Play(s, Info(0, false, 1), {{1, 1, 1, 100}}, 0, 100);
        }
        // Neither the opening nor the drill may have changed a byte, so the later program can go
        // on with its file.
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
            // The path leads through a plain file, so the folders cannot be made.
            path = blocker + QStringLiteral("/silbenwerker/record.sqlite");
        } else {
            path = freshPath();
            // Makes a folder with the very name the record file should have.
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
        // The start is written while the tables are still whole, so this drill has a row without
        // an end.
        s.drillStarted(Info(0, false, 3, kDay1.addDays(1)));
        {
            RawDb other(path);
            // Takes the answers table away under the open store; the next insert has no table to
            // go to.
            QVERIFY(other.exec(QStringLiteral("ALTER TABLE answers RENAME TO gone")));
        }
        const Answer a = MakeAnswer(kDay1.addDays(1), 1, 2, 2, 100);
        s.answered(a);
        QCOMPARE(s.state(), RecordState::WriteFailed);
        QVERIFY(!s.statusText().isEmpty());
        // From here on the calls must be without effect. The drills table is still there, so the
        // end below could be written if the store tried.
        s.answered(a);
        s.drillEnded({kDay1.addDays(1), 0, 100.0, 300, QStringLiteral("Gut")});
        QVERIFY(s.history().isEmpty());  // off: nothing more is read either
        RawDb raw(path, QStringLiteral("check"));
        // Just the first drill has an end: the second one's was not written after the failure.
        QCOMPARE(raw.value(QStringLiteral("SELECT COUNT(*) FROM drills WHERE ended IS NOT NULL")).toInt(), 1);
    }
};

// Gives the tests a QCoreApplication, whose event loop the deferred check needs, without asking
// for a display. The .moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(RecordStoreTest)
#include "test_record_store.moc"
