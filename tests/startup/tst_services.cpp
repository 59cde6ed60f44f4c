// The system routines: their rules against a steered system, and the Linux
// layer against real files and processes.
#include "FakeSystem.h"
#include "ProgramAt.h"

#include "system/RegistryFile.h"
#include "system/SystemLinux.h"
#include "startup/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sw;

namespace {

std::string ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
}

// Replaces any old content. A failed QVERIFY leaves only this helper, not the test that called it,
// though the test is still marked as failed. Files meant to be started need executable = true.
void WriteFile(const QString& path, const QByteArray& data, bool executable = false)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A loader that knows one resource and answers nullopt for any other, so resToFile can try both a
// found and a missing name.
ResourceLoader OneResource()
{
    return [](const std::string& type, const std::string& name) -> std::optional<std::string> {
        // The length 10 is given because the bytes hold a zero after "pack": 4 + 1 + 5. Built from
        // the literal alone, the string would stop after 4 bytes and the test could not notice
        // content cut at a zero.
        if (type == "OCX" && name == "UniBox10.ocx")
            return std::string("pack\0bytes", 10);
        return std::nullopt;
    };
}

} // namespace

// QtTest runs each private slot as a test; where X_data exists, X runs once per row and QFETCH
// reads the row's columns by name. All tests share one process, so those that change environment
// variables or the current folder have to put them back for the next one.
class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    void folders_data();
    void folders();
    void exeDir_data();
    void exeDir();
    void winVersion_data();
    void winVersion();
    void linuxDefaults();
    void fileExist();
    void writeTextFile();
    void resToFile();
    void shellWaitStartsWithoutShellAndWaits();
    void shellWaitTakesToolsFromTheProgramFolderOnly();
    void shellWaitFindsPrograms();
};

// The system folder depends on OS: "Windows_NT", compared without regard to case or outer blanks,
// gives System32, anything else System. The Windows folder is trimmed and ends in exactly one
// backslash.
void ServicesTest::folders_data()
{
    QTest::addColumn<QString>("windir");  // "-" for unset
    QTest::addColumn<QString>("os");
    QTest::addColumn<QString>("winDir");
    QTest::addColumn<QString>("sysDir");
    QTest::newRow("blanks around, no final backslash") << " C:\\WINDOWS " << "Windows_NT" << "C:\\WINDOWS\\" << "C:\\WINDOWS\\System32\\";
    QTest::newRow("final backslash kept single") << "C:\\WINDOWS\\" << "Windows_NT" << "C:\\WINDOWS\\" << "C:\\WINDOWS\\System32\\";
    QTest::newRow("OS in lower case with blanks") << "C:\\W" << " windows_nt " << "C:\\W\\" << "C:\\W\\System32\\";
    QTest::newRow("OS unset") << "C:\\W" << "-" << "C:\\W\\" << "C:\\W\\System\\";
    QTest::newRow("other OS") << "C:\\W" << "Win98" << "C:\\W\\" << "C:\\W\\System\\";
    // An empty Windows folder still gets its final backslash, so the result is "\" and the system
    // folder follows from it as "\System32\".
    QTest::newRow("WINDIR unset") << "-" << "Windows_NT" << "\\" << "\\System32\\";
}

void ServicesTest::folders()
{
    QFETCH(QString, windir);
    QFETCH(QString, os);
    QFETCH(QString, winDir);
    QFETCH(QString, sysDir);
    test::FakeSystem fake;
    // A variable that is unset is left out of the map altogether, which is not the same as one set
    // to an empty text.
    if (windir != "-")
        fake.env["WINDIR"] = windir.toStdString();
    if (os != "-")
        fake.env["OS"] = os.toStdString();
    SystemServices s(fake, {});
    QCOMPARE(QString::fromStdString(s.WinDir()), winDir);
    QCOMPARE(QString::fromStdString(s.SysDir()), sysDir);
}

void ServicesTest::exeDir_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("dir");
    QTest::newRow("drive root") << "C:\\Drill.exe" << "C:\\";
    QTest::newRow("folder") << "C:\\Apps\\Drill\\Drill.exe" << "C:\\Apps\\Drill\\";
    // Without a backslash there is no folder part, so the result is empty rather than the file
    // name.
    QTest::newRow("no backslash") << "Drill.exe" << "";
}

void ServicesTest::exeDir()
{
    QFETCH(QString, module);
    QFETCH(QString, dir);
    test::FakeSystem fake;
    fake.module = module.toStdString();
    SystemServices s(fake, {});
    QCOMPARE(QString::fromStdString(s.ExeFile()), module);
    QCOMPARE(QString::fromStdString(s.ExeDir()), dir);
}

void ServicesTest::winVersion_data()
{
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<float>("expected");
    QTest::newRow("XP") << 5u << 1u << false << 5.1f;
    QTest::newRow("Vista") << 6u << 0u << false << 6.0f;
    QTest::newRow("8") << 6u << 2u << false << 6.2f;
    // The fake still holds 6.1 here, so the row shows that a failed query gives 0 and does not let
    // the stored numbers through.
    QTest::newRow("query fails") << 6u << 1u << true << 0.0f;
}

void ServicesTest::winVersion()
{
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(bool, fails);
    QFETCH(float, expected);
    test::FakeSystem fake;
    fake.major = major;
    fake.minor = minor;
    fake.versionFails = fails;
    SystemServices s(fake, {});
    const float v = s.WinVersion();
    QCOMPARE(v, expected);  // exactly: single precision compared with single precision
}

void ServicesTest::linuxDefaults()
{
    QTemporaryDir dir;
    // With WINDIR unset, this variable names the folder that stands in for the Windows folder. The
    // temporary one keeps the test off the real machine folder.
    qputenv("SILBENWERKER_MACHINE_DIR", dir.path().toUtf8());
    // Both are cleared first, since values inherited from the calling shell would otherwise decide
    // the results below.
    qunsetenv("WINDIR");
    qunsetenv("OS");
    LinuxSystem native;
    SystemServices s(native, {});
    QCOMPARE(QString::fromStdString(s.WinDir()), dir.path() + "/");
    // OS is unset here, yet the folder is System32; on the fake system an unset OS gives System.
    QCOMPARE(QString::fromStdString(s.SysDir()), dir.path() + "/System32/");
    QCOMPARE(s.WinVersion(), 10.0f);
    // Ties the test to the name of its own executable: renaming the build target breaks this line.
    QVERIFY(s.ExeFile().ends_with("/tst_services"));
    QVERIFY(s.ExeDir().ends_with("/"));
    QVERIFY(s.ExeFile().starts_with(s.ExeDir()));
    // Set after the services object was built: the new value has to show at the next call, so the
    // folder must not be cached. Blanks are trimmed and the final slash is added, as with
    // backslashes on Windows.
    qputenv("WINDIR", "  /opt/win  ");
    QCOMPARE(QString::fromStdString(s.WinDir()), QString("/opt/win/"));
    qunsetenv("WINDIR");
    qunsetenv("SILBENWERKER_MACHINE_DIR");
}

// The result is the length in bytes, or -1 for whatever is not a file: a missing path, an empty
// name or a folder. An empty file gives 0, so callers can tell "empty" from "missing".
void ServicesTest::fileExist()
{
    QTemporaryDir dir;
    LinuxSystem native;
    SystemServices s(native, {});
    WriteFile(dir.filePath("empty"), "");
    WriteFile(dir.filePath("five"), "12345");
    QCOMPARE(s.FileExist(dir.filePath("missing").toStdString()), -1.0);
    QCOMPARE(s.FileExist(""), -1.0);
    QCOMPARE(s.FileExist(dir.path().toStdString()), -1.0);
    QCOMPARE(s.FileExist(dir.filePath("empty").toStdString()), 0.0);
    QCOMPARE(s.FileExist(dir.filePath("five").toStdString()), 5.0);
}

void ServicesTest::writeTextFile()
{
    QTemporaryDir dir;
    LinuxSystem native;
    SystemServices s(native, {});
    const QString f = dir.filePath("t.reg");
    WriteFile(f, "a much longer old content");
    // Text of blanks only is refused with false before the file is touched, so the old content
    // survives.
    QCOMPARE(s.WriteTextFile(f.toStdString(), "   "), false);
    QCOMPARE(ReadFile(f), std::string("a much longer old content"));
    // The new text is shorter than the old one, so a write that failed to truncate would leave a
    // tail behind. It also shows that CR LF and non-ASCII bytes pass unchanged.
    QCOMPARE(s.WriteTextFile(f.toStdString(), "new\r\nÄ"), true);
    QCOMPARE(ReadFile(f), std::string("new\r\nÄ"));
    // A failed write throws and leaves no file, nor any half of one.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.WriteTextFile(dir.filePath("no/such/dir/x").toStdString(), "x"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // caught.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.reg"});
}

// A missing resource and a failed write both return false here, whereas WriteTextFile throws when
// it cannot write. In neither case may a file be left behind, which the listing at the end checks.
void ServicesTest::resToFile()
{
    QTemporaryDir dir;
    LinuxSystem native;
    SystemServices s(native, OneResource());
    const QString f = dir.filePath("UniBox10.ocx");
    QCOMPARE(s.ResToFile("OCX", "NoSuch.ocx", f.toStdString()), false);
    QVERIFY(!QFile::exists(f));
    QCOMPARE(s.ResToFile("OCX", "UniBox10.ocx", f.toStdString()), true);
    QCOMPARE(ReadFile(f), std::string("pack\0bytes", 10));
    QCOMPARE(s.ResToFile("OCX", "UniBox10.ocx", dir.filePath("none/x.ocx").toStdString()), false);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"UniBox10.ocx"});
}

void ServicesTest::shellWaitStartsWithoutShellAndWaits()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("prog"));
    // The tool sleeps before it writes, so its output is there only if we
    // waited; it says where its output and errors go, and speaks on both.
    WriteFile(dir.filePath("prog/RegSvr32"),
              "#!/bin/sh\nsleep 0.3\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done > \"$OUT\"\n"
              "a=$(readlink /proc/$$/fd/1); b=$(readlink /proc/$$/fd/2); printf '%s\\n%s\\n' \"$a\" \"$b\" > \"$OUT.fds\"\n"
              "echo speaks\necho errs >&2\nexit 3\n",
              true);
    // The started script inherits the environment, which is how it learns where to write.
    qputenv("OUT", dir.filePath("out").toUtf8());
    test::ProgramAt native(dir.filePath("prog/silbenwerker").toStdString());
    SystemServices s(native, {});
    // A folder with a blank, then command substitution, a semicolon and backticks. If a shell read
    // this line, the touch commands would create the pwned files looked for below.
    const std::string nasty = dir.filePath("a b/$(touch pwned); touch pwned2 `touch pwned3`").toStdString();
    s.ShellWait("regsvr32.EXE /s \"" + nasty + "\"", 0);
    // The script prints each argument in angle brackets, so this proves that the quoted path
    // arrived as one argument, without its quotes.
    QCOMPARE(ReadFile(dir.filePath("out")), "</s><" + nasty + ">");
    QVERIFY(!QFile::exists("pwned") && !QFile::exists("pwned2") && !QFile::exists("pwned3"));
    QCOMPARE(QString::fromStdString(ReadFile(dir.filePath("out.fds"))), QString("/dev/null\n/dev/null\n"));

    // Each argument as it is: quotes, blanks, tabs and line breaks stay.
    const std::vector<std::string> args{"RegSvr32.exe", "/s", "q\"d", "a b", "$(touch x)", "t\tab", "line\nbreak", ""};
    // This overload takes the arguments ready split, so no quoting rules apply. The last one is
    // empty and must still arrive, seen as the final <>.
    s.ShellWait(args, 0);
    QCOMPARE(ReadFile(dir.filePath("out")), std::string("</s><q\"d><a b><$(touch x)><t\tab><line\nbreak><>"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.ShellWait("NoSuchTool.exe /x", 0));
    qunsetenv("OUT");
}

// A tool is taken from the program's own folder only: one of the same name
// in the system folder, on PATH or in the current folder is never run.
void ServicesTest::shellWaitTakesToolsFromTheProgramFolderOnly()
{
    QTemporaryDir dir;
    // Every copy would leave a file with ".ran" added to its own path when run, so a wrong pick
    // can be traced to its folder.
    for (const char* d : {"prog", "win/System32", "path", "cwd"}) {
        QDir().mkpath(dir.filePath(d));
        WriteFile(dir.filePath(QString(d) + "/RegSvr32.exe"), "#!/bin/sh\ntouch \"$0.ran\"\n", true);
    }
    // The one permitted copy is removed, so the call must fail although three others are within
    // reach.
    QFile::remove(dir.filePath("prog/RegSvr32.exe"));
    qputenv("WINDIR", dir.filePath("win").toUtf8());
    const QByteArray path = qgetenv("PATH");
    // The test folder goes in front of the old PATH, so its copy would be the first one found
    // there.
    qputenv("PATH", dir.filePath("path").toUtf8() + ":" + path);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.filePath("cwd"));
    test::ProgramAt native(dir.filePath("prog/silbenwerker").toStdString());
    SystemServices s(native, {});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.ShellWait({"RegSvr32.exe", "/s", "x.ocx"}, 0));
    // The current folder lies inside the temporary one, so it is restored before that is deleted
    // and before the checks, which may leave the test early.
    QDir::setCurrent(cwd);
    qputenv("PATH", path);
    qunsetenv("WINDIR");
    for (const char* d : {"win/System32", "path", "cwd"})
        QVERIFY2(!QFile::exists(dir.filePath(QString(d) + "/RegSvr32.exe.ran")), d);
}

void ServicesTest::shellWaitFindsPrograms()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("first"));
    QDir().mkpath(dir.filePath("second"));
    WriteFile(dir.filePath("first/reg"), "#!/bin/sh\n", true);
    WriteFile(dir.filePath("second/REG"), "#!/bin/sh\n", true);
    WriteFile(dir.filePath("second/notexec"), "#!/bin/sh\n");
    const std::vector<std::string> dirs{dir.filePath("first").toStdString(), dir.filePath("second").toStdString()};
    // Folder order decides, not the closeness of the name: "reg" in the first folder wins over
    // "REG" in the second.
    QCOMPARE(QString::fromStdString(FindProgram("REG.EXE", dirs)), dir.filePath("first/reg"));
    QCOMPARE(QString::fromStdString(FindProgram("reg", {dirs[1]})), dir.filePath("second/REG"));
    // The file exists but lacks the execute permission, so it counts as not found, which is
    // reported as an empty string.
    QCOMPARE(FindProgram("notexec", dirs), std::string());
    QCOMPARE(FindProgram("sh", {}), std::string());  // never from PATH
    // Two blanks separate like one, quotes hold "A B" together and are dropped, and backslashes
    // are ordinary characters, not escapes.
    QCOMPARE(SplitCommandLine(R"(REG.EXE  IMPORT "C:\A B\x.reg")"),
             (std::vector<std::string>{"REG.EXE", "IMPORT", R"(C:\A B\x.reg)"}));
}

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ServicesTest)
#include "tst_services.moc"
