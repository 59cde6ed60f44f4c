#include "Drill.h"

#include "chart/KanaChart.h"

namespace sw {

Drill::Drill(TrainingControls& training, ChartControls& chart, ChartView& view, const KanaChart& kana, Sound& sound,
             Dialogs& dialogs, Platform& platform, Random& random)
    : t_(training), c_(chart), view_(view), kana_(kana), sound_(sound), dialogs_(dialogs), platform_(platform),
      random_(random)
{
}

void Drill::connectControls()
{
    connect(t_.ckStart, &ButtonBase::Click, this, &Drill::ckStart_Click);
    connect(t_.tMax, &TextBox::KeyPress, this, &Drill::tMax_KeyPress);
    connect(t_.tMax, &TextBox::GotFocus, this, &Drill::tMax_GotFocus);
    connect(t_.tMax, &TextBox::Change, this, &Drill::tMax_Change);
    connect(t_.tMax, &TextBox::Validate, this, &Drill::tMax_Validate);
    for (int k = 1; k <= kEntries; ++k)
        connect(c_.uc[k], &ButtonBase::Click, this, [this, k] { uc_Click(k); });
    connect(t_.Timer1, &QTimer::timeout, this, &Drill::Timer1_Timer);
    t_.Timer1->start();
}

} // namespace sw
