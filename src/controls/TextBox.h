#pragma once
#include "Control.h"

#include <QLineEdit>

namespace sw {

// A one-line text field. It raises KeyPress before a typed character is
// taken (the handler may discard it), GotFocus, Change and Validate (when
// the focus is about to leave it, before the new control handles its click).
// Text pasted, dropped or committed by an input method passes KeyPress
// character by character too; one discarded character refuses all of it.
class TextBox final : public Control<QLineEdit> {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void setText(const QString& t);
    // Limits what the user types or pastes; text set by the program may be
    // longer (a count restored from the settings).
    void setMaxLength(int n);
    void SelectAll() { selectAll(); }

signals:
    // keyAscii: character code of the typed key; set it to 0 to discard.
    void KeyPress(int& keyAscii);
    void GotFocus();
    void Change();
    void Validate();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void colorsChanged() override;

private:
    friend class InputFilter;
    // Whether an edit that makes `proposed` of the accepted text may stand.
    bool acceptEdit(const QString& proposed);

    QString accepted_;      // the text before the edit being checked
    int maxLength_ = 0;     // 0: no limit
    bool checked_ = false;  // the edit's characters have passed KeyPress already
};

} // namespace sw
