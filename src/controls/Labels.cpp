#include "Labels.h"

#include "Accessibility.h"

#include <QPainter>

namespace sw {

Label::Label(QWidget* parent) : Control<QWidget>(parent)
{
    UseControlAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void Label::setCaption(const QString& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    // What a screen reader reads, announced on every change; the label
    // draws the access-key mark as an underline.
    SetAccessibleText(this, PlainCaption(shown(caption_)));
    update();
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!transparent_)
        p.fillRect(rect(), BackColor());
    p.setPen(isEnabled() ? ForeColor() : QColor(128, 128, 128));
    p.drawText(rect(), static_cast<int>(align_) | Qt::TextShowMnemonic | Qt::TextWordWrap, shown(caption_));
}

UniLabel::UniLabel(QWidget* parent) : Control<QWidget>(parent)
{
    UseControlAccessibility();
    autoSize();
}

void UniLabel::setCaption(const QString& caption)
{
    caption_ = caption;
    SetAccessibleText(this, caption_);
    autoSize();
    update();
    emit Change();
}

void UniLabel::autoSize()
{
    const QFontMetrics fm(font());
    // The ink of large glyphs can stand out of the advance; keep a margin.
    const int w = fm.horizontalAdvance(caption_) + fm.height() / 8;
    resize(qMax(w, 1), fm.height());
}

void UniLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ForeColor());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace sw
