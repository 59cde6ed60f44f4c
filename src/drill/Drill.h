#pragma once
#include "TrainingControls.h"
#include "view/ChartControls.h"

#include <QList>
#include <QObject>

namespace sw {

class ChartView;
class Dialogs;
class Platform;
class Random;
class Sound;
struct KanaChart;

// Drills: start and stop, question drawing, answers, rating and the clock.
class Drill : public QObject {
    Q_OBJECT
public:
    Drill(TrainingControls& training, ChartControls& chart, ChartView& view, const KanaChart& kana, Sound& sound,
          Dialogs& dialogs, Platform& platform, Random& random);

    // Connects the start button, tMax, the chart cells and the timer.
    void connectControls();

    // Loaded from and saved to "Info.Select" by the window.
    bool SelectHintShown = false;

private:
    TrainingControls& t_;
    ChartControls& c_;
    ChartView& view_;
    const KanaChart& kana_;
    Sound& sound_;
    Dialogs& dialogs_;
    Platform& platform_;
    Random& random_;
};

} // namespace sw
