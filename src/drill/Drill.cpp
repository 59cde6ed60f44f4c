#include "Drill.h"

namespace sw {

Drill::Drill(TrainingControls& training, ChartControls& chart, ChartView& view, const KanaChart& kana, Sound& sound,
             Dialogs& dialogs, Platform& platform, Random& random)
    : t_(training), c_(chart), view_(view), kana_(kana), sound_(sound), dialogs_(dialogs), platform_(platform),
      random_(random)
{
}

void Drill::connectControls() {}

} // namespace sw
