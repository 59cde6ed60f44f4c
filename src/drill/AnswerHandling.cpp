// Clicks on the chart cells: a look-up outside a drill, an answer in one.
#include "Drill.h"

#include "chart/KanaChart.h"
#include "controls/Palette.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

namespace sw {

Answer Drill::given(AnswerKind kind) const
{
    Answer a;
    a.at = QDateTime::fromMSecsSinceEpoch(platform_.utcMs(), Qt::UTC);
    a.kind = kind;
    a.ms = platform_.monotonicMs() - session.shownMs;
    return a;
}

void Drill::uc_Click(int Index)
{
    // The drill being set up lets events run; its list and counters are
    // not ready for an answer yet.
    if (state_ == DrillState::SettingUp)
        return;
    // A writing drill is answered on the panel, a typing drill on the
    // keyboard; the cells are only looked at.
    if (running() && ((kind_.mode == DrillMode::Write && surface_) || Typed(kind_.mode)))
        return;
    const int c = Index;
    const QString soundType = QStringLiteral("WAV-TAB") + TableDigit(c);
    const QString roma = kana_.roma(c - 1);

    if (!running()) {
        if (chart_.speechOn())
            sound_.PlayResSound(soundType, roma, SND_ASYNC);
        if (chart_.romajiView())
            chart_.SetChar(chart_.hiraganaSelected() ? kana_.hira(c - 1) : kana_.kata(c - 1));
        else
            chart_.SetChar(roma);
    } else {
        Answer click = given(AnswerKind::Cell);
        click.clicked = c;
        const Answer a = session.answer(click, check_);
        recorder_->answered(a);
        if (a.right) {
            if (!session.questionsSpoken() && chart_.speechOn())
                sound_.PlayResSound(soundType, roma, SND_ASYNC);
            chart_.ClearBut();
            NZufall();
        } else {
            if (chart_.speechOn())
                sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("Spica"), SND_ASYNC);
            chart_.ClearBut();
            chart_.markRightCell(session.CurEntry + 1);
            t_.lErrL->setForeColor(colours::kRed);
            t_.lErr->setForeColor(colours::kRed);
            t_.lErr->setCaption(QString::number(session.ErrCount));
        }
    }

    chart_.hideHint();
}

} // namespace sw
