// The registry cases against the hive files, and what only the hive files do:
// their format, damaged files, concurrent writers, unwritable hives, imports.
#include "RegistryCases.h"

#include "system/PosixFiles.h"
#include "system/RegText.h"
#include "system/RegistryFile.h"
#include "registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <dlfcn.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sw;
using namespace std::string_literals;

// The file layer's steps as the hive files take them: fsync and rename are
// interposed here, noted while a test listens, and passed on to the C library.
namespace {
std::vector<std::string>* gFileSteps = nullptr;
}

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    if (gFileSteps) {
        char path[4096] = {};
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
        gFileSteps->push_back("fsync " + std::string(path, n > 0 ? std::size_t(n) : 0));
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    if (gFileSteps)
        gFileSteps->push_back("rename " + std::string(from) + " " + to);
    return real(from, to);
}

namespace {

std::string ReadFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

void WriteFile(const std::string& path, const std::string& data)
{
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data.data(), qint64(data.size()));
}

struct Hives {
    QTemporaryDir dir;
    std::string machine = dir.filePath("machine").toStdString();
    std::string user = dir.filePath("user").toStdString();
    FileHiveStorage storage{machine, user};
    HiveRegistry api{storage};
};

} // namespace

class RegistryTest : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void hiveFileFormat();
    void namesWithLineBreaksAreRefused();
    void valuesSurviveTheFile_data();
    void valuesSurviveTheFile();
    void damagedHive_data();
    void damagedHive();
    void concurrentWriters();
    void machineHiveNotWritable();
    void import_data();
    void import();
    void importRefusesOtherFiles();
    void hiveBombs_data();
    void hiveBombs();
    void hiveInPlaceOfAFifo();
    void keysNestAtMost512Deep();
    void batchedWrites();
    void nameFolding_data();
    void nameFolding();
    void copyHiveKeepsTreeAndWeight();
    void fileLoadsAsItsEntriesOneByOne_data();
    void fileLoadsAsItsEntriesOneByOne();
    void longHiveReadToItsLastWholeLine_data();
    void longHiveReadToItsLastWholeLine();
    void replacedHiveIsFlushedBeforeItsRename();
    void fileTextDecodedWhereverItsOtherBytesStand();
};

void RegistryTest::table_data()
{
    QTest::addColumn<int>("index");
    const auto cases = test::RegistryCases();
    for (int i = 0; i < int(cases.size()); ++i)
        QTest::newRow(cases[i].name.c_str()) << i;
}

void RegistryTest::table()
{
    QFETCH(int, index);
    const auto c = test::RegistryCases()[index];
    Hives h;
    QCOMPARE(QString::fromStdString(c.run(h.api)), QString::fromStdString(c.expected));
    QCOMPARE(h.api.OpenHandles(), std::size_t(0));
}

void RegistryTest::hiveFileFormat()
{
    Hives h;
    RegWrite(h.api, R"(HKLM\Software\Classes\TypeLib\{X}\1.5\0\win32\)", R"(C:\A "B".ocx)");
    RegWrite(h.api, R"(HKCU\Software\Quote\Name "q")", "v");
    const std::string machine = ReadFile(h.storage.FileOf(HiveId::Machine));
    QVERIFY(machine.starts_with("Windows Registry Editor Version 5.00\r\n\r\n"));
    QVERIFY(machine.find("[HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\\{X}\\1.5\\0\\win32]\r\n"
                         "@=\"C:\\\\A \\\"B\\\".ocx\"\r\n") != std::string::npos);
    // Keys without values are kept as keys.
    QVERIFY(machine.find("[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n") != std::string::npos);
    const std::string user = ReadFile(h.storage.FileOf(HiveId::User));
    QVERIFY(user.find("\"Name \\\"q\\\"\"=\"v\"") != std::string::npos);
    QVERIFY(machine.find("HKEY_CURRENT_USER") == std::string::npos);
}

// A name with a line break must not split the file into a forged key.
void RegistryTest::namesWithLineBreaksAreRefused()
{
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\A\Kept)", "1");
    RegWrite(h.api, "HKCU\\Software\\a\n[HKEY_CURRENT_USER\\Evil]\\Name", "x");
    RegWrite(h.api, "HKCU\\Software\\A\\Bad\r\nName", "y");
    const std::string user = ReadFile(h.storage.FileOf(HiveId::User));
    QVERIFY(user.find("Evil") == std::string::npos);
    QVERIFY(user.find("Bad") == std::string::npos);
    QCOMPARE(RegRead(h.api, R"(HKCU\Software\A\Kept)", 0).text(), std::string("1"));
}

void RegistryTest::valuesSurviveTheFile_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("bytes");
    auto row = [](const char* name, uint type, const std::string& b) {
        QTest::newRow(name) << type << QByteArray(b.data(), qsizetype(b.size()));
    };
    row("plain text", kRegSz, "plain\0"s);
    row("text with quotes, backslashes, semicolon", kRegSz, "a\\\"b;[c]=\0"s);
    row("text with line break", kRegSz, "line1\r\nline2\0"s);
    row("text with inner NUL", kRegSz, "a\0b\0"s);
    row("text without NUL", kRegSz, "abc"s);
    row("empty text", kRegSz, ""s);
    row("umlauts", kRegSz, "\xC3\xA4\xE2\x82\xAC\0"s);
    row("expand", kRegExpandSz, "%PATH%;x\0"s);
    row("multi", kRegMultiSz, "a\0\xC3\xBC\0\0"s);
    row("dword", kRegDword, "\x78\x56\x34\x12"s);
    row("short dword", kRegDword, "\x01\x02"s);
    row("binary long", kRegBinary, std::string(100, '\xAB'));
    row("binary empty", kRegBinary, ""s);
    row("other type", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"s);
}

void RegistryTest::valuesSurviveTheFile()
{
    QFETCH(uint, type);
    QFETCH(QByteArray, bytes);
    Hives h;
    RegKey k = 0;
    QCOMPARE(h.api.CreateKey(kHkeyCurrentUser, R"(Software\Round)", &k), kRegOk);
    QCOMPARE(h.api.SetValue(k, "V", type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                            std::uint32_t(bytes.size())),
             kRegOk);
    h.api.CloseKey(k);

    FileHiveStorage again(h.machine, h.user);  // a second program reading the file
    HiveRegistry api2(again);
    QCOMPARE(api2.OpenKey(kHkeyCurrentUser, R"(software\round)", &k), kRegOk);
    std::uint32_t t = 0, size = 0;
    QCOMPARE(api2.QueryValue(k, "v", &t, nullptr, &size), kRegOk);
    QByteArray got(qsizetype(size), '\0');
    QCOMPARE(api2.QueryValue(k, "v", &t, reinterpret_cast<std::uint8_t*>(got.data()), &size), kRegOk);
    api2.CloseKey(k);
    QCOMPARE(t, type);
    QCOMPARE(got, bytes);
}

void RegistryTest::damagedHive_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("keep");  // a value of the damaged part that still reads
    QTest::newRow("cut within a quoted string") << QByteArray("[HKEY_CURRENT_USER\\B]\r\n\"x\"=\"unterminat") << "";
    QTest::newRow("cut within a hex list") << QByteArray("[HKEY_CURRENT_USER\\B]\r\n\"y\"=hex:01,02,\\\r\n  0") << "";
    QTest::newRow("cut within a header") << QByteArray("[HKEY_CURRENT_USER\\B") << "";
    QTest::newRow("garbage bytes") << QByteArray("\x00\xff\xfe[]]][=\"\\\x01\x02\n@=\n\"=\"\n", 21) << "";
    QTest::newRow("bad dword, good value after")
        << QByteArray("[HKEY_CURRENT_USER\\B]\r\n\"d\"=dword:xyz\r\n\"ok\"=\"yes\"\r\n") << "yes";
    QTest::newRow("foreign root") << QByteArray("[HKEY_LOCAL_MACHINE\\B]\r\n\"ok\"=\"no\"\r\n") << "";
}

void RegistryTest::damagedHive()
{
    QFETCH(QByteArray, tail);
    QFETCH(QString, keep);
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\A\Name)", "kept");
    const std::string file = h.storage.FileOf(HiveId::User);
    WriteFile(file, ReadFile(file) + tail.toStdString());

    HiveRegistry fresh(h.storage);
    QCOMPARE(RegRead(fresh, R"(HKCU\Software\A\Name)").describe(), "Text:kept"s);
    QCOMPARE(QString::fromStdString(RegRead(fresh, R"(HKCU\B\ok)").text()), keep);
    // Writing again stores a clean file with what could be read.
    RegWrite(fresh, R"(HKCU\Software\A\Other)", "new");
    HiveRegistry after(h.storage);
    QCOMPARE(RegRead(after, R"(HKCU\Software\A\Name)").describe(), "Text:kept"s);
    QCOMPARE(RegRead(after, R"(HKCU\Software\A\Other)").describe(), "Text:new"s);
}

void RegistryTest::concurrentWriters()
{
    Hives h;
    constexpr int kWriters = 6, kEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            FileHiveStorage storage(h.machine, h.user);
            HiveRegistry api(storage);
            for (int i = 0; i < kEach; ++i)
                RegWrite(api, "HKCU\\Software\\Race\\w" + std::to_string(w) + "_" + std::to_string(i), "v");
            _exit(0);
        }
        QVERIFY(pid > 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // No write was lost and no temporary file was left behind.
    auto root = h.storage.Load(HiveId::User);
    const RegHiveKey* race = root->find({"Software", "Race"});
    QVERIFY(race);
    QCOMPARE(int(race->values.size()), kWriters * kEach);
    const QStringList files = QDir(QString::fromStdString(h.user)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList({".HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.reg"}));
}

void RegistryTest::machineHiveNotWritable()
{
    // Tests run as root, so the machine folder is made unusable as a folder.
    // Held back in a batch or not, the write fails when it is made.
    for (bool batch : {false, true}) {
        QTemporaryDir dir;
        const std::string blocker = dir.filePath("file").toStdString();
        WriteFile(blocker, "x");
        FileHiveStorage storage(blocker + "/machine", dir.filePath("user").toStdString());
        HiveRegistry api(storage);
        if (batch)
            storage.BeginBatch();
        RegWrite(api, R"(HKLM\Software\Classes\.!Check)", "OK");
        QCOMPARE(RegRead(api, R"(HKLM\Software\Classes\.!Check)").describe(), "Empty"s);
        QCOMPARE(RegRead(api, R"(HKLM\Software\Classes\.!Check)", 5).describe(), "Boolean:false"s);
        RegKey k = 0;
        QVERIFY(api.CreateKey(kHkeyLocalMachine, "Software", &k) != kRegOk);
        RegWrite(api, R"(HKCU\Software\X\V)", "OK");
        QCOMPARE(RegRead(api, R"(HKCU\Software\X\V)").describe(), "Text:OK"s);
        QCOMPARE(api.OpenHandles(), std::size_t(0));
        QCOMPARE(storage.EndBatch(), kRegOk);
        HiveRegistry after(storage);
        QCOMPARE(RegRead(after, R"(HKCU\Software\X\V)").describe(), "Text:OK"s);
    }
}

void RegistryTest::import_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n";
    QTest::newRow("string into a new key")
        << head + "[HKEY_CURRENT_USER\\Software\\Imp\\K]\r\n@=\"C:\\\\Dir\\\\F.ocx\"\r\n"
        << "HKCU\\Software\\Imp\\K\\" << "Text:C:\\Dir\\F.ocx";
    QTest::newRow("classes root lands in the machine hive")
        << head + "[HKEY_CLASSES_ROOT\\Imp]\r\n\"v\"=\"c\"\r\n"
        << "HKLM\\Software\\Classes\\Imp\\v" << "Text:c";
    QTest::newRow("hex list over lines")
        << head + "[HKEY_CURRENT_USER\\Imp]\r\n\"b\"=hex:01,02,\\\r\n  03\r\n"
        << "HKCU\\Imp\\b" << "ByteList:[01|02|03]";
    QTest::newRow("multi string in UTF-16")
        << head + "[HKEY_CURRENT_USER\\Imp]\r\n\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        << "HKCU\\Imp\\m" << "TextList:[a|b]";
    QTest::newRow("dword") << head + "[HKEY_CURRENT_USER\\Imp]\r\n\"d\"=dword:0000002a\r\n"
                           << "HKCU\\Imp\\d" << "Long:42";
    QTest::newRow("old header, LF lines") << QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\Imp]\n\"s\"=\"x\"\n")
                                          << "HKCU\\Imp\\s" << "Text:x";
    QTest::newRow("value deletion") << head + "[HKEY_CURRENT_USER\\Software\\Pre]\r\n\"Keep\"=-\r\n"
                                    << "HKCU\\Software\\Pre\\Keep" << "Empty";
    QTest::newRow("key deletion takes the tree") << head + "[-HKEY_CURRENT_USER\\Software\\Pre]\r\n"
                                                 << "HKCU\\Software\\Pre\\Sub\\Deep" << "Empty";
    QTest::newRow("key deletion leaves siblings") << head + "[-HKEY_CURRENT_USER\\Software\\Pre\\Sub]\r\n"
                                                  << "HKCU\\Software\\Pre\\Keep" << "Text:pre";
    QByteArray utf16("\xFF\xFE", 2);
    for (char c : QByteArray(head + "[HKEY_CURRENT_USER\\Imp]\r\n\"u\"=\"16\"\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    QTest::newRow("UTF-16 file") << utf16 << "HKCU\\Imp\\u" << "Text:16";
}

void RegistryTest::import()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\Pre\Keep)", "pre");
    RegWrite(h.api, R"(HKCU\Software\Pre\Sub\Deep)", "deep");
    QCOMPARE(ImportRegText(h.storage, file.toStdString()), kRegOk);
    QCOMPARE(QString::fromStdString(RegRead(h.api, path.toStdString()).describe()), expected);
}

void RegistryTest::importRefusesOtherFiles()
{
    Hives h;
    QCOMPARE(ImportRegText(h.storage, "[HKEY_CURRENT_USER\\Imp]\r\n\"s\"=\"x\"\r\n"), kRegInvalidParameter);
    QCOMPARE(RegRead(h.api, R"(HKCU\Imp\s)").describe(), "Empty"s);
}

namespace {

// A key header nesting the given names, then one value in that key.
QByteArray DeepKey(int depth, const QByteArray& name)
{
    QByteArray line = "[HKEY_CURRENT_USER";
    for (int i = 0; i < depth; ++i)
        line += "\\" + name;
    return line + "]\r\n\"deep\"=\"yes\"\r\n";
}

} // namespace

// Files that would crash, fill the memory or spin the start: what lies
// within the limits still reads, the rest counts as damaged, and the next
// write stores a file no larger than a hive may be.
void RegistryTest::hiveBombs_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("sparseMB");      // the file made this long with a hole
    QTest::addColumn<QString>("deepPath");  // a value inside the bomb, "" for none
    QTest::addColumn<QString>("deepValue");
    QString at512 = "HKCU";
    for (int i = 0; i < 512; ++i)
        at512 += "\\k";
    QTest::newRow("keys 50,000 levels deep") << DeepKey(50000, "k") << 0 << "" << "";
    QTest::newRow("keys 10,000 levels deep") << DeepKey(10000, "k") << 0 << "" << "";
    QTest::newRow("keys 512 levels deep are kept") << DeepKey(512, "k") << 0 << at512 + "\\deep" << "Text:yes";
    QByteArray chains;  // each line 512 levels of long names: its file would take gigabytes
    for (int c = 0; c < 60; ++c)
        chains += DeepKey(512, QByteArray(150, char('a' + c % 26)) + QByteArray::number(c));
    QTest::newRow("long names 512 levels deep, many times") << chains << 0 << "" << "";
    QTest::newRow("a sparse file of 1 GB") << QByteArray() << 1024 << "" << "";
}

void RegistryTest::hiveBombs()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, sparseMB);
    QFETCH(QString, deepPath);
    QFETCH(QString, deepValue);
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\A\Name)", "kept");
    const std::string file = h.storage.FileOf(HiveId::User);
    WriteFile(file, ReadFile(file) + tail.toStdString());
    if (sparseMB)
        QCOMPARE(::truncate(file.c_str(), off_t(sparseMB) << 20), 0);

    HiveRegistry fresh(h.storage);
    QCOMPARE(RegRead(fresh, R"(HKCU\Software\A\Name)").describe(), "Text:kept"s);
    if (!deepPath.isEmpty())
        QCOMPARE(QString::fromStdString(RegRead(fresh, deepPath.toStdString()).describe()), deepValue);
    RegWrite(fresh, R"(HKCU\Software\A\Other)", "new");
    QCOMPARE(RegRead(fresh, R"(HKCU\Software\A\Other)").describe(), "Text:new"s);
    struct stat st {};
    QCOMPARE(::stat(file.c_str(), &st), 0);
    QVERIFY2(std::size_t(st.st_size) <= kHiveMaxBytes, std::to_string(st.st_size).c_str());

    // reg import of the same text neither crashes nor stores more than a hive holds.
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" + tail.toStdString();
    const long imported = ImportRegText(h.storage, text);
    QVERIFY(imported == kRegOk || imported == kRegOutOfMemory);
    QCOMPARE(RegRead(fresh, R"(HKCU\Software\A\Name)").describe(), "Text:kept"s);
    QCOMPARE(::stat(file.c_str(), &st), 0);
    QVERIFY(std::size_t(st.st_size) <= kHiveMaxBytes);
}

// A FIFO where the hive should be: neither the read nor the write waits for
// a writer; the write replaces it with a file, except as root, who writes
// over nothing he did not make.
void RegistryTest::hiveInPlaceOfAFifo()
{
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\A\Name)", "kept");
    const std::string file = h.storage.FileOf(HiveId::User);
    QCOMPARE(::unlink(file.c_str()), 0);
    QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(20);
        FileHiveStorage storage(h.machine, h.user);
        HiveRegistry api(storage);
        const bool empty = RegRead(api, R"(HKCU\Software\A\Name)").isEmpty();
        RegWrite(api, R"(HKCU\Software\A\Name)", "again");
        const std::string now = RegRead(api, R"(HKCU\Software\A\Name)").text();
        _exit(empty && now == (geteuid() == 0 ? "" : "again") ? 0 : 1);
    }
    QVERIFY(pid > 0);
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY2(!WIFSIGNALED(status), "the read waited for a writer");
    QCOMPARE(WEXITSTATUS(status), 0);
}

// The program cannot build what a file may not hold: 512 levels, no more.
void RegistryTest::keysNestAtMost512Deep()
{
    Hives h;
    std::string deep = "Software";
    for (int i = 1; i < 512; ++i)
        deep += "\\k";
    RegKey k = 0;
    QCOMPARE(h.api.CreateKey(kHkeyCurrentUser, deep, &k), kRegOk);
    h.api.CloseKey(k);
    QVERIFY(h.api.CreateKey(kHkeyCurrentUser, deep + "\\k", &k) != kRegOk);
    // Below HKEY_CLASSES_ROOT the two levels of Software\Classes count too.
    QVERIFY(h.api.CreateKey(kHkeyClassesRoot, deep, &k) != kRegOk);
    RegWrite(h.api, "HKCU\\" + deep + "\\k\\v", "x");
    QCOMPARE(RegRead(h.api, "HKCU\\" + deep + "\\k\\v").describe(), "Empty"s);
    RegWrite(h.api, "HKCU\\" + deep + "\\v", "x");
    QCOMPARE(RegRead(h.api, "HKCU\\" + deep + "\\v").describe(), "Text:x"s);
    QCOMPARE(h.api.OpenHandles(), std::size_t(0));
}

// A batch keeps its writes under the hive's lock and stores each hive once
// at its end; steps that undo each other leave the file as it was, and what
// another program wrote before the batch took a lock is kept.
void RegistryTest::batchedWrites()
{
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\A\Old)", "1");
    const std::string user = h.storage.FileOf(HiveId::User);
    const std::string machine = h.storage.FileOf(HiveId::Machine);
    FileHiveStorage other(h.machine, h.user);
    HiveRegistry otherApi(other);

    h.storage.BeginBatch();
    QCOMPARE(RegRead(h.api, R"(HKCU\Software\A\Old)").describe(), "Text:1"s);
    RegWrite(otherApi, R"(HKCU\Software\A\Other)", "x");
    const std::string before = ReadFile(user);
    struct stat st0 {};
    QCOMPARE(::stat(user.c_str(), &st0), 0);
    RegWrite(h.api, R"(HKLM\Software\Classes\.!Check)", "OK");
    RegWrite(h.api, R"(HKLM\Software\B\V)", "machine");
    RegWrite(h.api, R"(HKCU\Software\A\New)", "2");
    QCOMPARE(RegRead(h.api, R"(HKCU\Software\A\New)", kRegDeleteValue).describe(), "Boolean:true"s);
    QCOMPARE(RegRead(h.api, R"(HKLM\Software\B\V)").describe(), "Text:machine"s);
    QCOMPARE(RegRead(h.api, R"(HKCU\Software\A\Other)").describe(), "Text:x"s);
    QVERIFY(!QFile::exists(QString::fromStdString(machine)));
    // Another program sees nothing of it and would wait for the lock.
    QVERIFY(RegRead(otherApi, R"(HKLM\Software\B\V)").isEmpty());
    const int lock = ::open((h.machine + "/.HKEY_LOCAL_MACHINE.lock").c_str(), O_RDWR | O_CLOEXEC);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), -1);

    QCOMPARE(h.storage.EndBatch(), kRegOk);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
    QCOMPARE(RegRead(otherApi, R"(HKLM\Software\B\V)").describe(), "Text:machine"s);
    QCOMPARE(RegRead(otherApi, R"(HKLM\Software\Classes\.!Check)").describe(), "Text:OK"s);
    struct stat st1 {};
    QCOMPARE(::stat(user.c_str(), &st1), 0);
    QCOMPARE(st1.st_ino, st0.st_ino);
    QCOMPARE(ReadFile(user), before);
    const QStringList files = QDir(QString::fromStdString(h.machine)).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, QStringList({".HKEY_LOCAL_MACHINE.lock", "HKEY_LOCAL_MACHINE.reg"}));
    // After the batch each write is stored at once again.
    RegWrite(h.api, R"(HKCU\Software\A\Later)", "3");
    QCOMPARE(RegRead(otherApi, R"(HKCU\Software\A\Later)").describe(), "Text:3"s);
    QCOMPARE(RegRead(otherApi, R"(HKCU\Software\A\Other)").describe(), "Text:x"s);
}

// Latin-1's small letters fold onto their capitals, U+00E0..U+00FE; the
// division sign between them and y with diaeresis (its capital lies outside
// Latin-1) stay as they are.
void RegistryTest::nameFolding_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("ascii") << QByteArray("Software") << QByteArray("SOFTWARE");
    QTest::newRow("a grave, first small letter") << QByteArray("\xC3\xA0") << QByteArray("\xC3\x80");
    QTest::newRow("thorn, last small letter") << QByteArray("\xC3\xBE") << QByteArray("\xC3\x9E");
    QTest::newRow("capital thorn") << QByteArray("\xC3\x9E") << QByteArray("\xC3\x9E");
    QTest::newRow("division sign") << QByteArray("\xC3\xB7") << QByteArray("\xC3\xB7");
    QTest::newRow("multiplication sign") << QByteArray("\xC3\x97") << QByteArray("\xC3\x97");
    QTest::newRow("y with diaeresis") << QByteArray("\xC3\xBF") << QByteArray("\xC3\xBF");
    QTest::newRow("sharp s") << QByteArray("\xC3\x9F") << QByteArray("\xC3\x9F");
    QTest::newRow("mixed") << QByteArray("z\xC3\xA4\xC3\xBF\xC3\xBE!") << QByteArray("Z\xC3\x84\xC3\xBF\xC3\x9E!");
}

void RegistryTest::nameFolding()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, folded);
    QCOMPARE(QByteArray::fromStdString(FoldName(name.toStdString())), folded);
    // Through the calls: the folded spelling finds the value, which keeps its own.
    Hives h;
    RegWrite(h.api, "HKCU\\Software\\" + name.toStdString() + "\\" + name.toStdString(), "v");
    const std::string other = "HKCU\\Software\\" + folded.toStdString() + "\\" + folded.toStdString();
    QCOMPARE(RegRead(h.api, other).describe(), "Text:v"s);
    QVERIFY(ReadFile(h.storage.FileOf(HiveId::User)).find("\"" + name.toStdString() + "\"=") != std::string::npos);
}

// A copy is the whole tree, and it weighs what the original does: the limit
// of a hive holds for the copy a batch hands out as well.
void RegistryTest::copyHiveKeepsTreeAndWeight()
{
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\A]\r\n\"x\"=\"1\"\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\A\\Deep\\Deeper]\r\n@=dword:00000007\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\B]\r\n\"Bin\"=hex:01,02\r\n";
    const auto root = LoadHiveText(text, HiveId::User);
    QVERIFY(root->weight > 0);
    const auto copy = CopyHive(*root);
    QCOMPARE(copy->weight, root->weight);
    QCOMPARE(SerializeHive(*copy, HiveId::User), SerializeHive(*root, HiveId::User));
    QVERIFY(copy->find({"software", "a", "deep", "deeper"}));
    // Near the limit the copy refuses what the original would.
    root->weight = kHiveMaxBytes - 10;
    const auto full = CopyHive(*root);
    QVERIFY(!MakeKey(*full, {"Software", "A long name that does not fit any more"}));
    QVERIFY(MakeKey(*CopyHive(*copy), {"Software", "A long name that does not fit any more"}));
}

// Loading a file keeps the keys of the entry before; it builds the hive that
// applying its entries one by one from the root does, removals and limits
// included.
void RegistryTest::fileLoadsAsItsEntriesOneByOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("hive");
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
    QTest::newRow("a key removed and made again")
        << QByteArray::fromStdString(head + "[HKEY_CURRENT_USER\\A\\B]\r\n\"v\"=\"1\"\r\n[-HKEY_CURRENT_USER\\A]\r\n"
                  "[HKEY_CURRENT_USER\\A\\B]\r\n\"w\"=\"2\"\r\n")
        << int(HiveId::User);
    QTest::newRow("other spellings of a path")
        << QByteArray::fromStdString(head + "[HKEY_CURRENT_USER\\Soft\\Key]\r\n\"a\"=\"1\"\r\n[HKEY_CURRENT_USER\\SOFT\\key\\Sub]\r\n"
                  "\"b\"=\"2\"\r\n[HKEY_CURRENT_USER\\soft]\r\n\"c\"=\"3\"\r\n\"a\"=-\r\n")
        << int(HiveId::User);
    QTest::newRow("two roots of one hive")
        << QByteArray::fromStdString(head + "[HKEY_CLASSES_ROOT\\x]\r\n\"a\"=\"1\"\r\n[HKEY_LOCAL_MACHINE\\x]\r\n\"b\"=\"2\"\r\n"
                  "[HKEY_CLASSES_ROOT\\x\\y]\r\n\"c\"=\"3\"\r\n")
        << int(HiveId::Machine);
    std::string chain = head, path = "HKEY_CURRENT_USER";
    for (int depth = 1; depth <= 600; ++depth)
        chain += "[" + (path += "\\k") + "]\r\n\"v\"=dword:00000001\r\n";
    QTest::newRow("a chain of keys deeper than a hive nests") << QByteArray::fromStdString(chain) << int(HiveId::User);
    // 512 names of 64 bytes weigh more than a hive may: the chain stops
    // part of the way, and an entry below its start comes after it.
    std::string full = head + "[HKEY_CURRENT_USER", half = full;
    for (int depth = 1; depth <= 512; ++depth)
        full += "\\" + std::string(64, char('a' + depth % 26));
    half = full.substr(0, head.size() + 1 + 17 + 100 * 65);
    QTest::newRow("long names up to the hive's size")
        << QByteArray::fromStdString(full + "]\r\n\"v\"=\"1\"\r\n" + half.substr(head.size()) +
                                     "\\other]\r\n\"w\"=\"2\"\r\n")
        << int(HiveId::User);
}

void RegistryTest::fileLoadsAsItsEntriesOneByOne()
{
    QFETCH(QByteArray, bytes);
    const std::string text = bytes.toStdString();
    QFETCH(int, hive);
    const auto id = HiveId(hive);
    const auto loaded = LoadHiveText(text, id);
    RegHiveKey root;
    root.name = HiveRootName(id);
    const auto ops = ParseRegText(text, false);
    QVERIFY(ops);
    for (const RegOp& op : *ops) {
        HiveId h;
        std::vector<std::string> prefix;
        if (HiveOfRoot(op.root, &h, &prefix) && h == id)
            Apply(root, prefix, op);
    }
    QVERIFY(!root.keys.empty());
    QCOMPARE(SerializeHive(*loaded, id), SerializeHive(root, id));
    QCOMPARE(loaded->weight, root.weight);
}

// A hive file is read up to kHiveMaxBytes; of a longer file the line the
// limit cuts is left out, even where the cut part looks whole.
void RegistryTest::longHiveReadToItsLastWholeLine_data()
{
    QTest::addColumn<QByteArray>("after");  // what follows the limit
    QTest::addColumn<QString>("last");      // the value on the line at the limit
    QTest::newRow("file ends at the limit") << QByteArray() << "Text:x";
    QTest::newRow("one byte past the limit") << QByteArray("\r") << "Empty";
}

void RegistryTest::longHiveReadToItsLastWholeLine()
{
    QFETCH(QByteArray, after);
    QFETCH(QString, last);
    Hives h;
    RegWrite(h.api, R"(HKCU\Software\Big\first)", "1");
    const std::string file = h.storage.FileOf(HiveId::User);
    std::string text = ReadFile(file);
    const std::string lastLine = "\"last\"=\"x\"";
    QVERIFY(text.ends_with("\r\n"));
    // A comment, which weighs nothing in the hive, up to the last line.
    text += ';';
    text.append(kHiveMaxBytes - text.size() - lastLine.size() - 2, '-');
    text += "\r\n" + lastLine;
    QCOMPARE(text.size(), kHiveMaxBytes);
    WriteFile(file, text + after.toStdString());
    const std::optional<std::string> read = ReadFileCapped(file, kHiveMaxBytes);
    QVERIFY(read);
    QCOMPARE(read->size(), after.isEmpty() ? text.size() : text.size() - lastLine.size());

    HiveRegistry fresh(h.storage);
    QCOMPARE(RegRead(fresh, R"(HKCU\Software\Big\first)").describe(), "Text:1"s);
    QCOMPARE(QString::fromStdString(RegRead(fresh, R"(HKCU\Software\Big\last)").describe()), last);
}

// A crash right after the rename must find the new hive on the disk, not an
// empty file: its temporary file is flushed before it replaces the old one,
// in a batch as well.
void RegistryTest::replacedHiveIsFlushedBeforeItsRename()
{
    for (bool batch : {false, true}) {
        Hives h;
        RegWrite(h.api, R"(HKCU\Software\A\First)", "1");
        const std::string file = h.storage.FileOf(HiveId::User);
        std::vector<std::string> steps;
        gFileSteps = &steps;
        if (batch)
            h.storage.BeginBatch();
        RegWrite(h.api, R"(HKCU\Software\A\Second)", "2");
        if (batch)
            h.storage.EndBatch();
        gFileSteps = nullptr;
        QCOMPARE(RegRead(h.api, R"(HKCU\Software\A\Second)").describe(), "Text:2"s);
        std::string renamed;
        for (const std::string& step : steps)
            if (step.starts_with("rename ") && step.ends_with(" " + file))
                renamed = step.substr(7, step.size() - 8 - file.size());
        QVERIFY2(!renamed.empty(), batch ? "batch" : "single write");
        QVERIFY(renamed.starts_with(h.user + "/.HKEY_CURRENT_USER."));
        const auto flushed = std::find(steps.begin(), steps.end(), "fsync " + renamed);
        const auto moved = std::find(steps.begin(), steps.end(), "rename " + renamed + " " + file);
        QVERIFY2(flushed != steps.end(), batch ? "batch" : "single write");
        QVERIFY(flushed < moved);
    }
}

QTEST_GUILESS_MAIN(RegistryTest)
// A file is UTF-8 only if every byte above ASCII is, else all of it is
// Latin-1; the odd byte is met wherever it stands among the ASCII runs,
// before, inside and after each 8-byte word and at the file's end.
void RegistryTest::fileTextDecodedWhereverItsOtherBytesStand()
{
    for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t after : {0, 1, 7, 8, 9, 16}) {
            const std::string a(before, 'a'), b(after, 'b');
            QCOMPARE(DecodeRegFile(a + b), a + b);
            QCOMPARE(DecodeRegFile(a + "\xC3\xA9" + b), a + "\xC3\xA9" + b);
            QCOMPARE(DecodeRegFile(a + "\xE9" + b), a + "\xC3\xA9" + b);
            QCOMPARE(DecodeRegFile(a + "\xFF" + b + "\xC3\xA9"), a + "\xC3\xBF" + b + "\xC3\x83\xC2\xA9");
            QCOMPARE(DecodeRegFile(a + "\xC3\xA9" + b + "\xC3"), a + "\xC3\x83\xC2\xA9" + b + "\xC3\x83");
            QCOMPARE(DecodeRegFile("\xEF\xBB\xBF" + a + "\xE2\x82\xAC" + b), a + "\xE2\x82\xAC" + b);
        }
    }
}

#include "tst_registry.moc"
