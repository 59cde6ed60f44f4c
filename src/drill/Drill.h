#pragma once
#include "TrainingControls.h"
#include "view/ChartControls.h"

#include <QDateTime>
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
// The handlers are split by step into DrillControl.cpp, QuestionDrawing.cpp,
// AnswerHandling.cpp, ResultRating.cpp and DrillClock.cpp.
class Drill : public QObject {
    Q_OBJECT
public:
    Drill(TrainingControls& training, ChartControls& chart, ChartView& view, const KanaChart& kana, Sound& sound,
          Dialogs& dialogs, Platform& platform, Random& random);

    // Connects the start button, tMax, the chart cells and the timer, and
    // starts the timer for the life of the window.
    void connectControls();

    // Start and stop.
    void ckStart_Click();
    void tMax_KeyPress(int& KeyAscii);
    void tMax_GotFocus();
    void tMax_Change();
    void tMax_Validate();
    // The number of questions: the leading digits of tMax, "" counting 0.
    int N() const;

    // Question drawing.
    void NZufall();

    // Answers.
    void uc_Click(int Index);

    // End of a drill: rating and result box.
    void EndOfDrill();

    // The clock.
    void Timer1_Timer();

    // A drill runs exactly while the start button is down.
    bool running() const;

    QList<int> QuestionList;
    int CurEntry = 0;      // array index of the entry asked now
    int RestCount = 0;     // questions left, the current one included
    int ErrCount = 0;
    int ErrMark = -1;      // position in QuestionList whose error is counted; -1 none
    QDateTime StartTime;
    // Loaded from and saved to "Info.Select" by the window.
    bool SelectHintShown = false;
    bool RomajiHintSkip = false;

private:
    bool startBranch();  // false: cancelled, the epilogue is skipped
    void stopBranch();
    void lockSettings(bool locked);
    void buildQuestions();

    TrainingControls& t_;
    ChartControls& c_;
    ChartView& view_;
    const KanaChart& kana_;
    Sound& sound_;
    Dialogs& dialogs_;
    Platform& platform_;
    Random& random_;

    // True while the start branch sets up a new drill; it lets events run
    // then, and cell clicks arriving meanwhile would meet the last drill's
    // list and counters.
    bool settingUp_ = false;
};

} // namespace sw
