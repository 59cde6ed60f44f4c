// The settings file as other programs and other users leave it: damaged
// sections, another encoding, links and folders root must not write through,
// and a shutdown that commits all its keys at once or none.
#include "platform/QtPlatform.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace sw;

namespace {

const QString kApp = QStringLiteral("Silbenwerker");
const QString kIni = QStringLiteral("Quillmere.ini");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray utf16(const QString& text, QStringConverter::Encoding e)
{
    QStringEncoder encode(e, QStringConverter::Flag::WriteBom);
    return encode(text);
}

} // namespace

class SettingsFilesTest : public QObject {
    Q_OBJECT

private slots:
    void foreignFile_data();
    void foreignFile();
    void fifoNotRead();
    void oneCommit();
    void rootWrites_data();
    void rootWrites();
    void userWritesThroughLink();
    void configHome_data();
    void configHome();
};

// What the reader cannot see is not written back into a section either,
// and a file in UTF-16 reads like the same file in UTF-8.
void SettingsFilesTest::foreignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("winLeft");   // read at start-up
    QTest::addColumn<QString>("winTop");
    QTest::addColumn<QByteArray>("absent");  // not in the saved file

    QTest::newRow("unterminated section header")
        << QByteArray("[Silbenwerker\x01\nWin.Left=77\n[Silbenwerker\nWin.Top=55\n") << "<none>" << "<none>"
        << QByteArray("=55");
    QTest::newRow("good section after a broken one")
        << QByteArray("[Silbenwerker\nWin.Left=77\n[Silbenwerker]\nWin.Top=55\n") << "<none>" << "55"
        << QByteArray("=77");
    const QString text = QStringLiteral("[Silbenwerker]\r\nWin.Left=12\r\nWin.Top=34\r\n");
    QTest::newRow("UTF-16 LE with BOM") << utf16(text, QStringConverter::Utf16LE) << "12" << "34"
                                        << QByteArray("%00");
    QTest::newRow("UTF-16 BE with BOM") << utf16(text, QStringConverter::Utf16BE) << "12" << "34"
                                        << QByteArray("%00");
    // Qt reads "@x,2" as a variant list and writes it back as "@@x", 2,
    // which it reads as a string list: both read as the same text.
    QTest::newRow("comma lists, one with an item like a Qt type")
        << QByteArray("[Silbenwerker]\nWin.Left=@x,2\nWin.Top=10, 20\n") << "@x, 2" << "10, 20"
        << QByteArray("@Invalid");
    // Found by the settings fuzzer: Qt writes a name with stray slashes as
    // the plain name, where it took the place of the value just saved.
    QTest::newRow("a key's name with slashes after it")
        << QByteArray("[Silbenwerker]\nSet.NumOfQuest//=x\nWin.Left=12\nWin.Top=34\n") << "12" << "34"
        << QByteArray("=x");
    // Found by the settings fuzzer: Qt decodes "@Variant(" values, which
    // set aside what their bytes claim (here 2 GB) and print warnings; an
    // empty list read as "", and once saved as "@Invalid()" as no value.
    // The program stores none: such lines are junk, also when escaped.
    QTest::newRow("empty variant list")
        << QByteArray("[Silbenwerker]\nWin.Left=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\nWin.Top=34\n") << "<none>"
        << "34" << QByteArray("@Variant");
    QTest::newRow("variant claiming 2 GB, escaped")
        << QByteArray("[Silbenwerker]\nWin.Left=\\x40Vari\\141nt(\\0\\0\\0\\x0c\\0\\x7e\\x7e\\x7e\\x7e)\nWin.Top=34\n")
        << "<none>" << "34" << QByteArray("Vari");
    // ...but a text holding it further on is a text like any other.
    QTest::newRow("variant further on in a text")
        << QByteArray("[Silbenwerker]\nWin.Left=\"3 @Variant(x\"\nWin.Top=a, @Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n")
        << "3 @Variant(x" << "<none>" << QByteArray("@Variant(\\");
    // Found by the settings fuzzer: Qt ends a line at a lone carriage
    // return too, takes a quoted line break and one after a backslash into
    // the line, and a quoted '=' into the name. A comment ends at its break.
    QTest::newRow("variant after a lone carriage return")
        << QByteArray("[Silbenwerker]\nWin.Top=34\rWin.Left=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n") << "<none>"
        << "34" << QByteArray("@Variant");
    QTest::newRow("variant after a quoted line break")
        << QByteArray("[Silbenwerker]\nWin.Left=\"\n\",@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\nWin.Top=34\n") << "<none>"
        << "34" << QByteArray("@Variant");
    QTest::newRow("variant on a continued line")
        << QByteArray("[Silbenwerker]\nWin.Left=\\\r\n@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\nWin.Top=34\n") << "<none>"
        << "34" << QByteArray("@Variant");
    QTest::newRow("variant after a quoted equals sign")
        << QByteArray("[Silbenwerker]\n\"zz=y\"=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\nWin.Top=34\n") << "<none>"
        << "34" << QByteArray("zz");
    QTest::newRow("variant after a comment holding a quote")
        << QByteArray("[Silbenwerker]\nWin.Left=12;\"\nWin.Top=@Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n") << "12"
        << "<none>" << QByteArray("@Variant");
    QTest::newRow("variant behind escapes of more digits")
        << QByteArray("[Silbenwerker]\nWin.Left=\\0100Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n"
                      "Win.Top=\\x10040Variant(\\0\\0\\0\\t\\0\\0\\0\\0\\0)\n")
        << "<none>" << "<none>" << QByteArray("Variant");
    // Found by the settings fuzzer: an escaped half of a surrogate pair
    // read as such and came back from the save as U+FFFD.
    QTest::newRow("escaped half of a surrogate pair")
        << QByteArray("[Silbenwerker]\nWin.Left=x\\xd800y\nWin.Top=34\n") << "<none>" << "34"
        << QByteArray("Win.Left");
    QTest::newRow("NUL junk left by a misread")
        << QByteArray("[General]\n%00W%00i%00n=@String(\\0\\x31)\n[Silbenwerker]\nWin.Top=34\n") << "<none>"
        << "34" << QByteArray("%00");
}

void SettingsFilesTest::foreignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, winLeft);
    QFETCH(QString, winTop);
    QFETCH(QByteArray, absent);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(kIni), content));
    {
        IniSettingsStore s(dir.path(), QStringLiteral("Quillmere"));
        QCOMPARE(s.GetSetting(kApp, QStringLiteral("Win.Left"), QStringLiteral("<none>")), winLeft);
        QCOMPARE(s.GetSetting(kApp, QStringLiteral("Win.Top"), QStringLiteral("<none>")), winTop);
        s.SaveSetting(kApp, QStringLiteral("Set.NumOfQuest"), QStringLiteral("250"));
        s.flush();
    }
    const QByteArray saved = readFile(dir.filePath(kIni));
    QVERIFY2(!saved.contains(absent), saved.constData());
    IniSettingsStore again(dir.path(), QStringLiteral("Quillmere"));
    QCOMPARE(again.GetSetting(kApp, QStringLiteral("Win.Left"), QStringLiteral("<none>")), winLeft);
    QCOMPARE(again.GetSetting(kApp, QStringLiteral("Win.Top"), QStringLiteral("<none>")), winTop);
    QCOMPARE(again.GetSetting(kApp, QStringLiteral("Set.NumOfQuest"), QString()), QStringLiteral("250"));
}

// A FIFO in place of the file would block the start for ever.
void SettingsFilesTest::fifoNotRead()
{
    QTemporaryDir dir;
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(kIni)).constData(), 0600) == 0);
    IniSettingsStore s(dir.path(), QStringLiteral("Quillmere"));
    QCOMPARE(s.GetSetting(kApp, QStringLiteral("Set.Speech"), QStringLiteral("1")), QStringLiteral("1"));
}

// The shutdown processes events between the position and the other keys:
// nothing may reach the file before the one flush.
void SettingsFilesTest::oneCommit()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(kIni);
    QVERIFY(writeFile(file, "[Silbenwerker]\nWin.Top=1\nSet.Speech=1\n"));
    const QByteArray before = readFile(file);
    IniSettingsStore s(dir.path(), QStringLiteral("Quillmere"));
    s.SaveSetting(kApp, QStringLiteral("Win.Top"), QStringLiteral("200"));
    QCOMPARE(s.GetSetting(kApp, QStringLiteral("Win.Top"), QString()), QStringLiteral("200"));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    QCOMPARE(readFile(file), before);
    s.SaveSetting(kApp, QStringLiteral("Set.Speech"), QStringLiteral("0"));
    s.flush();
    const QByteArray after = readFile(file);
    QVERIFY(after.contains("Win.Top=200"));
    QVERIFY(after.contains("Set.Speech=0"));
}

// Root with a user's configuration folder (su without "-", sudo -E): no
// save through a link, into a folder of another user or one others can
// write. The save is skipped as silently as a failed one.
void SettingsFilesTest::rootWrites_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    QTest::newRow("root's own folder") << "plain" << true;
    QTest::newRow("folder still to be made in root's folder") << "new-folder" << true;
    QTest::newRow("file is a link") << "link" << false;
    QTest::newRow("folder of another user") << "user-folder" << false;
    QTest::newRow("folder to be made in another user's folder") << "new-in-user-folder" << false;
    QTest::newRow("folder above owned by another user") << "user-parent" << false;
    QTest::newRow("folder writable by others") << "world-writable" << false;
    QTest::newRow("folder writable by its group") << "group-writable" << false;
    QTest::newRow("folder above writable by its group") << "group-writable-parent" << false;
    QTest::newRow("folder is a link to another user's folder") << "folder-link" << false;
}

void SettingsFilesTest::rootWrites()
{
    if (::geteuid() != 0)
        QSKIP("needs root");
    QFETCH(QString, how);
    QFETCH(bool, written);
    constexpr uid_t kUser = 4242;
    QTemporaryDir tmp;
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0755) == 0);
    const QString victim = tmp.filePath(QStringLiteral("victim"));
    QVERIFY(writeFile(victim, "root's file\n"));
    QString dir = tmp.filePath(QStringLiteral("config"));
    auto own = [](const QString& p, uid_t uid) {
        return ::lchown(QFile::encodeName(p).constData(), uid, uid) == 0;
    };
    if (how == QLatin1String("new-folder")) {
        dir = tmp.filePath(QStringLiteral("a/b"));
    } else if (how == QLatin1String("new-in-user-folder")) {
        QVERIFY(QDir().mkdir(tmp.filePath(QStringLiteral("home"))));
        QVERIFY(own(tmp.filePath(QStringLiteral("home")), kUser));
        dir = tmp.filePath(QStringLiteral("home/.config"));
    } else if (how == QLatin1String("user-parent")) {
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("home/.config"))));
        QVERIFY(own(tmp.filePath(QStringLiteral("home")), kUser));
        dir = tmp.filePath(QStringLiteral("home/.config"));
    } else if (how == QLatin1String("folder-link")) {
        QVERIFY(QDir().mkdir(tmp.filePath(QStringLiteral("home"))));
        QVERIFY(own(tmp.filePath(QStringLiteral("home")), kUser));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("home")), dir));
    } else {
        QVERIFY(QDir().mkdir(dir));
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
        if (how == QLatin1String("link"))
            QVERIFY(QFile::link(victim, dir + u'/' + kIni));
        else if (how == QLatin1String("user-folder"))
            QVERIFY(own(dir, kUser));
        else if (how == QLatin1String("world-writable"))
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), 01777) == 0);
        else if (how == QLatin1String("group-writable"))
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0775) == 0);
        else if (how == QLatin1String("group-writable-parent"))
            QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 0775) == 0);
    }

    QCOMPARE(IniSettingsStore::WriteAllowed(dir + u'/' + kIni, 0), written);
    {
        IniSettingsStore s(dir, QStringLiteral("Quillmere"));
        s.SaveSetting(kApp, QStringLiteral("Set.NumOfQuest"), QStringLiteral("250"));
        s.flush();
    }
    QCOMPARE(readFile(victim), QByteArray("root's file\n"));
    QCOMPARE(readFile(tmp.filePath(QStringLiteral("home/Quillmere.ini"))), QByteArray());
    const QFileInfo saved(dir + u'/' + kIni);
    QCOMPARE(saved.isFile() && !saved.isSymLink(), written);
    if (how == QLatin1String("new-in-user-folder"))
        QVERIFY(!QFileInfo::exists(dir));  // nothing made for root in there
}

// A user's own link (a dotfile manager's) is followed as before.
void SettingsFilesTest::userWritesThroughLink()
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("dotfiles.ini"));
    QVERIFY(writeFile(target, "[Silbenwerker]\nSet.Speech=1\n"));
    QVERIFY(QFile::link(target, tmp.filePath(kIni)));
    QVERIFY(IniSettingsStore::WriteAllowed(tmp.filePath(kIni), 1000));
    if (::geteuid() == 0)
        return;  // root's rule is tested above
    IniSettingsStore s(tmp.path(), QStringLiteral("Quillmere"));
    s.SaveSetting(kApp, QStringLiteral("Set.Speech"), QStringLiteral("0"));
    s.flush();
    QVERIFY(readFile(target).contains("Set.Speech=0"));
}

// Where the file lives, from the environment and the user database.
void SettingsFilesTest::configHome_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QByteArray>("userDb");
    QTest::addColumn<QString>("folder");
    QTest::newRow("XDG_CONFIG_HOME") << QByteArray("/x/cfg") << QByteArray("/home/u") << QByteArray("/home/u") << "/x/cfg";
    QTest::newRow("relative XDG_CONFIG_HOME ignored") << QByteArray("cfg") << QByteArray("/home/u") << QByteArray() << "/home/u/.config";
    QTest::newRow("empty XDG_CONFIG_HOME") << QByteArray() << QByteArray("/home/u") << QByteArray() << "/home/u/.config";
    QTest::newRow("root without HOME") << QByteArray() << QByteArray() << QByteArray("/root") << "/root/.config";
    QTest::newRow("relative HOME") << QByteArray() << QByteArray("u") << QByteArray("/home/u") << "/home/u/.config";
    QTest::newRow("home is /") << QByteArray() << QByteArray("/") << QByteArray() << "/.config";
    QTest::newRow("nothing absolute: no settings file") << QByteArray("c") << QByteArray() << QByteArray() << "";
}

void SettingsFilesTest::configHome()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, userDb);
    QFETCH(QString, folder);
    QCOMPARE(ConfigHome(xdg, home, userDb), folder);
}

QTEST_GUILESS_MAIN(SettingsFilesTest)
#include "tst_settings_files.moc"
