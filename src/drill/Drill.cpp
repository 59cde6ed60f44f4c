/*
 * Sets up a drill's fixed parts and wires the training controls to its handlers; construction
 * connects nothing, so no click, key or tick reaches the drill before connectControls runs.
 */
#include "Drill.h"

#include "drill/DrillChart.h"

namespace sw {

// check_ is built from kana_, so kana_ must stay declared before it: members initialise in
// declaration order, whatever this list says.
Drill::Drill(TrainingControls& training, DrillChart& chart, Sound& sound, Dialogs& dialogs, Platform& platform,
             Random& random, DrillKind kind)
    : t_(training), chart_(chart), kana_(chart.kana()), check_(kana_), sound_(sound), dialogs_(dialogs),
      platform_(platform), random_(random), kind_(kind)
{
}

// The mode part comes first, then the source part is appended: Listen with Weak gives " – Hören –
// Schwächen üben", ShowClick with Shuffle an empty string.
QString KindCaption(const DrillKind& kind)
{
    QString caption;
    switch (kind.mode) {
    case DrillMode::Listen:
        caption = QStringLiteral(" – Hören");
        break;
    case DrillMode::Type:
        caption = QStringLiteral(" – Tippen");
        break;
    case DrillMode::Dictation:
        caption = QStringLiteral(" – Diktat");
        break;
    case DrillMode::Write:
        caption = QStringLiteral(" – Schreiben");
        break;
    case DrillMode::ShowClick:
        break;
    }
    switch (kind.source) {
    case QuestionSource::Weak:
        caption += QStringLiteral(" – Schwächen üben");
        break;
    case QuestionSource::Due:
        caption += QStringLiteral(" – Fällig heute");
        break;
    case QuestionSource::Shuffle:
        break;
    }
    return caption;
}

// Call once: a second call would connect every signal again and run each handler twice.
void Drill::connectControls()
{
    connect(t_.ckStart, &ButtonBase::Click, this, &Drill::ckStart_Click);
    connect(t_.tMax, &TextBox::KeyPress, this, &Drill::tMax_KeyPress);
    connect(t_.tMax, &TextBox::GotFocus, this, &Drill::tMax_GotFocus);
    connect(t_.tMax, &TextBox::Change, this, &Drill::tMax_Change);
    connect(t_.tMax, &TextBox::Validate, this, &Drill::tMax_Validate);
    connect(t_.Timer1, &QTimer::timeout, this, &Drill::Timer1_Timer);
    t_.Timer1->start();
}

} // namespace sw
