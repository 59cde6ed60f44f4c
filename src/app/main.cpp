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
#include <QList>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Qt's messages while it connects to the display are held back: without a
// display it ends the process with a fatal message that speaks of
// reinstalling. The program says what is wrong instead, in one line.
QtMessageHandler qtHandler = nullptr;
QList<std::pair<QtMsgType, QString>> heldMessages;

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs("Silbenwerker: Keine grafische Anzeige gefunden. / No graphical display found.\n", stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, text});
}

} // namespace

int main(int argc, char** argv)
{
    qtHandler = qInstallMessageHandler(holdMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    // Connected after all: what Qt had to say goes out as it would have.
    if (qtHandler)
        for (const auto& [type, text] : std::as_const(heldMessages))
            qtHandler(type, QMessageLogContext(), text);
    heldMessages.clear();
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
        if (!window.Load())
            return 0;
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        return app.exec();
    });
}
