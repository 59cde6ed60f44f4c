// Temporary files a killed write leaves beside the settings and beside a
// pack file: the next write of that file removes those of its own name that
// are ours and that no live writer holds, and nothing else.
#include "platform/SettingsStore.h"
#include "system/SystemLinux.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sw;

namespace {

// Only has to differ from the user running the test, which is root in the one row that uses it.
constexpr uid_t kOtherUser = 65534;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One write of the file the writer names, checked to have landed.
bool writeAs(const QString& writer, const QString& dir, const QByteArray& value)
{
    // The settings file holds more than the value, so it is searched for the key's line; the pack
    // file must equal the value byte for byte.
    if (writer == QLatin1String("settings")) {
        IniSettingsStore s(dir, QStringLiteral("Quillmere"));
        s.SaveSetting(QStringLiteral("Silbenwerker"), QStringLiteral("Set.NumOfQuest"), QString::fromLatin1(value));
        s.flush();
        return readFile(dir + QStringLiteral("/Quillmere.ini")).contains("Set.NumOfQuest=" + value);
    }
    LinuxSystem system;
    return system.WriteFileAtomic((dir + QStringLiteral("/UniBox10.ocx")).toStdString(), value.toStdString()) &&
           readFile(dir + QStringLiteral("/UniBox10.ocx")) == value;
}

// Must name the same files as writeAs, since the planted names are built from it.
QString fileOf(const QString& writer)
{
    return writer == QLatin1String("settings") ? QStringLiteral("Quillmere.ini") : QStringLiteral("UniBox10.ocx");
}

// What is left in dir besides the file itself.
QStringList leftBeside(const QString& dir, const QString& file)
{
    // Hidden and System make dot files, dangling links and other special entries count as
    // leftovers too. Removing a name that is not in the list does nothing, so the file itself need
    // not exist yet.
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(file);
    return names;
}

} // namespace

// The first test plants one leftover of a chosen kind and lets a single write decide its fate; the
// second gets a real leftover from a child process. Both write through writeAs and then look at
// what else is in the folder.
class TemporariesTest : public QObject {
    Q_OBJECT
private slots:
    void nextWriteSweeps_data();
    void nextWriteSweeps();
    void killedWriterLeavesNothing();
};

void TemporariesTest::nextWriteSweeps_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("suffix");  // after "<file>."
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("kept");
    // Two writers times six plants make twelve rows, so both writers are held to the same rules.
    for (const char* writer : {"settings", "pack"}) {
        // Starts a row with its writer column filled in, leaving three for the caller. The
        // reference return type is needed: a plain lambda would try to return the row by value.
        const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", writer, what) << QString(writer); };
        row("left by a killed write") << "Q1w2E3" << "file" << false;
        row("held by a live writer") << "h3Ld1t" << "locked" << true;
        row("another user's") << "0th3rs" << "foreign" << true;
        row("a link with the name") << "L1nk3d" << "link" << true;
        // This name and the next each miss the pattern in one point: "backup1" is all letters and
        // digits but too long, "my-old" has the right length but a dash.
        row("seven characters") << "backup1" << "file" << true;
        row("a dash among the six") << "my-old" << "file" << true;
    }
}

void TemporariesTest::nextWriteSweeps()
{
    QFETCH(QString, writer);
    QFETCH(QString, suffix);
    QFETCH(QString, plant);
    QFETCH(bool, kept);
    if (plant == QLatin1String("foreign") && ::geteuid() != 0)
        QSKIP("needs root to give a file away");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString name = fileOf(writer) + u'.' + suffix;
    const QString path = dir.filePath(name);
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    int lock = -1;
    if (plant == QLatin1String("link")) {
        QVERIFY(writeFile(elsewhere, "the link's target\n"));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(writeFile(path, "half a write\n"));
    }
    if (plant == QLatin1String("locked")) {
        // flock belongs to the open file, not to the process, so this descriptor shuts out one the
        // writer opens itself, even though both are in the same process. Read access is enough for
        // an exclusive lock.
        lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
    } else if (plant == QLatin1String("foreign")) {
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0);
    }

    // The lock must still be held during this write; closing the descriptor earlier would release
    // it and make the file an ordinary leftover.
    QVERIFY(writeAs(writer, dir.path(), "250"));
    if (lock >= 0)
        ::close(lock);
    // lstat looks at the link itself; stat would follow it and report on the target.
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st) == 0, kept);
    if (plant == QLatin1String("link"))
        QCOMPARE(readFile(elsewhere), QByteArray("the link's target\n"));
    else if (kept)
        QCOMPARE(readFile(path), QByteArray("half a write\n"));
    QStringList rest = leftBeside(dir.path(), fileOf(writer));
    rest.removeAll(QStringLiteral("elsewhere"));
    // Also catches a temporary that the successful write left behind itself.
    QCOMPARE(rest, kept ? QStringList{name} : QStringList{});
}

namespace {
// SIGXFSZ would end the process by default. Stopping instead freezes the child inside its write,
// with its files still open.
void stopHere(int) { ::raise(SIGSTOP); }
} // namespace

// A real writer: a child that copies a pack file and is stopped in the
// middle of the write (the file size limit is reached), then killed. While
// it lives its temporary stays; once it is dead the next copy removes it.
void TemporariesTest::killedWriterLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const std::string pack = (dir.path() + QStringLiteral("/UniBox10.ocx")).toStdString();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, stopHere);
        // Of the 65536 bytes only the first 4096 fit, so the write cannot finish. The child leaves
        // with _exit, as a normal return would run the parent's cleanup, including the removal of
        // dir, a second time.
        const struct rlimit limit {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        LinuxSystem system;
        system.WriteFileAtomic(pack, std::string(65536, 'p'));
        ::_exit(0);
    }
    // Killed and reaped however the test ends.
    struct Reaper {
        // Zero once the child has been waited for.
        pid_t pid;
        ~Reaper()
        {
            // kill with pid 0 would signal the test's whole process group, and with -1 every
            // process it may signal.
            if (pid <= 0)
                return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child too; without it the test would wait for
    // an exit that does not come.
    QCOMPARE(::waitpid(child, &status, WUNTRACED), child);
    QVERIFY2(WIFSTOPPED(status), "the child finished its write");
    const QStringList during = leftBeside(dir.path(), QStringLiteral("UniBox10.ocx"));
    QCOMPARE(during.size(), 1);
    QVERIFY(during[0].startsWith(QStringLiteral("UniBox10.ocx.")));

    // Both results are taken while the child is stopped, but checked only after it has been killed
    // and reaped.
    const bool whileAlive = writeAs(QStringLiteral("pack"), dir.path(), "first");
    const QStringList leftAlive = leftBeside(dir.path(), QStringLiteral("UniBox10.ocx"));
    ::kill(child, SIGKILL);
    // Waits until the child is really gone, so that it holds nothing open when the second write
    // looks for leftovers.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The number may now be given to another process, so the Reaper must not signal it.
    reaper.pid = 0;
    QVERIFY(whileAlive);
    // The write made beside the living child has landed, and the child's temporary is still the
    // only other entry.
    QCOMPARE(leftAlive, during);

    QVERIFY(writeAs(QStringLiteral("pack"), dir.path(), "second"));
    QCOMPARE(leftBeside(dir.path(), QStringLiteral("UniBox10.ocx")), QStringList{});
}

QTEST_GUILESS_MAIN(TemporariesTest)
#include "tst_temporaries.moc"
