#include "TextBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace sw {

TextBox::TextBox(QWidget* parent) : Control<QLineEdit>(parent)
{
    setFrame(true);
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

void TextBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Only typed characters pass the filter; editing and navigation keys
    // (arrows, Delete, Home, Tab) are not characters and go straight on.
    if (t.size() == 1 && (t[0].isPrint() || t[0] == QChar(8))) {
        int code = t[0].unicode();
        emit KeyPress(code);
        if (code == 0)
            return;
    } else if (e->key() == Qt::Key_Backspace) {
        int code = 8;
        emit KeyPress(code);
        if (code == 0)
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
    pal.setColor(QPalette::Text, ForeColor());
    if (palette() != pal)
        setPalette(pal);
    QLineEdit::paintEvent(e);
}

} // namespace sw
