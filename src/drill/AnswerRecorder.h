#pragma once
#include <QDateTime>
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

// The drills a query of the record reads. A drill belongs to the script whose
// kana it asked, in the Romaji view too (the panel showed that script's kana
// then); the view is a second choice beside it.
struct DrillFilter {
    std::optional<int> script;       // 0 Hiragana, 1 Katakana; none: both
    std::optional<bool> romajiView;  // none: both views
};

struct DrillInfo {
    QDateTime started;
    int questions = 0;       // N
    int script = 0;          // 0 Hiragana, 1 Katakana
    int table = 0;           // 0 "Tabelle 1", 1 "Tabelle 2"
    bool romajiView = false;
    bool weakMode = false;   // drawn by "Schwächen üben"
};

// One click on a chart cell during a drill. A question may get several
// wrong clicks before the right one; each is one answer.
struct Answer {
    QDateTime at;
    int question = 0;  // position in the drill, 1..N
    int entry = 0;     // chart entry asked, 1..272
    int clicked = 0;   // chart entry clicked, 1..272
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
