#pragma once
#include "Services.h"
#include "SettingsTable.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>

namespace sw {

class ChartView;
class MainWindow;
class SettingsStore;
class WindowChrome;
struct DrillKind;
struct Form;
struct ScreenMetrics;
struct StartupFlags;

// The window's load and unload handling: layout, screen check, settings
// restore and save, greeting and farewell.
class WindowStartup {
public:
    // The parts of the window the start-up lays out and restores.
    struct Parts {
        Form& form;
        ChartView& view;
        WindowChrome& chrome;
        bool& selectHintShown;
        const ScreenMetrics& metrics;
    };

    WindowStartup(MainWindow& w, Parts parts, Services s, SettingsStore& settings, const StartupFlags& flags,
                  const DrillKind& kind);

    // false: the screen is too small and the program must end.
    bool Load();
    void Unload();

    // The window's caption: the start-up's marks, the version, the drill's kind.
    static QString Caption(const StartupFlags& flags);
    static QString Caption(const StartupFlags& flags, const DrillKind& kind);
    static QString ScreenMessage(double w, double h);

private:
    void NetbookLayout(double screenW);
    void NormalLayout();
    // Scaled: the shown window's frame is moved wholly onto the available
    // area; false while no frame is known.
    bool FrameOntoArea();
    SettingsTarget target();
    bool scaled() const;
    QRect areaFor(const QRect& frame) const;
    void placeAt(QPoint at);
    QPointF positionToStore() const;

    MainWindow& w_;
    Parts p_;
    Services s_;
    SettingsStore& settings_;
    const StartupFlags& flags_;
    const DrillKind& kind_;
    // Where the start-up put the window's frame corner, and the stored
    // numbers that place came from unchanged (none once it had to be moved).
    QPoint placed_;
    std::optional<QPointF> stored_;
};

} // namespace sw
