#pragma once
#include "view/ChartView.h"

#include <Qt>

#include <optional>

class QKeyEvent;
class QWidget;

namespace sw {

class Dialogs;

// Modifier bits of the key-down handling.
enum ShiftMask : int { ShiftMaskShift = 1, ShiftMaskCtrl = 2, ShiftMaskAlt = 4 };

constexpr int vbKeyF1 = 112;
constexpr int vbKeyF4 = 115;

// The kana font of a font key F2..F9 (key codes 113..120).
std::optional<KanaFont> FontForKey(int KeyCode);

// The window's key-down handling; it never consumes the key. Alt+F4 closes
// the window, F1 shows the help, F2..F9 give the chart view a kana font.
void Form_KeyDown(QWidget& window, ChartView& view, Dialogs& dialogs, int KeyCode, int Shift);

// Key code and modifier state of a Qt key event, as the handling takes them.
// A Qt key without a code of its own gives 0.
int KeyCodeOf(const QKeyEvent& e);
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);
int ShiftOf(const QKeyEvent& e);

QString HelpText();

} // namespace sw
