#include "Labels.h"

#include "Accessibility.h"

#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sw {

namespace {

// The loudspeaker in units of its height: a magnet, a cone, and three
// waves around a point behind the cone's mouth.
constexpr qreal kSpeakerWidth = 1.1;
constexpr qreal kWaveCentreX = 0.5;
constexpr qreal kWaveRadii[] = {0.24, 0.40, 0.56};
constexpr qreal kWaveHalfAngle = 50;  // degrees either side of the axis
constexpr qreal kWavePen = 0.08;

// Draws the loudspeaker into box (its height the unit). Its straight edges
// lie on device pixels, so that they stay sharp at every scale.
void paintLoudspeaker(QPainter& p, const QRectF& box, const QColor& colour)
{
    const qreal u = box.height();
    const QTransform toDevice = p.deviceTransform();
    const QTransform fromDevice = toDevice.inverted();
    auto at = [&](qreal x, qreal y) {
        const QPointF d = toDevice.map(QPointF(box.left() + x * u, box.top() + y * u));
        return fromDevice.map(QPointF(std::round(d.x()), std::round(d.y())));
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(at(0, 0.32), at(0.24, 0.68)));
    const QPointF cone[] = {at(0.29, 0.32), at(0.56, 0), at(0.56, 1), at(0.29, 0.68)};
    p.drawPolygon(cone, 4);
    QPainterPath waves;
    const QPointF c(box.left() + kWaveCentreX * u, box.center().y());
    for (const qreal r : kWaveRadii) {
        const QRectF around(c.x() - r * u, c.y() - r * u, 2 * r * u, 2 * r * u);
        waves.arcMoveTo(around, -kWaveHalfAngle);
        waves.arcTo(around, -kWaveHalfAngle, 2 * kWaveHalfAngle);
    }
    p.setPen(QPen(colour, kWavePen * u, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(waves);
    p.restore();
}

} // namespace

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
    showSign(Sign::None, caption);
}

void UniLabel::showSign(Sign sign, const QString& caption)
{
    sign_ = sign;
    caption_ = caption;
    SetAccessibleText(this, caption_);
    autoSize();
    update();
    emit Change();
}

QSizeF UniLabel::signSize() const
{
    // A kana's ink is about 0.85 of the em either way; the waves make the
    // sign wider than high.
    const qreal h = 0.75 * QFontInfo(font()).pixelSize();
    return {kSpeakerWidth * h, h};
}

void UniLabel::autoSize()
{
    const QFontMetrics fm(font());
    // The ink of large glyphs can stand out of the advance; keep a margin.
    const int ink = sign_ == Sign::None ? fm.horizontalAdvance(caption_) : static_cast<int>(std::ceil(signSize().width()));
    const int w = ink + fm.height() / 8;
    resize(qMax(w, 1), fm.height());
}

void UniLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (sign_ == Sign::Loudspeaker) {
        QRectF box(QPointF(), signSize());
        box.moveCenter(QRectF(rect()).center());
        paintLoudspeaker(p, box, ForeColor());
        return;
    }
    p.setPen(ForeColor());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

} // namespace sw
