// The keys and panel clicks of the drills that ask what is heard or typed.
#include "Drill.h"

#include "chart/KanaChart.h"
#include "controls/Palette.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

namespace sw {

bool Drill::modeKey(int qtKey, const QString& text)
{
    if (kind_.mode == DrillMode::ShowClick || state_ != DrillState::Asking)
        return false;
    if (qtKey == Qt::Key_Space) {
        replay();
        return true;  // the start button would take it as a stop
    }
    if (!Typed(kind_.mode))
        return false;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!typed_.trimmed().isEmpty())
            sendTyped();
        return true;
    case Qt::Key_Backspace:
        typed_.chop(1);
        showTyped();
        return true;
    case Qt::Key_Escape:
        typed_.clear();
        showTyped();
        return true;
    default:
        break;
    }
    // Letters, the apostrophe of n', and kana from an input method.
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isSpace())
        return false;
    if (typed_.size() < 16)
        typed_ += text;
    showTyped();
    return true;
}

void Drill::panelClicked()
{
    if (state_ == DrillState::Asking && Heard(kind_.mode))
        replay();
}

void Drill::replay()
{
    const Prompt p = session.prompt(kana_);
    if (!p.soundType.isEmpty() && chart_.speechOn())
        sound_.PlayResSound(p.soundType, p.soundName, SND_ASYNC);
}

void Drill::showTyped()
{
    chart_.showHint(QStringLiteral("Eingabe: ") + typed_);
}

void Drill::sendTyped()
{
    Answer typed = given(AnswerKind::Text);
    typed.text = typed_;
    const Answer a = session.answer(typed, check_);
    recorder_->answered(a);
    typed_.clear();
    const int asked = session.CurEntry + 1;
    chart_.ClearBut();
    if (a.right) {
        if (!session.questionsSpoken() && chart_.speechOn())
            sound_.PlayResSound(QStringLiteral("WAV-TAB") + TableDigit(asked), kana_.roma(asked - 1), SND_ASYNC);
        NZufall();
        if (state_ == DrillState::Asking)
            showTyped();
        return;
    }
    // Wrong: the right romaji is shown and its cell marked; the question
    // stays until it is typed.
    if (chart_.speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("Spica"), SND_ASYNC);
    chart_.markRightCell(asked);
    chart_.showHint(QStringLiteral("Richtig: ") + kana_.roma(asked - 1).trimmed());
    t_.lErrL->setForeColor(colours::kRed);
    t_.lErr->setForeColor(colours::kRed);
    t_.lErr->setCaption(QString::number(session.ErrCount));
}

} // namespace sw
