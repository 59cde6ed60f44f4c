/*
 * Paints and drives the push-style controls. A user's click arrives as Qt's clicked signal: plain
 * buttons pass it straight on as Click, while the two-state controls route it through setValue, so
 * a click and a change from code take the same path. There the new value is stored and announced
 * to screen readers before Click goes out. Painting asks drawnDown and latched, which the
 * two-state controls override, so one face routine serves push buttons and latched toggles.
 */
#include "Buttons.h"

#include "Accessibility.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace sw {

namespace {

void drawBevel(QPainter& p, const QRect& r, bool down)
{
    // Two-pixel 3D edge as on the classic desktop.
    const QColor light(255, 255, 255), face(227, 227, 227), shadow(160, 160, 160), dark(64, 64, 64);
    const QColor tl1 = down ? dark : light, tl2 = down ? shadow : face;
    const QColor br1 = down ? light : dark, br2 = down ? face : shadow;
    p.setPen(tl1);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the top and left edges, so the two shared corners, bottom left and top right,
    // take this colour.
    p.setPen(br1);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect in = r.adjusted(1, 1, -1, -1);
    p.setPen(tl2);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(br2);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
}

} // namespace

ButtonBase::ButtonBase(QWidget* parent) : Control<QAbstractButton>(parent)
{
    UseControlAccessibility();
    setFocusPolicy(Qt::StrongFocus);
}

bool ButtonBase::event(QEvent* e)
{
    // The base class lets the style polish the widget here, which can switch hover on, so the
    // attribute is cleared only afterwards.
    const bool done = Control<QAbstractButton>::event(e);
    // The style asks for hover repaints, but these controls have no hover
    // look: a pointer entering one (such as the one the window appears
    // under) would only paint it again as it was.
    if (e->type() == QEvent::Polish)
        setAttribute(Qt::WA_Hover, false);
    return done;
}

void ButtonBase::setCaption(const QString& caption)
{
    if (caption == text())
        return;
    setText(caption);  // also binds the access key
    update();
}

QSize ButtonBase::sizeHint() const
{
    // A caption measuring 40 by 13 asks for 52 by 21; paintFace insets the text by 6 and 4 in all,
    // and the rest is air.
    return fontMetrics().size(Qt::TextShowMnemonic, shown(text())) + QSize(12, 8);
}

void ButtonBase::paintFace(bool down)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, BackColor());
    if (latched() && !isDown()) {
        // The classic look of a latched toggle: the face dotted with white.
        p.fillRect(r, QBrush(QColor(255, 255, 255, 150), Qt::Dense4Pattern));
    }
    drawBevel(p, r.adjusted(0, 0, -1, -1), down);
    QRect textRect = r.adjusted(3, 2, -3, -2);
    if (down)
        textRect.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    const QString t = shown(text());
    if (isEnabled()) {
        p.setPen(ForeColor());
        p.drawText(textRect, flags, t);
    } else {
        // Embossed grey, the classic look of a disabled caption.
        p.setPen(QColor(255, 255, 255));
        p.drawText(textRect.translated(1, 1), flags, t);
        p.setPen(QColor(160, 160, 160));
        p.drawText(textRect, flags, t);
    }
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // drawRect reaches one pixel past the width, hence 5 against 4: on a face 40 wide the
        // frame covers columns 4 to 35, four clear on either side.
        p.drawRect(r.adjusted(4, 4, -5, -5));
    }
}

void ButtonBase::paintEvent(QPaintEvent*)
{
    paintFace(drawnDown());
}

UniButton::UniButton(QWidget* parent) : ButtonBase(parent)
{
    connect(this, &QAbstractButton::clicked, this, &ButtonBase::Click);
}

CommandButton::CommandButton(QWidget* parent) : ButtonBase(parent)
{
    // Replaces the base constructor's StrongFocus, so neither a click nor Tab moves the keyboard
    // focus here.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ButtonBase::Click);
}

CheckBox::CheckBox(Style style, QWidget* parent) : ButtonBase(parent), style_(style)
{
    // Not connected to Click directly: setValue raises it, and a second connection would raise it
    // twice per click.
    connect(this, &QAbstractButton::clicked, this, [this] { setValue(value_ ? 0 : 1); });
}

void CheckBox::setValue(int value)
{
    // Any non-zero value counts as 1, so setting 5 on a switch that is already on changes nothing
    // and raises no Click.
    value = value ? 1 : 0;
    if (value == value_)
        return;
    value_ = value;
    update();
    AnnounceChecked(this);
    emit Click();
}

void CheckBox::paintEvent(QPaintEvent* e)
{
    if (style_ == Style::Graphical) {
        ButtonBase::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), BackColor());
    // At height 20 the box is 13 and starts at y 3; at height 11 it shrinks to 9.
    const int box = qMin(height() - 2, 13);
    const QRect boxRect(1, (height() - box) / 2, box, box);
    p.fillRect(boxRect, isEnabled() ? QColor(255, 255, 255) : QColor(212, 208, 200));
    drawBevel(p, boxRect.adjusted(0, 0, -1, -1), true);
    if (value_) {
        QPen pen(isEnabled() ? QColor(0, 0, 0) : QColor(128, 128, 128), 2);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF b = boxRect.adjusted(3, 3, -3, -3);
        p.drawPolyline(QPolygonF({QPointF(b.left(), b.center().y()), QPointF(b.left() + b.width() * 0.4, b.bottom()),
                                  QPointF(b.right(), b.top())}));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const QRect textRect = rect().adjusted(box + 6, 0, 0, 0);
    p.setPen(isEnabled() ? ForeColor() : QColor(128, 128, 128));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, shown(text()));
    if (hasFocus()) {
        QPen pen(QColor(0, 0, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        const QRect tr = p.boundingRect(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, shown(text()));
        p.drawRect(tr.adjusted(-1, 0, 1, 0));
    }
}

UniOption::UniOption(QWidget* parent) : ButtonBase(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { setValue(true); });
}

void UniOption::setValue(bool value)
{
    if (value == value_)
        return;
    // Stored before the others are cleared and before Click, so a handler finds this option on and
    // its siblings off.
    value_ = value;
    update();
    AnnounceChecked(this);
    // An option being cleared stops here: it raises no Click and does not touch its siblings,
    // which also ends the recursion from the loop below.
    if (!value)
        return;
    if (QWidget* group = parentWidget()) {
        for (UniOption* other : group->findChildren<UniOption*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this)
                other->setValue(false);
    }
    emit Click();
}

} // namespace sw
