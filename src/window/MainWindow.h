#pragma once
#include "Chrome.h"
#include "Form.h"
#include "Services.h"
#include "WindowStartup.h"
#include "chart/KanaChart.h"
#include "drill/Drill.h"
#include "startup/StartupFlags.h"
#include "view/ChartView.h"
#include "platform/PracticeMenu.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QMouseEvent;

#include <memory>

namespace sw {

class KanaRecognizer;
class SettingsStore;
class WritingPad;

// Registers the bundled fonts; a base of the window, so that it runs before
// the controls are built: a control that lays out its text at once (the
// count field's "100") would otherwise keep a stand-in face.
struct FontsRegistered {
    FontsRegistered();
};

namespace test {
struct WindowParts;
}

// frmMain: the program's only window. It owns the controls, the state and
// the subsystems and wires them together; their handlers live in their
// folders and get only the parts they work on.
class MainWindow final : public QWidget, private FontsRegistered {
    Q_OBJECT
public:
    // kind: the drill the program was started for.
    MainWindow(Services services, SettingsStore& settings, StartupFlags flags = {}, DrillKind kind = {});
    ~MainWindow() override;

    // The start-up; false when the program must end (screen too small).
    bool Load();
    void LoadData();
    void Init();

    // The learning record of the drills and the weighting of "Schwächen
    // üben" (for a window of that kind); by default nothing is recorded.
    void setRecorder(AnswerRecorder& recorder) { drill.setRecorder(recorder); }
    void setWeakQuestions(Drill::WeakQuestions weak) { drill.setWeakQuestions(std::move(weak)); }
    // The recogniser of a writing window: the character panel becomes its
    // drawing surface. Before Load; the recogniser must outlive the window.
    void setWriting(const KanaRecognizer& recognizer);
    // The due cards of "Fällig heute".
    void setDueQuestions(Drill::DueQuestions due) { drill.setDueQuestions(std::move(due)); }

    // Where the context menu starts the program; by default the program itself.
    void setStarter(ProgramStarter& starter) { starter_ = &starter; }
    // The context menu of the window's background and character panel: the
    // record window, and a new run in each way to practise, which this
    // window makes way for. None while a drill runs.
    std::unique_ptr<QMenu> contextMenu();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Key preview: sees every key press of the window before its controls.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Tests reach the parts through their fixture.
    friend struct test::WindowParts;

    void Unload();
    // A left click on the character panel, for the drill; never taken.
    bool panelPress(QObject* watched, QMouseEvent* e);

    Services s_;
    SettingsStore& settings_;
    StartupFlags flags_;
    const DrillKind kind_;
    // Measured once, before the controls are built, which are placed in twips.
    const ScreenMetrics& metrics;

    Form form;
    KanaChart chart;
    ChartView view;
    Drill drill;
    WindowChrome chrome;
    WindowStartup startup;
    WritingPad* pad_ = nullptr;  // a writing window's, owned by the panel

    bool unloaded_ = false;
    QtProgramStarter ownStarter_;
    ProgramStarter* starter_ = &ownStarter_;
    // The key press being handed from control to parent, and its last stop.
    const QEvent* keyInFlight_ = nullptr;
    QPointer<QWidget> keyStop_;
};

} // namespace sw
