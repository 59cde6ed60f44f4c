/*
 * Walks a fixed list of questions and judges the answers, without touching a widget or playing a
 * sound. begin() loads the list, next() moves on by one entry, and prompt() and answer() work on
 * that entry through CurEntry and position(). So begin() comes first, and next() must have
 * returned Question before the other two are used.
 */
#include "DrillSession.h"

#include "chart/KanaChart.h"

namespace sw {

void DrillSession::begin(const QList<int>& questions, DrillKind drillKind, ChartScript cellScript, bool hiraganaAsked)
{
    QuestionList = questions;
    kind = drillKind;
    cells = cellScript;
    hiragana = hiraganaAsked;
    ErrCount = 0;
    ErrMark = -1;
    answers.clear();
    written.clear();
    writtenDetails.clear();
    // One more than the list holds, because next() counts down before it looks: with 3 questions
    // RestCount goes 4, 3, 2, 1, which gives positions 0, 1 and 2, and the fourth call returns
    // End.
    RestCount = this->questions() + 1;
}

DrillSession::Next DrillSession::next()
{
    --RestCount;
    // The empty list is tested before End: begin() left RestCount at 1 for it, so it reaches 0
    // here and would pass for a finished drill.
    if (RestCount < 0 || QuestionList.isEmpty()) {
        RestCount = 0;
        return Next::Nothing;
    }
    if (RestCount == 0)
        return Next::End;
    CurEntry = QuestionList[position()] - 1;
    return Next::Question;
}

const QString kListenSign = QStringLiteral("\U0001F50A");

Prompt DrillSession::prompt(const KanaChart& kana) const
{
    const QString sound = QStringLiteral("WAV-TAB") + TableDigit(CurEntry + 1);
    // Heard only: the panel shows a loudspeaker, the syllable is spoken.
    if (Heard(kind.mode))
        return {kListenSign, sound, kana.roma(CurEntry)};
    if (kind.mode == DrillMode::Type)
        return {hiragana ? kana.hira(CurEntry) : kana.kata(CurEntry), {}, {}};
    // The cells show romaji: the kana is asked, silently. The cells show
    // kana: the romaji is asked and spoken.
    if (!questionsSpoken())
        return {hiragana ? kana.hira(CurEntry) : kana.kata(CurEntry), {}, {}};
    return {kana.roma(CurEntry), sound, kana.roma(CurEntry)};
}

bool DrillSession::questionsSpoken() const
{
    // A writing drill asks the romaji whatever the cells show.
    if (kind.mode == DrillMode::Write)
        return true;
    if (kind.mode != DrillMode::ShowClick)
        return Heard(kind.mode);
    return cells != ChartScript::Romaji;
}

QString DrillSession::instruction() const
{
    switch (kind.mode) {
    case DrillMode::Listen:
        return hiragana ? QStringLiteral("Finden Sie das gehörte Hiragana ...")
                        : QStringLiteral("Finden Sie das gehörte Katakana ...");
    case DrillMode::Type:
        return QStringLiteral("Tippen Sie das Romaji, dann Enter ...");
    case DrillMode::Dictation:
        return QStringLiteral("Tippen Sie das Gehörte, dann Enter ...");
    case DrillMode::Write:
        return hiragana ? QStringLiteral("Schreiben Sie das passende Hiragana ...")
                        : QStringLiteral("Schreiben Sie das passende Katakana ...");
    case DrillMode::ShowClick:
        break;
    }
    if (!questionsSpoken())
        return QStringLiteral("Klicken Sie die passende Silbe an ...");
    return hiragana ? QStringLiteral("Finden Sie das passende Hiragana ...")
                    : QStringLiteral("Finden Sie das passende Katakana ...");
}

Answer DrillSession::answer(Answer a, const AnswerCheck& check)
{
    a.question = position() + 1;
    a.entry = CurEntry + 1;
    a.right = check.right(a.entry, a, kind.mode);
    // A wrong answer does not move the position, so a second wrong try finds ErrMark equal to it
    // and adds no error; answers still receives both tries.
    if (!a.right && ErrMark != position()) {
        ErrMark = position();
        ++ErrCount;
    }
    answers.append(a);
    return a;
}

} // namespace sw
