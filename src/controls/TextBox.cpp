#include "TextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QValidator>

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

// Refuses user edits that would make the text longer than the limit. A
// validator, unlike QLineEdit's own limit, leaves setText() alone.
class LengthLimit final : public QValidator {
public:
    LengthLimit(int max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override { return input.size() <= max_ ? Acceptable : Invalid; }

private:
    int max_;
};

} // namespace

TextBox::TextBox(QWidget* parent) : Control<QLineEdit>(parent)
{
    setFrame(true);
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

void TextBox::setMaxLength(int n)
{
    delete validator();
    setValidator(n > 0 ? new LengthLimit(n, this) : nullptr);
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Only typed characters pass the filter; editing and navigation keys
    // (arrows, Delete, Home, Tab) are not characters and go straight on.
    if (t.size() == 1 && t[0].isPrint()) {
        int code = t[0].unicode();
        emit KeyPress(code);
        if (code == 0)
            return;
    } else if (const int code = controlCode(e->key())) {
        int key = code;
        emit KeyPress(key);
        if (key == 0)
            return;
    }
    QLineEdit::keyPressEvent(e);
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

void TextBox::paintEvent(QPaintEvent* e)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, BackColor());
    pal.setColor(QPalette::Active, QPalette::Text, ForeColor());
    pal.setColor(QPalette::Inactive, QPalette::Text, ForeColor());
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    if (palette() != pal)
        setPalette(pal);
    QLineEdit::paintEvent(e);
}

} // namespace sw
