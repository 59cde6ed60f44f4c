#pragma once
#include "AnswerCheck.h"
#include "drill/AnswerRecorder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace sw {

struct KanaChart;

// What the panel shows for a question only heard.
extern const QString kListenSign;

// What a question shows: the text of the character panel and the recording
// that speaks it ("" none).
struct Prompt {
    QString text;
    QString soundType;
    QString soundName;
};

// A running drill without its widgets: the questions and where it stands
// in them, the counters, the clock readings, its kind and what the cells
// show, and the answers given. The window's handlers ask it and show
// what it says.
class DrillSession {
public:
    QList<int> QuestionList;  // entry numbers, in asking order
    int CurEntry = 0;         // array index of the entry asked now
    int RestCount = 0;        // questions left, the current one included
    int ErrCount = 0;
    int ErrMark = -1;         // position in QuestionList whose error is counted; -1 none
    // The date and time of the start, for the record; the drill's durations
    // run from startMs on the monotonic clock, taken at the same moment.
    QDateTime StartTime;
    qint64 startMs = 0;
    qint64 shownMs = 0;       // the monotonic clock when the current question was shown

    DrillKind kind;
    ChartScript cells = ChartScript::Romaji;  // what the cells show; the chart is locked meanwhile
    bool hiragana = true;                     // the script asked
    QList<Answer> answers;                    // this drill's, in order
    // A written answer so far: the kana of the syllable taken as read, and
    // what was recognised of each. A syllable of two kana is written in turn.
    QString written;
    QStringList writtenDetails;

    // A new drill on these questions, however many the source gave: the
    // list is the count.
    void begin(const QList<int>& questions, DrillKind drillKind, ChartScript cellScript, bool hiraganaAsked);

    int questions() const { return static_cast<int>(QuestionList.size()); }
    // The position in QuestionList of the question asked now.
    int position() const { return questions() - RestCount; }

    enum class Next { Question, End, Nothing };
    // NZufall's count: one question fewer. Question: CurEntry is the next
    // one; End: the last was answered; Nothing: no question was there to
    // ask (RestCount stays 0).
    Next next();

    // What question CurEntry shows in the character panel.
    Prompt prompt(const KanaChart& kana) const;
    // True if the questions are spoken; else the right answers are.
    bool questionsSpoken() const;
    // The instruction above the character panel at the start.
    QString instruction() const;

    // Judges an answer to the current question and keeps it: the question
    // and the entry asked are filled in. A wrong one counts the question's
    // error, once per question.
    Answer answer(Answer a, const AnswerCheck& check);
};

} // namespace sw
