#pragma once
// Shared by the window's test groups.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace sw::test {

// The two settings sections, as the memory store keys them.
inline const QString kApp = QStringLiteral("Silbenwerker/");
inline const QString kSel = QStringLiteral("Silbenwerker\\Select/");

// How far the image's pixels lie from the background, summed.
inline double inkOf(const QImage& img, const QColor& background)
{
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sum += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue());
        }
    return sum;
}

// A few kana drawn large in black on white, as grey levels.
inline QImage kanaShape(QFont font)
{
    font.setPixelSize(48);
    QImage img(200, 64, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("かゆキ"));
    return img;
}

// Share of the inked pixels of either image that the other does not ink
// alike: 0 for the same glyphs.
inline double shapeDistance(const QImage& a, const QImage& b)
{
    long diff = 0, ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            diff += std::abs(int(pa[x]) - int(pb[x]));
            ink += std::max(255 - pa[x], 255 - pb[x]);
        }
    }
    return ink ? double(diff) / double(ink) : 0.0;
}

} // namespace sw::test
