// Bad registry files: a damaged or hostile registry-editor file and a hive
// file cut short. Nothing may crash and nothing already stored may be lost.
#include "system/RegistryFile.h"
#include "registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <sstream>

using namespace sw;
using namespace std::string_literals;

namespace {

// An unreadable file comes back as an empty array, the same as an empty one. truncatedHive still
// notices: no expected line is found in it, so the lineAt check fails.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly empties an existing file first, which lets truncatedHive put the cut
// bytes in place of the longer hive. A short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

} // namespace

// Both tests store values through one HiveRegistry, damage or import a file, then read through a
// new HiveRegistry on the same FileHiveStorage. What they compare therefore never comes from the
// registry object that did the writing.
class RobustnessRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void regFile_data();
    void regFile();
    void truncatedHive_data();
    void truncatedHive();
};

// A registry-editor file of "reg import": what can be read is imported,
// the rest is skipped, and what the hive held before stays.
void RobustnessRegistryTest::regFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QByteArray key = "[HKEY_CURRENT_USER\\Software\\Quillmere]\r\n";
    // Each line is broken in its own way: no closing quote, no closing bracket, no equals sign,
    // digits that are not hexadecimal, no name, a lone quote. The good key line is repeated before
    // "ok", so that value has a sound section above it whatever became of the broken header.
    QTest::newRow("broken lines")
        << QByteArray(kHeader) + key +
               "\"a\"=\"unterminated\r\n"
               "[HKEY_CURRENT_USER\\Software\\Quillmere\r\n"
               "just words\r\n"
               "\"b\"=dword:zz\r\n"
               "\"c\"=hex:01,0g,\r\n"
               "=\"no name\"\r\n"
               "\"\r\n" +
               key + "\"ok\"=\"yes\"\r\n"
        << R"(HKCU\Software\Quillmere\ok)" << "Text:yes";
    // "Empty" is what a path without a value describes itself as, so "b" must not turn up as a
    // number made from "zz".
    QTest::newRow("broken line skipped")
        << QByteArray(kHeader) + key + "\"b\"=dword:zz\r\n\"ok\"=\"yes\"\r\n"
        << R"(HKCU\Software\Quillmere\b)" << "Empty";
    QTest::newRow("unknown type word")
        << QByteArray(kHeader) + key + "\"q\"=qword:0000000000000001\r\n\"ok\"=\"yes\"\r\n"
        << R"(HKCU\Software\Quillmere\q)" << "Empty";
    QTest::newRow("unknown type number")
        << QByteArray(kHeader) + key + "\"h\"=hex(b):01,02,03,04,05,06,07,08\r\n\"ok\"=\"yes\"\r\n"
        << R"(HKCU\Software\Quillmere\h)" << "Empty";
    // Same file as the row before, but the path looked up is the next line's: skipping a value of
    // unknown type must not take its neighbour along.
    QTest::newRow("unknown type, good value after")
        << QByteArray(kHeader) + key + "\"h\"=hex(b):01,02,03,04,05,06,07,08\r\n\"ok\"=\"yes\"\r\n"
        << R"(HKCU\Software\Quillmere\ok)" << "Text:yes";
    // The letter needs no escaping in a quoted value, so the expected text is the input itself
    // behind "Text:".
    const QByteArray longText(100000, 'w');
    QTest::newRow("100 000-character value")
        << QByteArray(kHeader) + key + "\"long\"=\"" + longText + "\"\r\n"
        << R"(HKCU\Software\Quillmere\long)" << QStringLiteral("Text:") + QString::fromLatin1(longText);
    QString utf16 = QString::fromLatin1(QByteArray(kHeader) + key + "\"long\"=\"" + longText + "\"\r\n");
    // FF FE marks little-endian UTF-16. The units appended next are in the host's byte order, so
    // mark and text agree on a little-endian host.
    QByteArray utf16Bytes("\xff\xfe");
    // The length is given in bytes, two for each UTF-16 unit. It has to be explicit, since every
    // ASCII character carries a zero byte that would end a C string.
    utf16Bytes.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    QTest::newRow("100 000-character value, UTF-16")
        << utf16Bytes << R"(HKCU\Software\Quillmere\long)" << QStringLiteral("Text:") + QString::fromLatin1(longText);
}

void RobustnessRegistryTest::regFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryDir machine, user;
    FileHiveStorage hives(machine.path().toStdString(), user.path().toStdString());
    {
        HiveRegistry reg(hives);
        // No row's file names "Kept", so it must survive every import. "ok" starts as "before", so
        // a row that expects "Text:yes" there also proves that the import replaces an older value.
        RegWrite(reg, R"(HKCU\Software\Quillmere\Kept)", "old");
        RegWrite(reg, R"(HKCU\Software\Quillmere\ok)", "before");
    }

    // Skipped lines are not an error: even the row full of broken ones must report kRegOk.
    QCOMPARE(ImportRegText(hives, file.toStdString()), kRegOk);

    HiveRegistry reg(hives);
    QCOMPARE(QString::fromStdString(RegRead(reg, path.toStdString()).describe()), expected);
    QCOMPARE(RegRead(reg, R"(HKCU\Software\Quillmere\Kept)").describe(), "Text:old"s);
    // The hive file written by the import loads again to the same hive.
    const std::string text = [&] {
        std::ifstream in(hives.FileOf(HiveId::User), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    // Loading and serializing again must give the very same bytes, which is why the file is read
    // in binary mode above.
    QCOMPARE(SerializeHive(*LoadHiveText(text, HiveId::User), HiveId::User), text);
}

// A hive file cut anywhere: every value stored before the cut reads back
// unchanged, none reads as something it never was, and the next write
// stores a clean file holding them.
void RobustnessRegistryTest::truncatedHive_data()
{
    QTest::addColumn<double>("at");
    // The fractions apply to the file's length: in a file of 10 000 bytes, 0.5 and 0.5003 cut
    // about 3 bytes apart, and 0.999 takes off only about the last 10.
    for (double at : {0.1, 0.25, 0.5, 0.5003, 0.75, 0.999})
        QTest::newRow(qPrintable(QString::number(at))) << at;
}

void RobustnessRegistryTest::truncatedHive()
{
    QFETCH(double, at);
    QTemporaryDir machine, user;
    FileHiveStorage hives(machine.path().toStdString(), user.path().toStdString());
    std::vector<std::pair<std::string, std::string>> values;
    {
        HiveRegistry reg(hives);
        for (int i = 0; i < 40; ++i) {
            const std::string path = "HKLM\\Software\\Key" + std::to_string(i) + "\\Value" + std::to_string(i);
            // Every text is different, so a value read back under the wrong key shows: i = 3 gives
            // "text 23757 of key 3".
            const std::string text = "text " + std::to_string(i * 7919) + " of key " + std::to_string(i);
            RegWrite(reg, path, text);
            values.emplace_back(path, text);
        }
    }
    const QString file = QString::fromStdString(hives.FileOf(HiveId::Machine));
    const QByteArray whole = readFile(file);
    // The conversion rounds down, so with fractions below 1 a file that is not empty loses at
    // least one byte.
    const QByteArray cut = whole.left(qsizetype(whole.size() * at));
    QVERIFY(writeFile(file, cut));

    // A failed QVERIFY or QCOMPARE only returns from this lambda, not from the test. Hence the
    // count goes out through a reference, and the caller asks currentTestFailed() after each call.
    auto check = [&](bool afterRewrite, int& kept) {
        HiveRegistry reg(hives);
        kept = 0;
        for (const auto& [path, text] : values) {
            const RegValue v = RegRead(reg, path);
            // Rebuilds the value's line as the hive file spells it. The closing quote after the
            // name keeps Value1 from matching the line of Value10.
            const std::string line = "\"" + path.substr(path.rfind('\\') + 1) + "\"=\"" + text + "\"";
            const qsizetype lineAt = whole.indexOf(QByteArray::fromStdString(line));
            QVERIFY(lineAt >= 0);
            // The 2 is the line break: a line of 30 bytes at offset 100 must read back if at least
            // 132 bytes are left. With fewer, the value may be missing or complete, but a
            // shortened text fails.
            if (lineAt + qsizetype(line.size()) + 2 <= cut.size())
                QCOMPARE(v.describe(), "Text:" + text);  // its line came before the cut
            else
                QVERIFY2(v.isEmpty() || v.text() == text, v.describe().c_str());
            kept += !v.isEmpty();
        }
        if (afterRewrite)
            QCOMPARE(RegRead(reg, R"(HKLM\Software\After)").describe(), "Text:new"s);
    };
    int keptBefore = 0, keptAfter = 0;
    check(false, keptBefore);
    if (QTest::currentTestFailed())
        return;
    {
        // Writes into the damaged hive, so the second check reads what this write left of the
        // older values.
        HiveRegistry reg(hives);
        RegWrite(reg, R"(HKLM\Software\After)", "new");
    }
    check(true, keptAfter);
    if (QTest::currentTestFailed())
        return;
    // "After" is not in the list and so not counted: the rewrite may neither lose a value that was
    // still readable nor bring one back.
    QCOMPARE(keptAfter, keptBefore);
}

QTEST_GUILESS_MAIN(RobustnessRegistryTest)
#include "tst_robustness_registry.moc"
