// Clicks on the chart cells: a look-up outside a drill, an answer in one.
#include "Drill.h"

#include "chart/KanaChart.h"
#include "controls/Palette.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

namespace sw {

void Drill::recordAnswer(int clicked)
{
    Answer a;
    a.at = QDateTime::fromMSecsSinceEpoch(platform_.utcMs(), Qt::UTC);
    a.question = static_cast<int>(QuestionList.size()) - RestCount + 1;
    a.entry = CurEntry + 1;
    a.clicked = clicked;
    a.right = clicked == a.entry;
    a.ms = platform_.monotonicMs() - shownMs_;
    recorder_->answered(a);
}

void Drill::uc_Click(int Index)
{
    // The drill being set up lets events run; its list and counters are
    // not ready for an answer yet.
    if (state_ == DrillState::SettingUp)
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
        recordAnswer(c);
        if (c == CurEntry + 1) {
            if (chart_.romajiView() && chart_.speechOn())
                sound_.PlayResSound(soundType, roma, SND_ASYNC);
            chart_.ClearBut();
            NZufall();
        } else {
            if (chart_.speechOn())
                sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("Spica"), SND_ASYNC);
            const int question = static_cast<int>(QuestionList.size()) - RestCount;
            if (ErrMark != question) {
                ErrMark = question;
                ++ErrCount;
            }
            chart_.ClearBut();
            chart_.markRightCell(CurEntry + 1);
            t_.lErrL->setForeColor(colours::kRed);
            t_.lErr->setForeColor(colours::kRed);
            t_.lErr->setCaption(QString::number(ErrCount));
        }
    }

    // After NZufall: a drill started again from the result box loses its
    // instruction at once.
    chart_.hideHint();
}

} // namespace sw
