#pragma once
#include "Services.h"

#include <QString>

namespace sw {

class MainWindow;
class SettingsStore;
struct StartupFlags;

// The window's load and unload handling: layout, screen check, settings
// restore and save, greeting and farewell.
class WindowStartup {
public:
    WindowStartup(MainWindow& w, Services s, SettingsStore& settings, const StartupFlags& flags);

    // false: the screen is too small and the program must end.
    bool Load();
    void Unload();

    static QString Caption(const StartupFlags& flags);
    static QString ScreenMessage(double w, double h);

private:
    void NetbookLayout(double screenW);
    void NormalLayout();
    void RestoreSettings();
    void SaveSettings();

    MainWindow& w_;
    Services s_;
    SettingsStore& settings_;
    const StartupFlags& flags_;
};

} // namespace sw
