#pragma once
#include "TrainingControls.h"
#include "drill/AnswerRecorder.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

namespace sw {

class DrillChart;
class Dialogs;
class Platform;
class Random;
class Sound;
struct KanaChart;

// Where a drill stands. Only the start button's click handling moves it
// between idle and a running drill: pressing the button (by hand, or from
// the result box) runs the start branch, releasing it the stop branch; a
// drill runs exactly while the button is down.
//
//   Idle       button up. Cell clicks are look-ups.
//     -> SettingUp   the button is pressed and a row of the shown table is on
//   SettingUp  button down, the start branch runs: hints, lock, question list,
//              counters, start sound, instruction. Cell clicks are ignored
//              and the clock shows no time yet.
//     -> Idle        the range hint is answered Yes
//     -> Asking      the first question is drawn
//   Asking     button down, a question is shown. Cell clicks are answers.
//     -> Idle        the button is released by hand (stop branch)
//     -> Rating      the last question is answered: the end of the drill
//                    releases the button (stop branch) and rates
//   Rating     button up, the rating is played and the result box is open.
//     -> Idle        the box is answered No
//     -> SettingUp   the box is answered Yes: the button is pressed again
enum class DrillState { Idle, SettingUp, Asking, Rating };

// Drills: start and stop, question drawing, answers, rating and the clock.
// The handlers are split by step into DrillControl.cpp, QuestionDrawing.cpp,
// AnswerHandling.cpp, ResultRating.cpp and DrillClock.cpp. The drill works
// on its own controls and on the chart only through DrillChart.
class Drill : public QObject {
    Q_OBJECT
public:
    Drill(TrainingControls& training, DrillChart& chart, Sound& sound, Dialogs& dialogs, Platform& platform,
          Random& random);

    // The learning record: told of every start, answer and end. The
    // recorder must outlive the drill; by default nothing is recorded.
    void setRecorder(AnswerRecorder& recorder) { recorder_ = &recorder; }
    // "Schwächen üben": the question list comes from here (pool, N, the
    // drills like this one: its script and view) instead of the shuffle.
    // Empty: the plain drill.
    using WeakQuestions = std::function<QList<int>(const QList<int>& pool, int n, const DrillFilter& drills)>;
    void setWeakQuestions(WeakQuestions weak) { weak_ = std::move(weak); }

    // Connects the start button, tMax and the timer, and starts the timer
    // for the life of the window. The chart's cells come in through
    // uc_Click.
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

    DrillState state() const { return state_; }
    // A drill runs exactly while the start button is down: setting up or
    // asking.
    bool running() const;

    QList<int> QuestionList;
    int CurEntry = 0;      // array index of the entry asked now
    int RestCount = 0;     // questions left, the current one included
    int ErrCount = 0;
    int ErrMark = -1;      // position in QuestionList whose error is counted; -1 none
    // The date and time of the start, for the record; the drill's durations
    // run from startMs_ on the monotonic clock, taken at the same moment.
    QDateTime StartTime;
    // Loaded from and saved to "Info.Select" by the window.
    bool SelectHintShown = false;
    bool RomajiHintSkip = false;

private:
    bool startBranch();  // false: cancelled, the epilogue is skipped
    void stopBranch();
    void lockSettings(bool locked);
    void buildQuestions();
    void recordAnswer(int clicked);

    TrainingControls& t_;
    DrillChart& chart_;
    const KanaChart& kana_;
    Sound& sound_;
    Dialogs& dialogs_;
    Platform& platform_;
    Random& random_;

    DrillState state_ = DrillState::Idle;

    NullRecorder noRecord_;
    AnswerRecorder* recorder_ = &noRecord_;
    WeakQuestions weak_;
    qint64 startMs_ = 0;  // the monotonic clock at StartTime
    qint64 shownMs_ = 0;  // the monotonic clock when the current question was shown
};

} // namespace sw
