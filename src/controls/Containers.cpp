/*
 * Clearing, painting and resizing all go through image(), which rebuilds the stored picture
 * whenever the widget's size or pixel ratio has changed.
 */
#include "Containers.h"

#include <QPainter>

namespace sw {

Frame::Frame(QWidget* parent) : Control<QWidget>(parent) {}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BackColor());
    if (border_) {
        p.setPen(QColor(128, 128, 128));
        // The outline reaches one pixel past the rectangle's size, so unshrunk its right and
        // bottom edges would be clipped.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

PictureBox::PictureBox(QWidget* parent) : Control<QWidget>(parent) {}

QImage& PictureBox::image()
{
    // In device pixels, so that what is drawn stays sharp on a scaled screen.
    const qreal ratio = devicePixelRatioF();
    // A 100x50 widget at ratio 1.5 gets 150x75 pixels; an empty one counts as 1x1.
    const QSize device = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (image_.size() != device || image_.devicePixelRatio() != ratio) {
        QImage next(device, QImage::Format_ARGB32_Premultiplied);
        next.setDevicePixelRatio(ratio);
        next.fill(BackColor());
        QPainter p(&next);
        // Keeps the old drawing at the top left; what a smaller size cuts off is lost.
        p.drawImage(0, 0, image_);
        image_ = next;
    }
    return image_;
}

void PictureBox::Cls()
{
    image().fill(BackColor());
    currentX_ = currentY_ = 0;
    update();
}

int PictureBox::TextHeight(const QString& text) const
{
    const QFontMetrics fm(font());
    // Line breaks in text add to the height.
    return fm.size(0, text.isEmpty() ? QStringLiteral("X") : text).height() * Twips::screen().perPixelY;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image());
}

void PictureBox::resizeEvent(QResizeEvent*)
{
    image();
}

} // namespace sw
