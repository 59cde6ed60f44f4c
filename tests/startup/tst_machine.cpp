// The pack installation on real files with the real regsvr32 and reg: the
// machine, program and user folders in a temporary place. As root against
// what another user left in the machine folder; program folders with awkward
// names; the modes of what is made; temporary files a killed start left.
#include "ProgramAt.h"

#include "chart/KanaChart.h"
#include "platform/Dialogs.h"
#include "system/RegistryFile.h"
#include "platform/ResourceStore.h"
#include "registry/Registry.h"
#include "startup/PackTools.h"
#include "startup/Startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace sw;

namespace {

constexpr uid_t kOtherUser = 65534;

class NoDialogs final : public Dialogs {
public:
    int shown = 0;
    MsgResult MsgBox(const QString&, const QString&, MsgIcon, MsgButtons, MsgResult) override
    {
        ++shown;
        return MsgResult::Ok;
    }
};

void Write(const QString& path, const QByteArray& data, mode_t mode = 0644)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(data);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Everything below dir: names, sizes, owners and contents.
QStringList Snapshot(const QString& dir)
{
    QStringList all;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        // A folder's size is its file system's (tmpfs counts its entries).
        const qint64 size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
        all << QString("%1 %2 %3 %4").arg(path).arg(size).arg(st.st_uid).arg(QString(Read(path).toHex()));
    }
    all.sort();
    return all;
}

// One machine: a machine folder m, a program folder with the two tools, the
// user's data folder, and t for what another user placed.
struct Machine {
    QTemporaryDir tmp;
    QString m, prog, data, t;
    std::unique_ptr<FileHiveStorage> hives;
    std::unique_ptr<HiveRegistry> reg;
    std::unique_ptr<test::ProgramAt> system;
    std::unique_ptr<SystemServices> services;
    NoDialogs dialogs;

    explicit Machine(const QString& progName = "prog", bool tools = true)
        : m(tmp.filePath("machine")), prog(tmp.filePath(progName)), data(tmp.filePath("data")), t(tmp.filePath("t"))
    {
        ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        QDir().mkpath(prog);
        QDir().mkpath(t);
        if (tools)
            for (const char* tool : {"regsvr32", "reg"})
                QFile::copy(QString(SW_TOOL_DIR) + "/" + tool, prog + "/" + tool);
        qputenv("SILBENWERKER_MACHINE_DIR", QFile::encodeName(m));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qunsetenv("WINDIR");
        qunsetenv("OS");
    }
    ~Machine()
    {
        qunsetenv("SILBENWERKER_MACHINE_DIR");
        qunsetenv("XDG_DATA_HOME");
    }
    // A machine folder nobody can make: the start goes the per-user way.
    void NoMachineFolder()
    {
        Write(tmp.filePath("file"), "x");
        m = tmp.filePath("file/machine");
        qputenv("SILBENWERKER_MACHINE_DIR", QFile::encodeName(m));
    }

    // The flags of one start: A, M and S for those set.
    // inProcess: the tools' code runs in the program, as in the real start.
    QString Start(bool inProcess = false)
    {
        hives = std::make_unique<FileHiveStorage>(m.toStdString(), (data + "/silbenwerker").toStdString(),
                                                  (m + "/System32").toStdString());
        reg = std::make_unique<HiveRegistry>(*hives);
        system = std::make_unique<test::ProgramAt>((prog + "/silbenwerker").toStdString());
        services = std::make_unique<SystemServices>(
            *system, [](const std::string& type, const std::string& name) -> std::optional<std::string> {
                std::string b = ResourceText(EmbeddedResources::instance(), QString::fromStdString(type),
                                             QString::fromStdString(name));
                return b.empty() ? std::nullopt : std::optional<std::string>(b);
            });
        Startup st(*reg, *services, dialogs, [] {});
        if (inProcess)
            st.RunToolsWith([this](const std::vector<std::string>& args) {
                return RunPackTool(*hives, args).has_value();
            });
        st.Main([] {});
        return QString(st.flags.AdminRights ? "A" : "") + (st.flags.MachinePackFound ? "M" : "") +
               (st.flags.StartAborted ? "S" : "");
    }
    QString Get(const char* path) { return QString::fromStdString(RegRead(*reg, path).text()); }
};

const char* M1 = kPackFiles[0].machineValue;
const char* U1 = kPackFiles[0].userValue;
const char* U2 = kPackFiles[1].userValue;

// A pack stand-in of someone else's making: it would register a value in
// the registering user's own hive and point the machine-wide type library
// at their file.
const QByteArray kForeignPack = ";@pack-standin 1\n;@register\nWindows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Planted]\n\"by\"=\"other\"\n\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\\{D0D653FB-B36F-4918-9648-"
                                "3C495E456DC4}\\1.5\\0\\win32]\n@=\"/tmp/anything.ocx\"\n;@unregister\n";

} // namespace

class MachineTest : public QObject {
    Q_OBJECT
private slots:
    void rootTrustsNothingOthersCanWrite_data();
    void rootTrustsNothingOthersCanWrite();
    void awkwardProgramFolders_data();
    void awkwardProgramFolders();
    void modesIgnoreTheUmask_data();
    void modesIgnoreTheUmask();
    void staleTemporariesGo();
    void rootMakesNothingInAUsersDataFolder();
    void inProcessToolsWriteTheSame_data();
    void inProcessToolsWriteTheSame();
    void regsvr32Tool_data();
    void regsvr32Tool();
};

void MachineTest::rootTrustsNothingOthersCanWrite_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QString>("flags");
    // Without machine-wide rights root registers the pack for himself.
    QTest::newRow("machine folder of another user") << "folder-owner" << "";
    QTest::newRow("machine folder writable by all") << "folder-mode" << "";
    QTest::newRow("lock linked elsewhere") << "lock-link" << "";
    QTest::newRow("hive of another user naming their pack") << "hive-owner" << "";
    QTest::newRow("hive linked to another user's file") << "hive-link" << "";
    QTest::newRow("hive writable by all") << "hive-mode" << "";
    // Root's own files and folders that only their group may write, and a
    // link to a file of root's elsewhere, count as much.
    QTest::newRow("machine folder writable by its group") << "folder-group" << "";
    QTest::newRow("hive writable by its group") << "hive-group" << "";
    QTest::newRow("hive linked to root's file elsewhere") << "hive-root-link" << "";
    // The machine hive is root's, but the pack cannot be placed or registered.
    QTest::newRow("System32 linked elsewhere") << "system-link" << "AS";
    QTest::newRow("pack file of another user in System32") << "pack-owner" << "AS";
    QTest::newRow("pack file writable by all in System32") << "pack-mode" << "AS";
    QTest::newRow("pack file writable by its group in System32") << "pack-group" << "AS";
    QTest::newRow("RegSvr32.exe in System32 and on PATH, none beside the program") << "tool" << "AS";
}

void MachineTest::rootTrustsNothingOthersCanWrite()
{
    if (::geteuid() != 0)
        QSKIP("needs root");
    QFETCH(QString, plant);
    QFETCH(QString, flags);
    Machine w("prog", plant != "tool");
    const QByteArray m = QFile::encodeName(w.m), t = QFile::encodeName(w.t);
    QDir().mkpath(w.m);
    ::chmod(m.constData(), 0755);
    // Their registration names a pack file of theirs that exists.
    Write(w.t + "/theirs.ocx", "pack");
    const QByteArray theirHive = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\"
                                 "TypeLib\\{D0D653FB-B36F-4918-9648-3C495E456DC4}\\1.5\\0\\win32]\r\n@=\"" +
                                 t + "/theirs.ocx\"\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\\"
                                     "{136D2CC3-09C1-4AA1-BA3F-05B334593304}\\2.6\\0\\win32]\r\n@=\"" +
                                 t + "/theirs.ocx\"\r\n";
    const QString hive = w.m + "/HKEY_LOCAL_MACHINE.reg";
    if (plant == "folder-owner") {
        QCOMPARE(::chown(m.constData(), kOtherUser, kOtherUser), 0);
    } else if (plant == "folder-mode") {
        QCOMPARE(::chmod(m.constData(), 0777), 0);
    } else if (plant == "lock-link") {
        QCOMPARE(::symlink(t + "/made-by-root", m + "/.HKEY_LOCAL_MACHINE.lock"), 0);
    } else if (plant == "folder-group") {
        QCOMPARE(::chmod(m.constData(), 0775), 0);
    } else if (plant == "hive-root-link") {
        Write(w.t + "/hive.reg", theirHive);
        QCOMPARE(::symlink(t + "/hive.reg", QFile::encodeName(hive).constData()), 0);
    } else if (plant == "hive-owner" || plant == "hive-mode" || plant == "hive-group") {
        Write(hive, theirHive, plant == "hive-mode" ? 0666 : plant == "hive-group" ? 0664 : 0644);
        if (plant == "hive-owner")
            QCOMPARE(::chown(QFile::encodeName(hive).constData(), kOtherUser, kOtherUser), 0);
    } else if (plant == "hive-link") {
        Write(w.t + "/hive.reg", theirHive);
        QCOMPARE(::chown(t + "/hive.reg", kOtherUser, kOtherUser), 0);
        QCOMPARE(::symlink(t + "/hive.reg", QFile::encodeName(hive).constData()), 0);
    } else if (plant == "system-link") {
        QCOMPARE(::symlink(t.constData(), m + "/System32"), 0);
    } else if (plant == "pack-owner" || plant == "pack-mode" || plant == "pack-group") {
        QDir().mkpath(w.m + "/System32");
        const QString pack = w.m + "/System32/UniBox10.ocx";
        Write(pack, kForeignPack, plant == "pack-mode" ? 0666 : plant == "pack-group" ? 0664 : 0644);
        if (plant == "pack-owner")
            QCOMPARE(::chown(QFile::encodeName(pack).constData(), kOtherUser, kOtherUser), 0);
    } else if (plant == "tool") {
        QDir().mkpath(w.m + "/System32");
        QDir().mkpath(w.t + "/bin");
        const QByteArray script = "#!/bin/sh\ntouch " + t + "/ran\n";
        Write(w.m + "/System32/RegSvr32.exe", script, 0755);
        Write(w.t + "/bin/regsvr32", script, 0755);
        qputenv("PATH", t + "/bin:" + qgetenv("PATH"));
    }
    const QStringList before = Snapshot(w.t);
    const QString got = w.Start();
    if (plant == "tool")
        qputenv("PATH", qgetenv("PATH").mid(t.size() + 5));

    QCOMPARE(got, flags);
    QCOMPARE(Snapshot(w.t), before);  // nothing of theirs written, nothing run
    QVERIFY(!QFile::exists(w.t + "/ran"));
    QVERIFY(w.Get(M1).isEmpty() || w.Get(M1).startsWith(w.m + "/System32/"));
    QVERIFY(!Read(w.data + "/silbenwerker/HKEY_CURRENT_USER.reg").contains("Planted"));
    if (flags.isEmpty())
        QCOMPARE(w.Get(U1), w.prog + "/UniBox10.ocx");
    else
        QCOMPARE(w.dialogs.shown, 1);
}

// Each path goes to the tools as its own argument and into the registration
// with its quotes escaped; a line break cannot be carried, so such a folder
// gets the failure message. The tools say nothing while the program runs them.
void MachineTest::awkwardProgramFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("flags");
    QTest::newRow("double quote") << "q\"d" << "";
    QTest::newRow("blank") << "a b" << "";
    QTest::newRow("shell command") << "$(touch x)" << "";
    QTest::newRow("tab") << "t\tab" << "";
    QTest::newRow("line break") << "line\nbreak" << "S";
}

void MachineTest::awkwardProgramFolders()
{
    QFETCH(QString, name);
    QFETCH(QString, flags);
    Machine w(name);
    w.NoMachineFolder();

    // What the tools would print lands here, not on the terminal.
    const QString log = w.tmp.filePath("printed");
    fflush(stdout);
    fflush(stderr);
    const int saved1 = ::dup(1), saved2 = ::dup(2);
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
    const QString got = w.Start();
    ::dup2(saved1, 1);
    ::dup2(saved2, 2);
    ::close(saved1);
    ::close(saved2);

    QCOMPARE(got, flags);
    QCOMPARE(Read(log), QByteArray());
    const QString hive = QString::fromUtf8(Read(w.data + "/silbenwerker/HKEY_CURRENT_USER.reg"));
    if (flags.isEmpty()) {
        QCOMPARE(w.Get(U1), w.prog + "/UniBox10.ocx");
        QCOMPARE(w.Get(U2), w.prog + "/UniBoxVB12.ocx");
    } else {
        QVERIFY2(!hive.contains("TypeLib"), qPrintable(hive));
        QCOMPARE(w.dialogs.shown, 1);
    }
    QVERIFY(!hive.contains("break\""));  // no line of the folder's name became a line of the hive
    QVERIFY(!QFile::exists("x") && !QFile::exists(w.prog + "/x"));
    QCOMPARE(QDir(w.prog).entryList({"*.reg"}, QDir::Files), QStringList());
}

void MachineTest::modesIgnoreTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 077") << 077;
    QTest::newRow("umask 000") << 0;
}

void MachineTest::modesIgnoreTheUmask()
{
    QFETCH(int, mask);
    Machine w;
    const mode_t old = ::umask(mode_t(mask));
    const QString flags = w.Start();
    ::umask(old);
    QCOMPARE(flags, QString("A"));
    const std::pair<QString, int> expected[] = {
        {w.m, 0755},
        {w.m + "/System32", 0755},
        {w.m + "/HKEY_LOCAL_MACHINE.reg", 0644},
        {w.m + "/.HKEY_LOCAL_MACHINE.lock", 0644},
        {w.m + "/System32/UniBox10.ocx", 0644},
        {w.m + "/System32/UniBoxVB12.ocx", 0644},
    };
    for (const auto& [path, mode] : expected) {
        struct stat st {};
        QVERIFY2(::stat(QFile::encodeName(path).constData(), &st) == 0, qPrintable(path));
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(mode, 8));
    }
}

// A start killed while writing leaves its temporary files: the next start
// removes those of the hive (under the hive's lock nobody else is writing)
// and those of the pack files that no writer holds locked, however new.
void MachineTest::staleTemporariesGo()
{
    Machine w;
    w.NoMachineFolder();
    const QString user = w.data + "/silbenwerker";
    QDir().mkpath(user);
    Write(user + "/.HKEY_CURRENT_USER.lock", "");
    Write(user + "/.HKEY_CURRENT_USER.k1ll3d", "half a hive");
    Write(w.prog + "/UniBox10.ocx.Q1w2E3", "half a pack");
    Write(w.prog + "/UniBoxVB12.ocx.Z9y8X7", "half a pack, just now");
    const struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimes(QFile::encodeName(w.prog + "/UniBox10.ocx.Q1w2E3").constData(), old);

    QCOMPARE(w.Start(), QString(""));
    QVERIFY(!QFile::exists(user + "/.HKEY_CURRENT_USER.k1ll3d"));
    QVERIFY(!QFile::exists(w.prog + "/UniBox10.ocx.Q1w2E3"));
    QVERIFY(!QFile::exists(w.prog + "/UniBoxVB12.ocx.Z9y8X7"));
    QCOMPARE(QDir(user).entryList(QDir::Files | QDir::Hidden),
             QStringList({".HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}

void MachineTest::inProcessToolsWriteTheSame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<QString>("flags");
    QTest::newRow("machine-wide") << "prog" << false << "A";
    QTest::newRow("per user") << "prog" << true << "";
    QTest::newRow("per user, quote and blank") << "a \"b" << true << "";
    QTest::newRow("per user, line break") << "line\nbreak" << true << "S";
}

// The start with the tools' code in-process leaves every file, hive and
// message as the started tools do, byte for byte, and needs no tool.
void MachineTest::inProcessToolsWriteTheSame()
{
    QFETCH(QString, name);
    QFETCH(bool, perUser);
    QFETCH(QString, flags);
    Machine w(name);
    if (perUser)
        w.NoMachineFolder();
    QCOMPARE(w.Start(), flags);
    const int shown = w.dialogs.shown;
    const QStringList started = Snapshot(w.tmp.path());
    QStringList before;
    for (const QString& line : started)
        if (!line.startsWith(w.prog + "/reg ") && !line.startsWith(w.prog + "/regsvr32 "))
            before << line;

    for (const QString& dir : {w.m, w.data})
        QDir(dir).removeRecursively();
    for (const QString& f : QDir(w.prog).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(w.prog + "/" + f);
    QCOMPARE(w.Start(true), flags);
    QCOMPARE(w.dialogs.shown, 2 * shown);
    QCOMPARE(Snapshot(w.tmp.path()), before);
}

// Our regsvr32 as a user or an install script starts it: what it prints,
// nothing at all with /s, and as root no pack from a folder that another
// user may write into (root's own pack there could be swapped any time).
void MachineTest::regsvr32Tool_data()
{
    QTest::addColumn<QString>("pack");  // where the pack lies, below the test's folder
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("parentMode");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("code");
    for (bool silent : {false, true}) {
        const char* s = silent ? ", /s" : "";
        QTest::addRow("registered%s", s) << "packs/Pack.ocx" << 0755 << 0755 << silent << 0;
        QTest::addRow("no such file%s", s) << "packs/None.ocx" << 0755 << 0755 << silent << 3;
        QTest::addRow("no registration data%s", s) << "packs/Plain.ocx" << 0755 << 0755 << silent << 4;
        QTest::addRow("folder others may write, not sticky%s", s) << "packs/Pack.ocx" << 0777 << 0755 << silent << 3;
        QTest::addRow("folder its group may write%s", s) << "packs/Pack.ocx" << 0775 << 0755 << silent << 3;
        QTest::addRow("folder above others may write, not sticky%s", s)
            << "packs/Pack.ocx" << 0755 << 0777 << silent << 3;
    }
}

void MachineTest::regsvr32Tool()
{
    QFETCH(QString, pack);
    QFETCH(int, folderMode);
    QFETCH(int, parentMode);
    QFETCH(bool, silent);
    QFETCH(int, code);
    if ((folderMode != 0755 || parentMode != 0755) && ::geteuid() != 0)
        QSKIP("needs root");
    QTemporaryDir tmp;
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    const QString parent = tmp.filePath("open"), folder = parent + "/packs", machine = tmp.filePath("machine");
    QVERIFY(QDir().mkpath(folder));
    Write(folder + "/Pack.ocx", kForeignPack);
    Write(folder + "/Plain.ocx", "no stand-in");
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(parent).constData(), mode_t(parentMode)), 0);

    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SILBENWERKER_MACHINE_DIR", machine);
    env.insert("XDG_DATA_HOME", tmp.filePath("data"));
    env.remove("WINDIR");
    env.remove("OS");
    tool.setProcessEnvironment(env);
    QStringList args;
    if (silent)
        args << "/s";
    tool.start(QString(SW_TOOL_DIR) + "/regsvr32", args << parent + "/" + pack);
    QVERIFY(tool.waitForFinished(60000));
    const QByteArray out = tool.readAllStandardOutput(), err = tool.readAllStandardError();
    QCOMPARE(tool.exitCode(), code);
    QCOMPARE(out.isEmpty(), silent || code != 0);
    QCOMPARE(err.isEmpty(), silent || code == 0);
    if (!silent && code == 0)
        QVERIFY(out.startsWith("Registered "));
    const QByteArray hive = Read(machine + "/HKEY_LOCAL_MACHINE.reg");
    QCOMPARE(hive.contains("anything.ocx"), code == 0);
}

// sudo -E: without machine-wide rights root registers the pack for himself,
// but the data folder is the user's. A folder root made there would be
// root's and keep the user's own registry and record out.
void MachineTest::rootMakesNothingInAUsersDataFolder()
{
    if (::geteuid() != 0)
        QSKIP("needs root");
    Machine w;
    w.NoMachineFolder();
    QVERIFY(QDir().mkpath(w.data));
    QCOMPARE(::chown(QFile::encodeName(w.data).constData(), kOtherUser, kOtherUser), 0);
    const QStringList before = Snapshot(w.data);
    w.Start();
    QCOMPARE(Snapshot(w.data), before);
}

QTEST_GUILESS_MAIN(MachineTest)
#include "tst_machine.moc"
