#include "controls/FontMap.h"
#include "drill/Random.h"
#include "handwriting/KanaModel.h"
#include "handwriting/KanaRecognizer.h"
#include "lernstand/LernstandWindow.h"
#include "platform/QtPlatform.h"
#include "platform/ResourceStore.h"
#include "record/ProgramRecord.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"
#include "startup/Startup.h"
#include "window/MainWindow.h"
#include "window/ScreenFit.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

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

// Qt fixes its scale when the application object is made. Where the window
// does not fit at the desktop's scale, the object is made once more with a
// factor that brings the scale to the one chosen.
void RunAtFittingScale(std::optional<QApplication>& app, int& argc, std::vector<char*>& args)
{
    const sw::QtPlatform screen;
    const double desktop = screen.screenScale();
    const sw::ScreenFit fit = sw::FitScreen(screen.screenDevicePixels(), desktop, screen.availableDevicePixels());
    if (desktop <= 0 || std::abs(fit.scale - desktop) < 1e-6)
        return;
    bool ok = false;
    double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || factor <= 0)
        factor = 1.0;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * fit.scale / desktop, 'g', 17));
    app.reset();
    argc = static_cast<int>(args.size()) - 1;
    app.emplace(argc, args.data());
}

} // namespace

int main(int argc, char** argv)
{
    // The learning record's entry points. Any other argument is ignored, as
    // the window takes no command line.
    bool lernstand = false;
    bool schwaechen = false;
    bool schreiben = false;
    bool faellig = false;
    bool hoeren = false;
    bool tippen = false;
    for (int i = 1; i < argc; ++i) {
        hoeren = hoeren || std::strcmp(argv[i], "--hoeren") == 0;
        tippen = tippen || std::strcmp(argv[i], "--tippen") == 0;
        lernstand = lernstand || std::strcmp(argv[i], "--lernstand") == 0;
        schwaechen = schwaechen || std::strcmp(argv[i], "--schwaechen") == 0;
        schreiben = schreiben || std::strcmp(argv[i], "--schreiben") == 0;
        faellig = faellig || std::strcmp(argv[i], "--faellig") == 0;
    }

    // Fractional scales (1.25, 1.5, 1.75) as the desktop asks, not rounded.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Qt takes its own options out of argv; a second application object
    // gets them all again.
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    std::vector<char*> firstArgs = args;
    // fontconfig reads its configuration meanwhile: the start-up checks are
    // too short now to hide it after the application object.
    sw::FontMap::ConfigLoader fontConfig;
    std::optional<QApplication> app;
    qtHandler = qInstallMessageHandler(holdMessage);
    app.emplace(argc, firstArgs.data());
    RunAtFittingScale(app, argc, args);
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

    // The drill the program is started for: how it asks and where its
    // questions come from.
    // Both heard and typed: a dictation. Writing answers by hand whatever
    // else is asked for.
    const sw::DrillMode mode = schreiben ? sw::DrillMode::Write
                               : hoeren  ? (tippen ? sw::DrillMode::Dictation : sw::DrillMode::Listen)
                                         : (tippen ? sw::DrillMode::Type : sw::DrillMode::ShowClick);
    const sw::DrillKind kind{mode, faellig      ? sw::QuestionSource::Due
                                   : schwaechen ? sw::QuestionSource::Weak
                                                : sw::QuestionSource::Shuffle};

    sw::QtDialogs dialogs;
    // The record window needs neither the window's checks nor its sound.
    if (lernstand) {
        fontConfig.wait();
        return sw::RunLernstand(dialogs, sw::EmbeddedResources::instance());
    }

    sw::QtPlatform platform;
    sw::SdlWavePlayer player;
    sw::ResSound sound(sw::EmbeddedResources::instance(), player, platform);
    sw::ClockRandom random(platform, static_cast<quint64>(platform.now().toMSecsSinceEpoch()));
    sw::IniSettingsStore settings(platform.settingsDir(), QStringLiteral("Quillmere"));
    sw::ProgramRecord record;
    sw::KanaRecognizer recognizer;
    if (kind.mode == sw::DrillMode::Write)
        recognizer.open(sw::ShippedKanaModel());
    sw::IniSettingsStore reviewState(sw::LernstandStateFolder(sw::RecordStore::defaultPath()),
                                     QStringLiteral("lernstand"));
    const sw::ReviewSettings reviews = sw::ReadReviewSettings(reviewState);
    record.setRetention(reviews.retention);
    // The environment checks and the control-pack installation come first;
    // the window is loaded only when they let the program start.
    return sw::RunMain(dialogs, sw::EmbeddedResources::instance(), [&](const sw::StartupFlags& flags) {
        fontConfig.wait();
        sw::MainWindow window({platform, dialogs, sound, sw::EmbeddedResources::instance(), random}, settings, flags,
                              kind);
        dialogs.setOwner(&window);
        window.setRecorder(record);
        window.setWriting(recognizer);
        if (kind.source == sw::QuestionSource::Due)
            window.setDueQuestions([&](const QList<int>& pool, int n, int script, sw::DrillMode mode) {
                return record.dueQuestions(pool, n, script, mode, platform.utcMs(), reviews.newPerDay);
            });
        // Nothing due: the weak drill is offered instead.
        if (kind.source == sw::QuestionSource::Weak || kind.source == sw::QuestionSource::Due)
            window.setWeakQuestions([&](const QList<int>& pool, int n, const sw::DrillFilter& drills) {
                return record.weakQuestions(pool, n, drills, [&] { return random.Rnd(); });
            });
        if (!window.Load())
            return 0;
        QObject::connect(&*app, &QApplication::lastWindowClosed, &*app, &QApplication::quit);
        return app->exec();
    });
}
