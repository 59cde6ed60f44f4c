#pragma once
#include "controls/Buttons.h"
#include "controls/Containers.h"
#include "controls/Labels.h"

#include <array>

namespace sw {

// The controls of the chart view, built and owned by the main window.
// Arrays are indexed as the window names them: uc(1..272), ckSel(0..35),
// fT(1..6); slot 0 of uc and fT is unused.
struct ChartControls {
    std::array<UniButton*, 273> uc{};
    std::array<CheckBox*, 36> ckSel{};
    std::array<Frame*, 7> fT{};
    std::array<UniOption*, 2> uoSys{};
    std::array<UniOption*, 2> uoTab{};
    UniCheck* uckRoma = nullptr;
    CheckBox* ckSnd = nullptr;
    // The character panel.
    Frame* fChr = nullptr;
    UniLabel* ulChr = nullptr;
    Label* lHinweis = nullptr;
};

} // namespace sw
