#include "TextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace sw {

namespace {

// Keys that type a control character: Backspace, Enter, Escape.
int controlCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: return 0;
    }
}

} // namespace

// Every user edit of the field, whatever its way in (keys, paste, middle
// click, drop, input method), passes here. A validator, unlike QLineEdit's
// own limit, leaves setText() alone.
class InputFilter final : public QValidator {
public:
    explicit InputFilter(TextBox* box) : QValidator(box), box_(box) {}
    State validate(QString& input, int&) const override { return box_->acceptEdit(input) ? Acceptable : Invalid; }

private:
    TextBox* box_;
};

TextBox::TextBox(QWidget* parent) : Control<QLineEdit>(parent)
{
    setFrame(true);
    colorsChanged();
    setValidator(new InputFilter(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        accepted_ = t;
        emit Change();
    });
}

void TextBox::setText(const QString& t)
{
    accepted_ = t;
    QLineEdit::setText(t);
}

void TextBox::setMaxLength(int n)
{
    maxLength_ = n > 0 ? n : 0;
}

bool TextBox::acceptEdit(const QString& proposed)
{
    // Longer than the limit only through the program; the user may still
    // shorten such a text. The text as it stands is no edit: refusing it
    // would mark the field's input invalid, and Qt then lets any next edit pass.
    if (maxLength_ > 0 && proposed.size() > maxLength_ && proposed.size() >= accepted_.size() &&
        proposed != accepted_)
        return false;
    if (checked_)
        return true;
    qsizetype head = 0;
    const qsizetype shorter = std::min(proposed.size(), accepted_.size());
    while (head < shorter && proposed[head] == accepted_[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && proposed[proposed.size() - 1 - tail] == accepted_[accepted_.size() - 1 - tail])
        ++tail;
    for (const QChar c : proposed.mid(head, proposed.size() - head - tail)) {
        int code = c.unicode();
        emit KeyPress(code);
        if (code == 0)
            return false;
    }
    return true;
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Typed characters pass the filter here. Editing and navigation keys
    // (arrows, Delete, Home, Tab) and Ctrl commands (paste, cut, undo) type
    // no character: what they insert is filtered in acceptEdit().
    int code = 0;
    if (!(e->modifiers() & Qt::ControlModifier))
        code = t.size() == 1 && t[0].isPrint() ? t[0].unicode() : controlCode(e->key());
    if (code != 0) {
        emit KeyPress(code);
        if (code == 0)
            return;
    }
    checked_ = code != 0;
    QLineEdit::keyPressEvent(e);
    checked_ = false;
}

void TextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // After Qt's own focus handling, which would move the cursor.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            emit GotFocus();
    });
}

void TextBox::focusOutEvent(QFocusEvent* e)
{
    // Another window taking the focus (a message box) is no leaving.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        emit Validate();
    QLineEdit::focusOutEvent(e);
}

// Set with the colours, not when painted: a palette set during the first
// paint would repaint the field (and what lies beneath it) once more.
void TextBox::colorsChanged()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, BackColor());
    pal.setColor(QPalette::Active, QPalette::Text, ForeColor());
    pal.setColor(QPalette::Inactive, QPalette::Text, ForeColor());
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    setPalette(pal);
}

} // namespace sw
