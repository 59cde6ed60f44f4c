/*
 * Turns Qt key events into numeric key codes and modifier bits and acts on them. MainWindow's
 * event filter runs a key press through KeyCodeOf and ShiftOf and hands both numbers to
 * Form_KeyDown, which closes the window, shows the help or looks up a font with FontForKey. Its
 * lasting effect is on the chart view's font.
 */
#include "Keyboard.h"

#include "platform/Dialogs.h"

#include <QKeyEvent>
#include <QWidget>

namespace sw {

// A code outside the table gives nullopt, which Form_KeyDown treats as nothing to do. F3 arrives
// as 114 and gives MS Gothic at 19; the size is set per font.
std::optional<KanaFont> FontForKey(int KeyCode)
{
    struct Entry {
        int key;
        const char* name;
        int size;
    };
    static constexpr Entry table[] = {
        {113, "Tahoma", 19},           {114, "MS Gothic", 19},       {115, "Gulim", 20},
        {116, "MS Mincho", 19},        {117, "Arial Unicode MS", 19}, {118, "Microsoft YaHei", 18},
        {119, "Microsoft jhengHei", 19}, {120, "Malgun Gothic", 17},
    };
    for (const Entry& e : table)
        if (e.key == KeyCode)
            return KanaFont{QString::fromLatin1(e.name), e.size, false};
    return std::nullopt;
}

QString HelpText()
{
    return QStringLiteral("  Auf den Tasten F2-F9 sind verschiedene Schriftarten  \r\n"
                          "  für die Darstellung der Japanischen Zeichen hinterlegt.  \r\n"
                          "  Unter Windows XP sind nicht alle Schriftarten verfügbar.  ");
}

void Form_KeyDown(QWidget& window, ChartView& view, Dialogs& dialogs, int KeyCode, int Shift)
{
    // The whole mask is compared, so this matches Alt held alone. The return below covers the
    // other Alt keys too, so Alt+F2 leaves the font as it is.
    if (Shift == ShiftMaskAlt) {
        if (KeyCode == vbKeyF4)
            window.close();
        return;
    }
    if (Shift == ShiftMaskCtrl || Shift == ShiftMaskShift)
        return;
    if (KeyCode == vbKeyF1) {
        dialogs.MsgBox(HelpText(), QStringLiteral(" HILFE:"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
    } else if (const auto font = FontForKey(KeyCode)) {
        // SetFont takes no argument, so the new font must be stored first.
        view.kanaFont = *font;
        view.SetFont();
    }
}

int KeyCodeOf(const QKeyEvent& e)
{
    return KeyCodeOf(e.key(), e.modifiers());
}

int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Letters and digits have the same codes in both; the keypad's digits
    // are keys of their own.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? 96 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    // Relies on Qt numbering its function keys without gaps: F5 is 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    struct Entry {
        int qt;
        int code;
    };
    // Several Qt keys may share a code: Qt reports Shift+Tab as Key_Backtab, which gives 9 like
    // Tab, and both Enter keys give 13.
    static constexpr Entry table[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},    {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},       {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
        {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},   {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
    };
    for (const Entry& k : table)
        if (k.qt == qtKey)
            return k.code;
    // Everything else (media and volume keys, dead keys, symbols) has no
    // code: cut to 16 bits it would land on the function keys' codes.
    return 0;
}

int ShiftOf(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers m = e.modifiers();
    // The bits add up, so Shift with Alt gives 5; other modifiers, such as the keypad's, are
    // dropped.
    return (m & Qt::ShiftModifier ? ShiftMaskShift : 0) | (m & Qt::ControlModifier ? ShiftMaskCtrl : 0) |
           (m & Qt::AltModifier ? ShiftMaskAlt : 0);
}

} // namespace sw
