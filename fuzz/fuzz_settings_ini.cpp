// The settings file as the start-up reads it and the shutdown rewrites it,
// on any file content.
#include "FuzzSupport.h"
#include "window/SettingsRules.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const QString kMain = QStringLiteral("Silbenwerker");
const QString kSelect = QStringLiteral("Silbenwerker\\Select");

QStringList mainKeys()
{
    return {QStringLiteral("Win.Left"), QStringLiteral("Win.Top"), QStringLiteral("Set.System"),
            QStringLiteral("Set.Table"), QStringLiteral("Set.Romaji"), QStringLiteral("Set.Speech"),
            QStringLiteral("Set.NumOfQuest"), QStringLiteral("Info.Select")};
}

QStringList readAll(sw::SettingsStore& s)
{
    QStringList v;
    for (const QString& k : mainKeys())
        v << s.GetSetting(kMain, k, QStringLiteral("<none>"));
    for (int i = 0; i < 36; ++i)
        v << s.GetSetting(kSelect, QStringLiteral("Row.%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("<none>"));
    return v;
}

QTemporaryDir* dir;
int serial = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Every input is a file written, read, saved (with an fsync) and read
    // again, and the store works on copies in temporary folders: all in
    // memory where there is such a folder.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        qputenv("TMPDIR", "/dev/shm");
    static QCoreApplication app(*argc, *argv);
    dir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new name each time: QSettings caches files by name and time stamp.
    const QString app = QStringLiteral("Quillmere%1").arg(++serial);
    const QString file = dir->filePath(app + QStringLiteral(".ini"));
    {
        QFile f(file);
        SW_FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    QStringList before;
    {
        sw::IniSettingsStore store(dir->path(), app);
        before = readAll(store);
        for (const QString& v : before) {
            sw::SettingsRules::LeadingNumber(v);
            sw::SettingsRules::WindowPosition(v);
        }
        // What the shutdown does: write one key, flush.
        store.SaveSetting(kMain, QStringLiteral("Set.NumOfQuest"), QStringLiteral("250"));
        store.flush();
    }
    {
        sw::IniSettingsStore store(dir->path(), app);
        QStringList after = readAll(store);
        // The written key is there, and no other stored text changed.
        SW_FUZZ_CHECK(after[6] == QLatin1String("250"));
        before[6] = after[6];
        SW_FUZZ_CHECK(after == before);
    }
    QFile::remove(file);
    return 0;
}
