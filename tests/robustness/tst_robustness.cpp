// Bad input and a hostile machine: damaged or huge settings files, folders
// that cannot be written, a second instance, no audio device, no Japanese
// font. The registry files have their own file.
// Nothing may crash, nothing already stored may be lost, and what fails
// silently stays silent.
#include "WindowFixture.h"
#include "system/RegistryFile.h"
#include "registry/Registry.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace sw;
using namespace sw::test;
using namespace std::string_literals;

namespace {

const QString kApp = QStringLiteral("Silbenwerker");
const QString kSel = QStringLiteral("Silbenwerker\\Select");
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

QString rowKey(int i)
{
    return QStringLiteral("Row.%1").arg(i, 2, 10, QLatin1Char('0'));
}

// The 44 keys the shutdown writes, as "section/key=text".
QStringList storedKeys(const QString& dir)
{
    IniSettingsStore s(dir, QStringLiteral("Quillmere"));
    QStringList out;
    for (const char* k : {"Win.Left", "Win.Top", "Set.System", "Set.Table", "Set.Romaji", "Set.Speech",
                          "Set.NumOfQuest", "Info.Select"}) {
        const QString v = s.GetSetting(kApp, QLatin1String(k), QStringLiteral("<missing>"));
        out << kApp + u'/' + QLatin1String(k) + u'=' + v;
    }
    for (int i = 0; i < 36; ++i)
        out << kSel + u'/' + rowKey(i) + u'=' + s.GetSetting(kSel, rowKey(i), QStringLiteral("<missing>"));
    return out;
}

// The real window on the fixture's doubles, but with the settings file.
struct IniWindow {
    WindowFixture fx;
    IniSettingsStore ini;
    std::unique_ptr<MainWindow> w;
    explicit IniWindow(const QString& dir) : ini(dir, QStringLiteral("Quillmere"))
    {
        w = std::make_unique<MainWindow>(Services{fx.platform, fx.dialogs, fx.sound, *fx.resources, fx.random}, ini,
                                         fx.flags);
    }
};

// A small tmpfs for the cases that need a folder root cannot write to.
struct Mount {
    QTemporaryDir dir;
    bool mounted = false;
    explicit Mount(const QString& options)
    {
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                               QStringLiteral("-o"), options,
                                                               QStringLiteral("tmpfs"), dir.path()}) == 0;
    }
    bool remount(const QString& options)
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,") + options, dir.path()}) == 0;
    }
    ~Mount()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir.path()});
    }
};

// Fills the file system of dir until nothing more fits.
void fill(const QString& dir)
{
    QFile f(dir + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(512, 'x');
    while (f.write(block) == block.size() && f.flush()) {
    }
    f.close();
    // Small files still find room in a half-used block: fill those too.
    for (int i = 0; i < 64; ++i) {
        QFile g(dir + QStringLiteral("/filler%1").arg(i));
        if (!g.open(QIODevice::WriteOnly) || g.write("x", 1) != 1 || !g.flush())
            break;
    }
}

// Everything written to stdout and stderr while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = dup(1);
        err_ = dup(2);
        dup2(file_.handle(), 1);
        dup2(file_.handle(), 2);
    }
    // A failed check returns early: the terminal gets its output back.
    ~CapturedOutput() { finish(); }
    QByteArray finish()
    {
        if (out_ < 0)
            return {};
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
        out_ = err_ = -1;
        file_.seek(0);
        return file_.readAll();
    }

private:
    QTemporaryFile file_;
    int out_ = -1, err_ = -1;
};

} // namespace

class RobustnessTest : public QObject {
    Q_OBJECT

private slots:
    void settingsFile_data();
    void settingsFile();
    void failedSave_data();
    void failedSave();
    void secondInstance();
    void noAudioDevice();
    void noJapaneseFont();
};

// The start-up reads what it can of a bad settings file and the shutdown
// stores a clean one; a value the file still holds is kept.
void RobustnessTest::settingsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<QString>("numOfQuest");  // restored into tMax and stored again

    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator rng(7);
    for (char& c : noise)
        c = static_cast<char>(rng.bounded(256));
    QTest::newRow("random bytes") << noise << false << "100";

    QByteArray big = "[Silbenwerker]\nSet.NumOfQuest=250\n[Junk]\n";
    while (big.size() < 10 * 1024 * 1024)
        big += "k" + QByteArray::number(big.size()) + "=" + QByteArray(100, 'v') + "\n";
    QTest::newRow("10 MB") << big << false << "250";

    QTest::newRow("directory in its place") << QByteArray() << true << "100";
    QTest::newRow("NULs around a good line")
        << QByteArray("\0\0\0\n[Silbenwerker]\nSet.NumOfQuest=42\n\0\xff\n", 40) << false << "42";
}

void RobustnessTest::settingsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, isDirectory);
    QFETCH(QString, numOfQuest);
    QTemporaryDir dir;
    const QString file = dir.filePath(kIni);
    if (isDirectory) {
        QVERIFY(QDir().mkdir(file));
        QVERIFY(writeFile(file + QStringLiteral("/inside"), "kept"));
    } else {
        QVERIFY(writeFile(file, content));
    }

    {
        CapturedOutput output;
        IniWindow iw(dir.path());
        QVERIFY(iw.w->Load());
        QCOMPARE(WindowParts::form(*iw.w).tMax->Text(), numOfQuest);
        iw.w->close();
        QVERIFY(iw.fx.dialogs.shown.isEmpty());
        QCOMPARE(output.finish(), QByteArray());
    }

    if (isDirectory) {
        // Nothing to store into, and nothing of the folder is touched.
        QVERIFY(QFileInfo(file).isDir());
        QCOMPARE(readFile(file + QStringLiteral("/inside")), QByteArray("kept"));
        return;
    }
    const QStringList stored = storedKeys(dir.path());
    QVERIFY2(!stored.join(u'\n').contains(QLatin1String("<missing>")), qPrintable(stored.join(u'\n')));
    QVERIFY(stored.contains(kApp + QStringLiteral("/Set.NumOfQuest=") + numOfQuest));
}

// A save that cannot be written leaves the previous files as they were,
// both the settings and the machine's hive file, and says nothing.
void RobustnessTest::failedSave_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("full disk") << "full";
}

void RobustnessTest::failedSave()
{
    QFETCH(QString, how);
    Mount m(QStringLiteral("size=64k,mode=0755"));
    if (!m.mounted)
        QSKIP("mounting a tmpfs needs root");
    const QString dir = m.dir.path();
    {
        IniSettingsStore s(dir, QStringLiteral("Quillmere"));
        s.SaveSetting(kApp, QStringLiteral("Set.NumOfQuest"), QStringLiteral("250"));
        s.SaveSetting(kSel, QStringLiteral("Row.11"), QStringLiteral("1"));
        s.flush();
    }
    FileHiveStorage hives(dir.toStdString(), dir.toStdString());
    {
        HiveRegistry reg(hives);
        RegWrite(reg, R"(HKLM\Software\Classes\TypeLib\{D0D653FB}\1.5\0\win32\)", "C:\\Windows\\UniBoxVB12.ocx");
    }
    const QByteArray settingsBefore = readFile(dir + u'/' + kIni);
    const QByteArray hiveBefore = readFile(QString::fromStdString(hives.FileOf(HiveId::Machine)));
    QVERIFY(settingsBefore.contains("250"));
    QVERIFY(!hiveBefore.isEmpty());

    if (how == QLatin1String("read-only"))
        QVERIFY(m.remount(QStringLiteral("ro")));
    else
        fill(dir);

    CapturedOutput output;
    {
        IniWindow iw(dir);
        QVERIFY(iw.w->Load());
        QCOMPARE(WindowParts::form(*iw.w).tMax->Text(), QStringLiteral("250"));
        WindowParts::form(*iw.w).tMax->setText(QStringLiteral("300"));
        iw.w->close();
        QVERIFY(iw.fx.dialogs.shown.isEmpty());
    }
    HiveRegistry reg(hives);
    RegWrite(reg, R"(HKLM\Software\Classes\.!Check)", "probe");
    QCOMPARE(output.finish(), QByteArray());
    QCOMPARE(RegRead(reg, R"(HKLM\Software\Classes\.!Check)").describe(), "Empty"s);
    QCOMPARE(RegRead(reg, R"(HKLM\Software\Classes\.!Check)", kRegDeleteValue).describe(), "Boolean:false"s);
    QCOMPARE(reg.OpenHandles(), std::size_t(0));

    QCOMPARE(readFile(dir + u'/' + kIni), settingsBefore);
    QCOMPARE(readFile(QString::fromStdString(hives.FileOf(HiveId::Machine))), hiveBefore);
    QCOMPARE(RegRead(reg, R"(HKLM\Software\Classes\TypeLib\{D0D653FB}\1.5\0\win32\)").describe(),
             "Text:C:\\Windows\\UniBoxVB12.ocx"s);
}

// Two programs closing at the same moment: the file stays whole, every key
// is there and each holds what one of them wrote.
void RobustnessTest::secondInstance()
{
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    QProcess a, b;
    a.start(self, {QStringLiteral("--write-settings"), dir.path(), QStringLiteral("1")});
    b.start(self, {QStringLiteral("--write-settings"), dir.path(), QStringLiteral("2")});
    QVERIFY(a.waitForFinished(60000) && b.waitForFinished(60000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    QCOMPARE(a.readAll() + b.readAll(), QByteArray());

    const QStringList stored = storedKeys(dir.path());
    for (const QString& line : stored) {
        const QString v = line.section(u'=', 1);
        QVERIFY2(v == QLatin1String("1") || v == QLatin1String("2"), qPrintable(line));
    }
    QVERIFY(!QFileInfo::exists(dir.filePath(kIni + QStringLiteral(".lock"))));
}

// No audio device: the whole program runs through start, a click and close
// with speech on, and prints nothing.
void RobustnessTest::noAudioDevice()
{
    qputenv("SDL_AUDIODRIVER", "nonexistent");
    CapturedOutput output;
    {
        WindowFixture fx;
        SdlWavePlayer player;
        ResSound sound(*fx.resources, player, fx.platform);
        MainWindow w(Services{fx.platform, fx.dialogs, sound, *fx.resources, fx.random}, fx.settings, fx.flags);
        QVERIFY(w.Load());
        QVERIFY(WindowParts::view(w).speechOn());
        WindowParts::form(w).chart.uc[1]->click();
        w.close();
        QVERIFY(fx.dialogs.shown.isEmpty());
    }
    QCOMPARE(output.finish(), QByteArray());
    qunsetenv("SDL_AUDIODRIVER");
}

// No Japanese font installed: the window starts and every cell it shows
// has its caption, in a font that can draw the Romaji and German texts.
void RobustnessTest::noJapaneseFont()
{
    if (!qEnvironmentVariableIsSet("SW_ROBUSTNESS_NO_CJK"))
        QSKIP("runs as its own test, with a font configuration without Japanese fonts");
    QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).isEmpty(),
             qPrintable(QFontDatabase::families(QFontDatabase::Japanese).join(u',')));

    WindowFixture fx;
    QVERIFY(fx.load().isVisible());
    QVERIFY(fx.dialogs.shown.isEmpty());
    const KanaChart& chart = fx.chart();
    for (int k = 1; k <= 128; ++k)
        QCOMPARE(fx.c().uc[k]->Caption(), chart.hira(k - 1));  // Hiragana at first start

    fx.c().uckRoma->click();  // the Romaji view
    for (int k = 1; k <= 128; ++k) {
        if (chart.hira(k - 1).isEmpty())
            continue;  // not shown with Hiragana
        const QString caption = fx.c().uc[k]->Caption();
        QCOMPARE(caption, chart.roma(k - 1));
        const QFontMetrics fm(fx.c().uc[k]->font());
        for (const QChar c : caption)
            QVERIFY2(fm.inFont(c), qPrintable(caption));
    }
    const QString german = fx.form().lSystem->Caption();
    const QFontMetrics fm(fx.form().lSystem->font());
    for (const QChar c : german)
        QVERIFY2(c.isSpace() || fm.inFont(c), qPrintable(german));
}

// The child of secondInstance: one program's shutdown, many times over.
static int writeSettings(const QString& dir, const QString& value)
{
    for (int round = 0; round < 40; ++round) {
        IniSettingsStore s(dir, QStringLiteral("Quillmere"));
        for (const char* k : {"Win.Top", "Win.Left", "Set.Romaji", "Set.Speech", "Set.System", "Set.Table",
                              "Set.NumOfQuest", "Info.Select"})
            s.SaveSetting(kApp, QLatin1String(k), value);
        for (int i = 0; i < 36; ++i)
            s.SaveSetting(kSel, rowKey(i), value);
        s.flush();
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--write-settings") == 0) {
        QCoreApplication app(argc, argv);
        return writeSettings(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    RobustnessTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_robustness.moc"
