#include "Keyboard.h"

#include "MainWindow.h"
#include "platform/Dialogs.h"

#include <QKeyEvent>

namespace sw {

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

void Form_KeyDown(MainWindow& w, Dialogs& dialogs, int KeyCode, int Shift)
{
    if (Shift == ShiftMaskAlt) {
        if (KeyCode == vbKeyF4)
            w.close();
        return;
    }
    if (Shift == ShiftMaskCtrl || Shift == ShiftMaskShift)
        return;
    if (KeyCode == vbKeyF1) {
        dialogs.MsgBox(HelpText(), QStringLiteral(" HILFE:"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok);
    } else if (const auto font = FontForKey(KeyCode)) {
        w.view.kanaFont = *font;
        w.view.SetFont();
    }
}

int KeyCodeOf(const QKeyEvent& e)
{
    const int k = e.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vbKeyF1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k;  // the same codes
    return k & 0xFFFF;
}

int ShiftOf(const QKeyEvent& e)
{
    const Qt::KeyboardModifiers m = e.modifiers();
    return (m & Qt::ShiftModifier ? ShiftMaskShift : 0) | (m & Qt::ControlModifier ? ShiftMaskCtrl : 0) |
           (m & Qt::AltModifier ? ShiftMaskAlt : 0);
}

} // namespace sw
