#pragma once
#include "Form.h"
#include "Services.h"
#include "chart/KanaChart.h"
#include "drill/Drill.h"
#include "startup/StartupFlags.h"
#include "view/ChartView.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace sw {

class SettingsStore;

// Registers the bundled fonts; a base of the window, so that it runs before
// the controls are built: a control that lays out its text at once (the
// count field's "100") would otherwise keep a stand-in face.
struct FontsRegistered {
    FontsRegistered();
};

// frmMain: the program's only window. It owns the controls and the state
// and wires the subsystems together; their handlers live in their folders.
class MainWindow final : public QWidget, private FontsRegistered {
    Q_OBJECT
public:
    MainWindow(Services services, SettingsStore& settings, StartupFlags flags = {});
    ~MainWindow() override;

    // The start-up; false when the program must end (screen too small).
    bool Load();
    void LoadData();
    void Init();

private:
    Services s_;
    SettingsStore& settings_;
    StartupFlags flags_;

public:
    // Measured before the controls are built, which are placed in twips.
    int TwipsPerPixelX;
    int TwipsPerPixelY;
    bool NetbookMode = false;

    Form form;
    KanaChart chart;
    ChartView view;
    Drill drill;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Key preview: sees every key press of the window before its controls.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Unload();
    bool unloaded_ = false;
    // The key press being handed from control to parent, and its last stop.
    const QEvent* keyInFlight_ = nullptr;
    QPointer<QWidget> keyStop_;
};

} // namespace sw
