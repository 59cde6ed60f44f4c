// Timer1: the time since the start in the title of the training frame.
#include "Drill.h"

#include "ResultRating.h"
#include "platform/Platform.h"

namespace sw {

void Drill::Timer1_Timer()
{
    QString caption = QStringLiteral(" Lernen");
    if (running()) {
        // Until the first question is shown the drill has no start time.
        const qint64 ms = state_ == DrillState::SettingUp ? 0 : platform_.monotonicMs() - session.startMs;
        caption = QStringLiteral(" Lernen gestartet.  Ihre Zeit: ") + FormatSpan(ms);
    }
    if (t_.lLernen->Caption() != caption)
        t_.lLernen->setCaption(caption);
}

} // namespace sw
