/*
 * Turns a template into handwriting-like samples, with all randomness taken from the caller's
 * SeededRandom. Vary draws one distortion for the whole character and a smaller one for each
 * stroke, then spaces the points as a pen would and adds tremor. The generator's state advances
 * with each draw, so adding, removing or reordering draws changes all later samples from the same
 * seed.
 */
#include "Variation.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sw {

// The state steps by an odd constant and wraps at 64 bits, so it passes through every value before
// repeating, and a seed of 0 works like any other.
std::uint64_t SeededRandom::next()
{
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SeededRandom::uniform(double low, double high)
{
    // The top 53 bits fill a double's mantissa exactly; the factor 2^-53 brings them into [0, 1).
    return low + (high - low) * double(next() >> 11) * 0x1.0p-53;
}

double SeededRandom::spread(double amount)
{
    // The mean of two uniform draws has a triangular distribution: values near 0 are common, the
    // extremes rare. An amount of 0 still uses up two draws.
    return (uniform(-amount, amount) + uniform(-amount, amount)) / 2;
}

Variation CarefulHand()
{
    Variation v;
    v.rotationDegrees = 6;
    v.scale = 0.10;
    v.aspect = 0.08;
    v.shear = 0.08;
    v.shift = 0.05;
    v.strokeOffset = 0.025;
    v.strokeScale = 0.08;
    v.jitter = 0.004;
    return v;
}

Variation EverydayHand()
{
    Variation v;
    v.rotationDegrees = 10;
    v.scale = 0.18;
    v.aspect = 0.14;
    v.shear = 0.14;
    v.shift = 0.08;
    v.strokeOffset = 0.045;
    v.strokeScale = 0.15;
    v.jitter = 0.007;
    v.maxStep = 0.05;
    return v;
}

Variation HastyHand()
{
    Variation v;
    v.rotationDegrees = 15;
    v.scale = 0.25;
    v.aspect = 0.2;
    v.shear = 0.2;
    v.shift = 0.1;
    v.strokeOffset = 0.07;
    v.strokeScale = 0.22;
    v.jitter = 0.01;
    v.minStep = 0.015;
    v.maxStep = 0.08;
    return v;
}

Stroke Resample(const Stroke& stroke, int points)
{
    // With fewer than two points there is no length to divide, so the stroke comes back unchanged,
    // whatever count was asked for.
    if (stroke.size() < 2 || points < 2)
        return stroke;
    // at[i] is the path length from the start to point i. For (0,0), (1,0), (1,3) it is 0, 1, 4;
    // five points then want 0, 1, 2, 3, 4, and the one at 2 lies a third into the second segment,
    // at (1,1).
    QList<double> at{0};
    for (qsizetype i = 1; i < stroke.size(); ++i)
        at.append(at.back() + QLineF(stroke[i - 1], stroke[i]).length());
    const double total = at.back();
    Stroke out;
    qsizetype seg = 1;
    for (int k = 0; k < points; ++k) {
        const double want = total * k / (points - 1);
        while (seg < stroke.size() - 1 && at[seg] < want)
            ++seg;
        const double len = at[seg] - at[seg - 1];
        // Repeated points give a segment of length 0, which must not be divided by.
        const double t = len > 0 ? std::clamp((want - at[seg - 1]) / len, 0.0, 1.0) : 0.0;
        out.append(stroke[seg - 1] + t * (stroke[seg] - stroke[seg - 1]));
    }
    return out;
}

namespace {

// Points every `step` along the stroke, as a pen reports them while moving.
Stroke penPoints(const Stroke& s, double step)
{
    double length = 0;
    for (qsizetype i = 1; i < s.size(); ++i)
        length += QLineF(s[i - 1], s[i]).length();
    // Rounds to whole steps so both ends are kept: length 0.1 at step 0.03 gives 4 points, 0.033
    // apart.
    const int n = std::max(2, int(std::lround(length / step)) + 1);
    return Resample(s, n);
}

} // namespace

Strokes Vary(const Strokes& strokes, const Variation& v, SeededRandom& r)
{
    const double angle = r.spread(v.rotationDegrees) * std::numbers::pi / 180;
    const double scale = 1 + r.spread(v.scale);
    const double aspect = 1 + r.spread(v.aspect);
    // Width and height change by inverse factors, so aspect alone leaves the area as it was.
    const double sx = scale * aspect, sy = scale / aspect;
    const double shear = r.spread(v.shear);
    const QPointF shift(r.spread(v.shift), r.spread(v.shift));
    const double ca = std::cos(angle), sa = std::sin(angle);
    const QPointF centre(0.5, 0.5);
    auto whole = [&](QPointF p) {
        p -= centre;
        p = QPointF(p.x() + shear * p.y(), p.y());
        p = QPointF(p.x() * sx, p.y() * sy);
        p = QPointF(ca * p.x() - sa * p.y(), sa * p.x() + ca * p.y());
        return p + centre + shift;
    };

    Strokes out;
    for (const Stroke& s : strokes) {
        if (s.isEmpty())
            continue;
        const QPointF offset(r.spread(v.strokeOffset), r.spread(v.strokeOffset));
        const double own = 1 + r.spread(v.strokeScale);
        QPointF mid;
        for (QPointF p : s)
            mid += p;
        mid /= double(s.size());
        Stroke moved;
        for (QPointF p : s)
            moved.append(whole(mid + (p - mid) * own + offset));
        Stroke pen;
        for (QPointF p : penPoints(moved, r.uniform(v.minStep, v.maxStep))) {
            // Tremor comes after the resampling, so it acts on each reported point and doesn't
            // affect the spacing count.
            p += QPointF(r.spread(v.jitter), r.spread(v.jitter));
            pen.append(QPointF(std::round(p.x() * 1000) / 1000, std::round(p.y() * 1000) / 1000));
        }
        out.append(pen);
    }
    return out;
}

} // namespace sw
