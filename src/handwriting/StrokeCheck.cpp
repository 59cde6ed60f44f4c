#include "StrokeCheck.h"

#include "Variation.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>

namespace sw {

namespace {

constexpr int kPairPoints = 16;
// A stroke whose ends lie closer than this (a dot, a closed loop) has no direction to check.
constexpr double kDirectionless = 0.15;

// The strokes fitted into the unit box by their larger side, centred.
Strokes fitted(const Strokes& strokes)
{
    QRectF box;
    bool first = true;
    for (const Stroke& s : strokes)
        for (const QPointF& p : s) {
            box = first ? QRectF(p, QSizeF(0, 0)) : box.united(QRectF(p, QSizeF(0, 0)));
            first = false;
        }
    const double side = std::max({box.width(), box.height(), 1e-9});
    const QPointF origin = box.center() - QPointF(side / 2, side / 2);
    Strokes out;
    for (const Stroke& s : strokes) {
        Stroke f;
        for (const QPointF& p : s)
            f.append((p - origin) / side);
        out.append(Resample(f, kPairPoints));
    }
    return out;
}

double meanDistance(const Stroke& a, const Stroke& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (n == 0)
        return 1;
    if (a.size() != b.size())  // one-point strokes against drawn ones
        return QLineF(a.front(), b.front()).length();
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += QLineF(a[i], b[i]).length();
    return sum / double(n);
}

} // namespace

bool StrokeCheck::matches() const
{
    return orderRight() && distance <= kStrokeMatchDistance;
}

QStringList StrokeCheck::notes() const
{
    QStringList out;
    if (!countRight()) {
        out.append(QStringLiteral("%1 %2 statt %3")
                       .arg(drawn)
                       .arg(drawn == 1 ? QStringLiteral("Strich") : QStringLiteral("Striche"))
                       .arg(expected));
        return out;
    }
    for (int n : reversed)
        out.append(QStringLiteral("Strich %1 in der falschen Richtung").arg(n));
    return out;
}

StrokeCheck CheckStrokes(const Strokes& drawnStrokes, const Strokes& expectedStrokes)
{
    StrokeCheck check;
    check.drawn = int(drawnStrokes.size());
    check.expected = int(expectedStrokes.size());
    if (!check.countRight() || check.drawn == 0)
        return check;
    const Strokes drawn = fitted(drawnStrokes);
    const Strokes expected = fitted(expectedStrokes);
    double sum = 0;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const Stroke& d = drawn[i];
        const Stroke& e = expected[i];
        Stroke back(d.rbegin(), d.rend());
        const double forward = meanDistance(d, e);
        const double backward = meanDistance(back, e);
        const bool hasDirection = QLineF(e.front(), e.back()).length() >= kDirectionless
                                  && QLineF(d.front(), d.back()).length() >= kDirectionless;
        if (hasDirection && backward < forward)
            check.reversed.append(int(i) + 1);
        sum += forward;
    }
    check.distance = sum / double(drawn.size());
    return check;
}

} // namespace sw
