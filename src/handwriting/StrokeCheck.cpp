/*
 * Scores a drawing against a template stroke by stroke. CheckStrokes first brings both sides to
 * one size and one point count, then measures every drawn stroke against every template stroke in
 * both directions. The cheapest pairing of the two sets decides order, direction and mean
 * distance, which matches() and notes() later read from the result. With unequal counts none of
 * this runs and the fields keep their defaults.
 */
#include "StrokeCheck.h"

#include "Variation.h"

#include <QLineF>

#include <algorithm>
#include <numeric>

namespace sw {

namespace {

// Both sides get the same number of points, so point i of one stroke can be measured against point
// i of the other.
constexpr int kPairPoints = 16;
// A stroke whose ends lie closer than this (a dot, a closed loop) has no direction to check.
constexpr double kDirectionless = 0.15;
// 7 strokes mean 5040 pairings; each further stroke multiplies that by its number. Above the limit
// strokes are compared in the order drawn.
constexpr int kMaxPairedStrokes = 7;

// The strokes fitted into the unit box by their larger side, centred.
Strokes fitted(const Strokes& strokes)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Stroke& s : strokes)
        for (const QPointF& p : s) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    // One side length for both axes keeps the proportions; the 1e-9 floor prevents division by
    // zero for a lone dot. With x 0.2..0.6 and y 0.3..0.5, side is 0.4 and origin (0.2, 0.2), so y
    // becomes 0.25..0.75.
    const double side = std::max({right - left, bottom - top, 1e-9});
    const QPointF origin = QPointF(left + right, top + bottom) / 2 - QPointF(side / 2, side / 2);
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
    // Order and direction are not worked out when the counts differ, so the count is the only
    // note.
    if (!countRight()) {
        out.append(QStringLiteral("%1 %2 statt %3")
                       .arg(drawn)
                       .arg(drawn == 1 ? QStringLiteral("Strich") : QStringLiteral("Striche"))
                       .arg(expected));
        return out;
    }
    if (outOfOrder)
        out.append(QStringLiteral("Striche in falscher Reihenfolge"));
    for (int n : reversed)
        out.append(QStringLiteral("Strich %1 in der falschen Richtung").arg(n));
    return out;
}

StrokeCheck CheckStrokes(const Strokes& drawnStrokes, const Strokes& expectedStrokes)
{
    StrokeCheck check;
    check.drawn = int(drawnStrokes.size());
    check.expected = int(expectedStrokes.size());
    // Two empty drawings have equal counts but leave with distance 1, so matches() is false for
    // them.
    if (!check.countRight() || check.drawn == 0)
        return check;
    const Strokes drawn = fitted(drawnStrokes);
    const Strokes expected = fitted(expectedStrokes);
    const int n = int(drawn.size());
    // forward[i][j], backward[i][j]: drawn stroke i against template stroke j.
    QList<QList<double>> forward(n, QList<double>(n)), backward(n, QList<double>(n));
    for (int i = 0; i < n; ++i) {
        const Stroke back(drawn[i].rbegin(), drawn[i].rend());
        for (int j = 0; j < n; ++j) {
            forward[i][j] = meanDistance(drawn[i], expected[j]);
            backward[i][j] = meanDistance(back, expected[j]);
        }
    }
    // Which template stroke each drawn one is: the pairing of least distance,
    // tried in full for the few strokes a kana has.
    QList<int> pairing(n);
    // next_permutation reaches every order only when it starts from the sorted one.
    std::iota(pairing.begin(), pairing.end(), 0);
    QList<int> best = pairing;
    // Takes the better direction of each pair, so a stroke drawn backwards still finds its
    // template stroke.
    auto cost = [&](const QList<int>& p) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += std::min(forward[i][p[i]], backward[i][p[i]]);
        return sum;
    };
    if (n <= kMaxPairedStrokes) {
        double least = cost(best);
        while (std::next_permutation(pairing.begin(), pairing.end())) {
            const double c = cost(pairing);
            // The margin lets the earlier pairing win a tie. As the drawn order is tried first,
            // rounding noise can't report a wrong order.
            if (c < least - 1e-9) {
                least = c;
                best = pairing;
            }
        }
    }
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const int j = best[i];
        if (j != i)
            check.outOfOrder = true;
        const bool hasDirection = QLineF(expected[j].front(), expected[j].back()).length() >= kDirectionless
                                  && QLineF(drawn[i].front(), drawn[i].back()).length() >= kDirectionless;
        if (hasDirection && backward[i][j] < forward[i][j])
            check.reversed.append(i + 1);
        sum += std::min(forward[i][j], backward[i][j]);
    }
    check.distance = sum / n;
    return check;
}

} // namespace sw
