#pragma once
#include "controls/Buttons.h"
#include "controls/Labels.h"
#include "controls/TextBox.h"

#include <QTimer>

namespace sw {

// The controls of the training frame, built and owned by the main window.
struct TrainingControls {
    CheckBox* ckStart = nullptr;
    TextBox* tMax = nullptr;
    Label* lMax = nullptr;
    Label* lRestL = nullptr;
    Label* lRest = nullptr;
    Label* lErrL = nullptr;
    Label* lErr = nullptr;
    Label* lLernen = nullptr;
    Label* lSystem = nullptr;  // its colours are the idle look of lLernen
    QTimer* Timer1 = nullptr;
};

} // namespace sw
