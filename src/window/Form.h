#pragma once
#include "controls/Buttons.h"
#include "controls/Containers.h"
#include "controls/Labels.h"
#include "controls/TextBox.h"
#include "drill/TrainingControls.h"
#include "view/ChartControls.h"

#include <QTimer>

namespace sw {

// Every control of the main window, created with its design place, size,
// captions and colours. Positions and sizes are in twips.
struct Form {
    explicit Form(QWidget* window);

    Frame* fMain;
    // Script, table and speech.
    Frame* fSys;
    Label* lSystem;
    Frame* fTab;
    // Chart view.
    Frame* fView;
    Label* lTabelle;
    // Training.
    Frame* fTraining;
    Label* lLernen;
    Label* lMax;
    TextBox* tMax;
    Label* lRestL;
    Label* lRest;
    Label* lErrL;
    Label* lErr;
    CheckBox* ckStart;
    // Character panel.
    Label* lChrB;
    // Chrome of the netbook layout.
    CommandButton* cClose;
    CommandButton* cMin;
    PictureBox* pCap;
    Frame* fShadow;
    Frame* fLight;

    QTimer* Timer1;

    // The chart grid, the options and the character panel.
    ChartControls chart;
    // The training frame.
    TrainingControls training;
};

} // namespace sw
