#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace sw {

// What the chart cells showed during a drill: the cells the learner clicked.
enum class ChartScript { Hiragana, Katakana, Romaji };

// The cells' script of a drill: the Romaji view shows romaji whatever the script.
constexpr ChartScript CellScript(int script, bool romajiView)
{
    return romajiView ? ChartScript::Romaji : (script == 1 ? ChartScript::Katakana : ChartScript::Hiragana);
}

// How a drill asks: the syllable is shown and the learner clicks its cell
// (the designed drill); only spoken, and its cell clicked ("Hören"); its
// kana shown and its romaji typed ("Tippen"); only spoken and its romaji
// typed (dictation); its romaji given and its kana written by hand
// ("Schreiben").
enum class DrillMode { ShowClick, Listen, Type, Dictation, Write };
// True if the mode's questions are only heard, or answered by typing.
constexpr bool Heard(DrillMode mode) { return mode == DrillMode::Listen || mode == DrillMode::Dictation; }
constexpr bool Typed(DrillMode mode) { return mode == DrillMode::Type || mode == DrillMode::Dictation; }
// Where a drill's questions come from: the shuffled pool, the pool
// weighted by the record ("Schwächen üben"), or the cards of the pool due
// for review ("Fällig heute"), in the drill's mode.
enum class QuestionSource { Shuffle, Weak, Due };

// The questions of a drill of the due cards, as the record found them.
struct DueQuestionList {
    QList<int> questions;  // the due ones first, then the new ones
    int due = 0;
    int fresh = 0;
    std::optional<QDate> nextDue;  // nothing to ask: the day the next card is due
};
// The kind of drill the program was started for, fixed for its run.
struct DrillKind {
    DrillMode mode = DrillMode::ShowClick;
    QuestionSource source = QuestionSource::Shuffle;
    friend bool operator==(const DrillKind&, const DrillKind&) = default;
};

// The drills a query of the record reads. A drill belongs to the script whose
// kana it asked, in the Romaji view too (the panel showed that script's kana
// then); the view is a second choice beside it.
struct DrillFilter {
    std::optional<int> script;       // 0 Hiragana, 1 Katakana; none: both
    std::optional<bool> romajiView;  // none: both views
    std::optional<DrillMode> mode;   // none: every mode
};

struct DrillInfo {
    QDateTime started;
    int questions = 0;       // N
    int script = 0;          // 0 Hiragana, 1 Katakana
    int table = 0;           // 0 "Tabelle 1", 1 "Tabelle 2"
    bool romajiView = false;
    DrillKind kind;          // how it asks, where its questions came from
};

// What an answer is: a clicked cell; later a typed text or a drawn kana.
enum class AnswerKind { Cell, Text, Drawing };

// One answer during a drill. A question may get several wrong answers
// before the right one; each is one answer.
struct Answer {
    QDateTime at;
    int question = 0;  // position in the drill, 1..N
    int entry = 0;     // chart entry asked, 1..272
    AnswerKind kind = AnswerKind::Cell;
    int clicked = 0;   // chart entry clicked, 1..272; a drawing's: the entry it was read as (0 none)
    QString text;      // the typed romaji; the drawn kana as read, then what was recognised
    bool right = false;
    qint64 ms = 0;     // from the question shown to this click
};

struct DrillOutcome {
    QDateTime ended;
    int errors = 0;
    double percent = 0;
    qint64 spanMs = 0;
    QString rating;
};

// What the drill tells the record. Calls never fail and never block for long:
// a record that cannot write simply stops recording.
class AnswerRecorder {
public:
    virtual ~AnswerRecorder() = default;
    virtual void drillStarted(const DrillInfo& info) = 0;
    virtual void answered(const Answer& answer) = 0;
    virtual void drillEnded(const DrillOutcome& outcome) = 0;
};

// The plain program records nothing.
class NullRecorder final : public AnswerRecorder {
public:
    void drillStarted(const DrillInfo&) override {}
    void answered(const Answer&) override {}
    void drillEnded(const DrillOutcome&) override {}
};

} // namespace sw
