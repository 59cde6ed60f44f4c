#pragma once
#include "Doubles.h"
#include "drill/Random.h"
#include "platform/ResourceStore.h"
#include "window/MainWindow.h"
#include "writing/WritingPad.h"

#include <memory>

namespace sw::test {

// The window's private parts, for tests that look inside or play a drill.
struct WindowParts {
    static Form& form(MainWindow& w) { return w.form; }
    static KanaChart& chart(MainWindow& w) { return w.chart; }
    static ChartView& view(MainWindow& w) { return w.view; }
    static Drill& drill(MainWindow& w) { return w.drill; }
    static WritingPad* pad(MainWindow& w) { return w.pad_; }
    static bool netbookMode(const MainWindow& w) { return w.chrome.netbookMode(); }
};

// The real main window on test doubles. Construct, adjust the doubles or
// stored settings, then call load().
struct WindowFixture {
    FakePlatform platform;
    ScriptedDialogs dialogs;
    RecordingSound sound;
    MemorySettings settings;
    StartupFlags flags;
    DrillKind kind;
    ClockRandom random{platform};
    const ResourceStore* resources = &EmbeddedResources::instance();
    std::unique_ptr<MainWindow> window;

    MainWindow& create()
    {
        window = std::make_unique<MainWindow>(Services{platform, dialogs, sound, *resources, random}, settings, flags, kind);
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
    Form& form() { return WindowParts::form(*window); }
    ChartControls& c() { return form().chart; }
    KanaChart& chart() { return WindowParts::chart(*window); }
    ChartView& view() { return WindowParts::view(*window); }
    Drill& drill() { return WindowParts::drill(*window); }
};

} // namespace sw::test
