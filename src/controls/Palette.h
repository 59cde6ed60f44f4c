#pragma once
// The program's colours, for the window, the chart view and the drill alike.
#include <QColor>

namespace sw::colours {

inline const QColor kWhite(255, 255, 255);
inline const QColor kBlack(0, 0, 0);
inline const QColor kWindowBack(0, 0, 71);
inline const QColor kTitleBack(128, 128, 128);
inline const QColor kPanelBack(223, 223, 223);
inline const QColor kOptionBack(199, 199, 199);
inline const QColor kChartFrame(183, 183, 183);
inline const QColor kShadow(15, 15, 15);
inline const QColor kLight(247, 247, 247);

// A switch that is on, a running drill, no errors; a switch that is off, errors.
inline const QColor kGreen(0, 127, 0);
inline const QColor kRed(127, 0, 0);

// The start button before and during a drill, and the running line.
inline const QColor kStartFore(0, 79, 0);
inline const QColor kStartBack(176, 231, 176);
inline const QColor kStopFore(79, 0, 0);
inline const QColor kStopBack(231, 183, 183);
inline const QColor kRunningFore(223, 255, 223);

// The chart: its cells, the right answer's cell, the row switches.
inline const QColor kCellFore(0, 0, 127);
inline const QColor kCellBack(208, 208, 208);
inline const QColor kRightCell(47, 239, 47);
inline const QColor kSwitchBack(192, 192, 192);

// The character panel and its hint line.
inline const QColor kCharFore(0, 0, 128);
inline const QColor kCharBack(235, 235, 235);
inline const QColor kHintFore(255, 255, 128);
inline const QColor kHintBack(128, 64, 0);

// The close and minimize buttons of the netbook layout.
inline const QColor kChromeButtonBack(208, 208, 208);

} // namespace sw::colours
