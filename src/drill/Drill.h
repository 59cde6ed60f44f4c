#pragma once
#include "AnswerCheck.h"
#include "DrillSession.h"
#include "TrainingControls.h"
#include "drill/WritingSurface.h"
#include "drill/AnswerRecorder.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>

namespace sw {

class DrillChart;
class KanaRecognizer;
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
//     -> Idle        the box is answered: after Yes the button is pressed
//                    again (-> SettingUp) once the last click has returned
enum class DrillState { Idle, SettingUp, Asking, Rating };

// The caption's mark of a drill kind after the version: "" for the plain
// drill.
QString KindCaption(const DrillKind& kind);

// Drills: start and stop, question drawing, answers, rating and the clock.
// The handlers are split by step into DrillControl.cpp, QuestionDrawing.cpp,
// AnswerHandling.cpp, ResultRating.cpp and DrillClock.cpp. The drill works
// on its own controls and on the chart only through DrillChart; what a
// running drill is lives in its session.
class Drill : public QObject {
    Q_OBJECT
public:
    Drill(TrainingControls& training, DrillChart& chart, Sound& sound, Dialogs& dialogs, Platform& platform,
          Random& random, DrillKind kind = {});

    const DrillKind& kind() const { return kind_; }

    // The learning record: told of every start, answer and end. The
    // recorder must outlive the drill; by default nothing is recorded.
    void setRecorder(AnswerRecorder& recorder) { recorder_ = &recorder; }
    // The weighting of "Schwächen üben", for a drill of that source: the
    // question list comes from here (pool, N, the drills like this one: its
    // script and view).
    using WeakQuestions = std::function<QList<int>(const QList<int>& pool, int n, const DrillFilter& drills)>;
    void setWeakQuestions(WeakQuestions weak) { weak_ = std::move(weak); }
    // The due cards of "Fällig heute", for a drill of that source (pool, N,
    // the script asked, the mode). When nothing is due, the learner may take
    // a weak drill instead.
    using DueQuestions = std::function<DueQuestionList(const QList<int>& pool, int n, int script, DrillMode mode)>;
    void setDueQuestions(DueQuestions due) { due_ = std::move(due); }

    // The drawing surface and the recogniser of a writing drill; both must
    // outlive the drill.
    void setWriting(WritingSurface& surface, const KanaRecognizer& recognizer);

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
    // The number of questions asked for: the leading digits of tMax, ""
    // counting 0. Read once at the start; the drill then counts its list.
    int N() const;

    // Question drawing.
    void NZufall();

    // Answers.
    void uc_Click(int Index);
    // The strokes of one kana sent from the drawing surface.
    void written(const WritingSurface::Strokes& strokes);
    // The keys of a drill that asks what is heard or typed, while it asks:
    // Space plays a heard question again; a typing drill takes the letters
    // (or kana) typed, Backspace, Escape (clears) and Enter (sends). True
    // if the key was taken.
    bool modeKey(int qtKey, const QString& text);
    // A click on the character panel plays a heard question again.
    void panelClicked();
    // What has been typed for the current question.
    const QString& typed() const { return typed_; }

    // End of a drill: rating and result box.
    void EndOfDrill();

    // The clock.
    void Timer1_Timer();

    DrillState state() const { return state_; }
    // A drill runs exactly while the start button is down: setting up or
    // asking.
    bool running() const;

    DrillSession session;
    // Loaded from and saved to "Info.Select" by the window.
    bool SelectHintShown = false;
    bool RomajiHintSkip = false;

private:
    bool startBranch();  // false: cancelled, the epilogue is skipped
    void stopBranch();
    void lockSettings(bool locked);
    QList<int> buildQuestions(int n, bool hiragana, ChartScript cells, DrillKind& kind);
    void startAgain();
    void replay();
    void sendTyped();
    // An answer of this kind given now: dated by the wall clock, timed from
    // the question shown by the monotonic one.
    Answer given(AnswerKind kind) const;
    void showTyped();

    TrainingControls& t_;
    DrillChart& chart_;
    const KanaChart& kana_;
    const AnswerCheck check_;
    Sound& sound_;
    Dialogs& dialogs_;
    Platform& platform_;
    Random& random_;

    DrillState state_ = DrillState::Idle;

    NullRecorder noRecord_;
    AnswerRecorder* recorder_ = &noRecord_;
    const DrillKind kind_;
    WeakQuestions weak_;
    WritingSurface* surface_ = nullptr;
    const KanaRecognizer* recognizer_ = nullptr;
    DueQuestions due_;
    QString typed_;
    bool kanaForMode_ = false;  // the Romaji view was turned off for this drill
};

// The boxes of "Fällig heute": nothing due now (and when the next card is,
// with the weak drill offered), and fewer due than the count asked for.
QString NothingDueText(const std::optional<QDate>& nextDue);
QString FewerDueText(const DueQuestionList& list, int n);

} // namespace sw
