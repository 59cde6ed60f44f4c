#pragma once
#include <QString>

namespace sw {

enum class MsgIcon { None, Critical, Exclamation, Information };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

// Modal message boxes. Tests answer them from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgResult MsgBox(const QString& text, const QString& title, MsgIcon icon,
                             MsgButtons buttons, MsgResult defaultButton) = 0;
};

} // namespace sw
