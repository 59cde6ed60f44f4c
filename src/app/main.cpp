#include "platform/QtPlatform.h"
#include "platform/ResourceStore.h"
#include "sound/Sound.h"
#include "window/MainWindow.h"
#include "window/SettingsStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Until the sound device layer is wired in.
class SilentSound final : public sw::Sound {
public:
    void PlayResSound(const QString&, const QString&, int) override {}
    void StopSound() override {}
    void Wait(float) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Silbenwerker"));
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));

    // The interface is German whatever the locale: Qt's own buttons too.
    QTranslator qtText;
    if (qtText.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtText);

    sw::QtPlatform platform;
    sw::QtDialogs dialogs;
    SilentSound sound;
    sw::IniSettingsStore settings(platform.settingsDir(), QStringLiteral("Quillmere"));
    sw::MainWindow window({platform, dialogs, sound, sw::EmbeddedResources::instance()}, settings);
    if (!window.Load())
        return 0;
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
