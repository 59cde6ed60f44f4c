#include "drill/Random.h"
#include "platform/QtPlatform.h"
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"
#include "startup/Startup.h"
#include "window/MainWindow.h"
#include "window/SettingsStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Silbenwerker"));
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QGuiApplication::setDesktopFileName(QStringLiteral("de.quillmere.Silbenwerker"));

    // The interface is German whatever the locale: Qt's own buttons too.
    QTranslator qtText;
    if (qtText.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtText);

    sw::QtPlatform platform;
    sw::QtDialogs dialogs;
    sw::SdlWavePlayer player;
    sw::ResSound sound(sw::EmbeddedResources::instance(), player, platform);
    sw::ClockRandom random(platform, static_cast<quint64>(platform.now().toMSecsSinceEpoch()));
    sw::IniSettingsStore settings(platform.settingsDir(), QStringLiteral("Quillmere"));
    // The environment checks and the control-pack installation come first;
    // the window is loaded only when they let the program start.
    return sw::RunMain(dialogs, sw::EmbeddedResources::instance(), [&](const sw::StartupFlags& flags) {
        sw::MainWindow window({platform, dialogs, sound, sw::EmbeddedResources::instance(), random}, settings,
                              sw::StartFlags{flags.AdminRights, flags.MachinePackFound});
        dialogs.setOwner(&window);
        if (!window.Load())
            return 0;
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        return app.exec();
    });
}
