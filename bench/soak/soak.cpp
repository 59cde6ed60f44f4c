// Soak: the real main window in-process (offscreen), real sound on SDL's
// dummy driver. A drill of 1000 questions, then 20 more back to back through
// the result box's "Ja"; every answer is a mouse click on the right cell.
// Reports resident memory after the first and the last drill and the time
// per answer click; fails when a drill did not ask exactly N questions or
// memory grew by 5 % or more.
#include "Doubles.h"
#include "WindowFixture.h"
#include "drill/Random.h"
#include "platform/QtPlatform.h"
#include "platform/ResourceStore.h"
#include "sound/ResSound.h"
#include "sound/SdlWavePlayer.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The real clock and sleep; the offscreen screen is too small for the window.
class SoakPlatform final : public sw::Platform {
public:
    QDateTime now() const override { return real.now(); }
    qint64 monotonicMs() const override { return real.monotonicMs(); }
    void sleepMs(int ms) override { real.sleepMs(ms); }
    void processEvents() override { real.processEvents(); }
    void post(QObject* context, std::function<void()> f) override { real.post(context, std::move(f)); }
    void beep() override {}
    QSize screenSize() const override { return {1280, 1024}; }
    double logicalDpiX() const override { return 96; }
    double logicalDpiY() const override { return 96; }
    QString settingsDir() const override { return {}; }

private:
    sw::QtPlatform real;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const int n = 1000;
    const int drills = argc > 1 ? std::max(2, atoi(argv[1])) : 21;

    SoakPlatform platform;
    sw::test::ScriptedDialogs dialogs;
    sw::SdlWavePlayer player;
    sw::ResSound sound(sw::EmbeddedResources::instance(), player, platform);
    sw::ClockRandom random(platform);
    sw::test::MemorySettings settings;
    settings.values = {{"Silbenwerker/Set.NumOfQuest", QString::number(n)},
                       {"Silbenwerker/Info.Select", "1"},
                       {"Silbenwerker/Set.Romaji", "1"}};
    for (int r = 0; r < 16; ++r)
        settings.values.insert(QStringLiteral("Silbenwerker\\Select/Row.%1").arg(r, 2, 10, QChar('0')), "1");
    settings.values.insert("Silbenwerker\\Select/Row.34", "1");

    sw::MainWindow w({platform, dialogs, sound, sw::EmbeddedResources::instance(), random}, settings);
    if (!w.Load())
        return 1;

    int answered = 0, finished = 0;
    QList<int> asked;
    long rssFirst = 0, rssLast = 0;
    dialogs.answer = [&](const sw::test::ShownBox& box) {
        if (box.title != QLatin1String(" ERGEBNIS:"))
            return box.defaultButton;
        asked << answered;
        answered = 0;
        ++finished;
        if (finished == 1)
            rssFirst = residentKb();
        rssLast = residentKb();
        return finished < drills ? sw::MsgResult::Yes : sw::MsgResult::No;
    };

    QList<double> clickUs;
    sw::Form& form = sw::test::WindowParts::form(w);
    sw::Drill& drill = sw::test::WindowParts::drill(w);
    form.ckStart->setValue(1);
    QElapsedTimer total;
    total.start();
    while (drill.running()) {
        sw::UniButton* cell = form.chart.uc[drill.session.CurEntry + 1];
        const int before = finished;
        ++answered;
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(cell, Qt::LeftButton);
        const qint64 ns = t.nsecsElapsed();
        // Yes in the result box starts the next drill from the event loop.
        if (!drill.running())
            QCoreApplication::processEvents();
        if (finished == before)  // drill endings include the result and its pauses
            clickUs << ns / 1000.0;
    }
    std::sort(clickUs.begin(), clickUs.end());
    const double median = clickUs.isEmpty() ? 0 : clickUs[clickUs.size() / 2];
    double sum = 0;
    for (double v : clickUs)
        sum += v;

    bool ok = asked.size() == drills;
    for (int a : asked)
        ok = ok && a == n;
    const double growth = rssFirst > 0 ? 100.0 * (rssLast - rssFirst) / rssFirst : 100;
    std::printf("drills: %lld of %d questions each (all exact: %s), %.1f s in all\n",
                static_cast<long long>(asked.size()), n, ok ? "yes" : "NO", total.elapsed() / 1000.0);
    std::printf("resident memory after drill 1: %ld kB, after drill %d: %ld kB (%+.2f %%)\n", rssFirst, drills,
                rssLast, growth);
    std::printf("answer click: median %.1f us, mean %.1f us over %lld clicks\n", median,
                clickUs.isEmpty() ? 0.0 : sum / clickUs.size(), static_cast<long long>(clickUs.size()));
    return ok && growth < 5.0 ? 0 : 1;
}
