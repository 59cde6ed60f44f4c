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
    RestCount = this->questions() + 1;
}

DrillSession::Next DrillSession::next()
{
    --RestCount;
    if (RestCount < 0 || QuestionList.isEmpty()) {
        RestCount = 0;
        return Next::Nothing;
    }
    if (RestCount == 0)
        return Next::End;
    CurEntry = QuestionList[position()] - 1;
    return Next::Question;
}

Prompt DrillSession::prompt(const KanaChart& kana) const
{
    // The cells show romaji: the kana is asked, silently. The cells show
    // kana: the romaji is asked and spoken.
    if (!questionsSpoken())
        return {hiragana ? kana.hira(CurEntry) : kana.kata(CurEntry), {}, {}};
    return {kana.roma(CurEntry), QStringLiteral("WAV-TAB") + TableDigit(CurEntry + 1), kana.roma(CurEntry)};
}

QString DrillSession::instruction() const
{
    if (kind.mode == DrillMode::Write)
        return hiragana ? QStringLiteral("Schreiben Sie das passende Hiragana ...")
                        : QStringLiteral("Schreiben Sie das passende Katakana ...");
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
    if (!a.right && ErrMark != position()) {
        ErrMark = position();
        ++ErrCount;
    }
    answers.append(a);
    return a;
}

} // namespace sw
