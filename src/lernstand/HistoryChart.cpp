/*
 * Draws two curves over the ended drills, percent right on a fixed 0 to 100 scale and seconds per
 * answer on a scale fitted to the data, each with a least-squares trend. setHistory turns the
 * drills into points and asks for a repaint; paintEvent then maps the points to pixels through
 * plot and the pixel methods. The layout is worked out from the widget's size and font at each
 * call, so a resize leaves no stale state. The point lists and the stored drills are replaced
 * together and have the same length, which the painting relies on.
 */
#include "HistoryChart.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sw {

// Works with offsets from the means: for (0, 80), (1, 90), (2, 100) the means are 1 and 90, sxx is
// 2 and sxy is 20, so the slope is 10 and the intercept 80.
Trend LinearTrend(const QList<QPointF>& points)
{
    Trend t;
    const double n = points.size();
    if (n < 2)
        return t;
    double sx = 0, sy = 0;
    for (const QPointF& p : points) {
        sx += p.x();
        sy += p.y();
    }
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0;
    for (const QPointF& p : points) {
        sxx += (p.x() - mx) * (p.x() - mx);
        sxy += (p.x() - mx) * (p.y() - my);
    }
    // With all x equal the slope would be a division by zero; t goes back with valid still false.
    if (sxx <= 0)
        return t;
    t.valid = true;
    t.slope = sxy / sxx;
    t.intercept = my - t.slope * mx;
    return t;
}

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryChart::setHistory(const QList<DrillRecord>& drills)
{
    drills_ = drills;
    percent_.clear();
    seconds_.clear();
    // A slowest drill of 4.2 s gives 4.62 and so a scale of 5. Without drills the scale is 1,
    // which keeps the division in secondsPixel away from zero.
    double top = 0;
    for (qsizetype i = 0; i < drills.size(); ++i) {
        percent_.append(QPointF(double(i), drills[i].percent));
        seconds_.append(QPointF(double(i), drills[i].secondsPerAnswer()));
        top = std::max(top, drills[i].secondsPerAnswer());
    }
    // A round scale a little above the slowest drill.
    secondsMax_ = std::max(1.0, std::ceil(top * 1.1));
    update();
}

QRectF HistoryChart::plot() const
{
    const QFontMetrics fm(font());
    const double left = fm.horizontalAdvance(QStringLiteral("100 %")) + 12;
    const double right = fm.horizontalAdvance(QStringLiteral("00 s")) + 12;
    const double top = fm.height() * 2 + 8;
    const double bottom = fm.height() + 10;
    // The floor of 10 pixels keeps the rectangle from turning negative when the widget is smaller
    // than its margins.
    return QRectF(left, top, std::max(10.0, width() - left - right), std::max(10.0, height() - top - bottom));
}

double HistoryChart::xPixel(double x) const
{
    const QRectF r = plot();
    const double n = percent_.size();
    // A single drill sits in the middle, as n - 1 would be zero. Of five drills, the one at x = 2
    // lands at 2 / 4 of the width.
    if (n <= 1)
        return r.center().x();
    return r.left() + r.width() * x / (n - 1);
}

QPointF HistoryChart::percentPixel(int i) const
{
    const QRectF r = plot();
    return QPointF(xPixel(percent_[i].x()), r.bottom() - r.height() * percent_[i].y() / 100.0);
}

QPointF HistoryChart::secondsPixel(int i) const
{
    const QRectF r = plot();
    return QPointF(xPixel(seconds_[i].x()), r.bottom() - r.height() * seconds_[i].y() / secondsMax_);
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = plot();
    const QFontMetrics fm(font());
    const QLocale de(QLocale::German);

    // Axes and grid: 0, 25, 50, 75, 100 % on the left, seconds on the right.
    p.setPen(QPen(palette().mid().color(), 1));
    for (int k = 0; k <= 4; ++k) {
        const double y = r.bottom() - r.height() * k / 4.0;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.setPen(kPercentColour);
        p.drawText(QRectF(0, y - fm.height() / 2.0, r.left() - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1 %").arg(25 * k));
        p.setPen(kSecondsColour);
        p.drawText(QRectF(r.right() + 6, y - fm.height() / 2.0, width() - r.right() - 6, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, de.toString(secondsMax_ * k / 4.0, 'g', 3) + QStringLiteral(" s"));
        p.setPen(QPen(palette().mid().color(), 1));
    }
    p.drawRect(r);

    // Legend.
    p.setPen(kPercentColour);
    p.drawText(QPointF(r.left(), fm.ascent() + 2), QStringLiteral("● % richtig"));
    p.setPen(kSecondsColour);
    p.drawText(QPointF(r.left() + fm.horizontalAdvance(QStringLiteral("● % richtig")) + 24, fm.ascent() + 2),
               QStringLiteral("● Sekunden je Antwort      - - - Trend"));

    // The date lines below call first() and last(), which need at least one drill.
    if (percent_.isEmpty()) {
        p.setPen(palette().text().color());
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Noch keine abgeschlossene Übung."));
        return;
    }
    // Dates of the first and the last drill under the axis.
    p.setPen(palette().text().color());
    const QString first = drills_.first().started.toString(QStringLiteral("dd.MM.yyyy"));
    const QString last = drills_.last().started.toString(QStringLiteral("dd.MM.yyyy"));
    p.drawText(QRectF(r.left(), r.bottom() + 4, r.width(), fm.height()), Qt::AlignLeft, first);
    if (drills_.size() > 1)
        p.drawText(QRectF(r.left(), r.bottom() + 4, r.width(), fm.height()), Qt::AlignRight, last);

    auto series = [&](const QList<QPointF>& pts, const QColor& colour, auto pixel, double scale) {
        QPainterPath path;
        for (int i = 0; i < pts.size(); ++i) {
            if (i == 0)
                path.moveTo(pixel(i));
            else
                path.lineTo(pixel(i));
        }
        p.setPen(QPen(colour, 2));
        // The brush still holds the first series' colour when the second is drawn, and would fill
        // the area under its path.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setBrush(colour);
        for (int i = 0; i < pts.size(); ++i)
            p.drawEllipse(pixel(i), 3.0, 3.0);
        const Trend t = LinearTrend(pts);
        if (t.valid) {
            auto y = [&](double x) { return r.bottom() - r.height() * std::clamp(t.at(x) / scale, 0.0, 1.0); };
            const double x0 = 0, x1 = pts.size() - 1;
            p.setPen(QPen(colour, 1.5, Qt::DashLine));
            p.drawLine(QPointF(xPixel(x0), y(x0)), QPointF(xPixel(x1), y(x1)));
        }
    };
    p.save();
    // The margin of 4 fits a dot of radius 3 plus half its 2 pixel outline, so dots at 0 or 100 %
    // stay whole.
    p.setClipRect(r.adjusted(-4, -4, 4, 4));
    series(percent_, kPercentColour, [this](int i) { return percentPixel(i); }, 100.0);
    series(seconds_, kSecondsColour, [this](int i) { return secondsPixel(i); }, secondsMax_);
    p.restore();
}

} // namespace sw
