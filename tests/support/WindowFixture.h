#pragma once
#include "Doubles.h"
#include "drill/Random.h"
#include "platform/ResourceStore.h"
#include "window/MainWindow.h"

#include <memory>

namespace sw::test {

// The real main window on test doubles. Construct, adjust the doubles or
// stored settings, then call load().
struct WindowFixture {
    FakePlatform platform;
    ScriptedDialogs dialogs;
    RecordingSound sound;
    MemorySettings settings;
    StartupFlags flags;
    ClockRandom random{platform};
    const ResourceStore* resources = &EmbeddedResources::instance();
    std::unique_ptr<MainWindow> window;

    MainWindow& create()
    {
        window = std::make_unique<MainWindow>(Services{platform, dialogs, sound, *resources, random}, settings, flags);
        return *window;
    }
    // Builds and starts the window; the sounds of the start-up are forgotten.
    MainWindow& load()
    {
        if (!window)
            create();
        window->Load();
        sound.calls.clear();
        return *window;
    }
    ChartControls& c() { return window->form.chart; }
    ChartView& view() { return window->view; }
};

} // namespace sw::test
