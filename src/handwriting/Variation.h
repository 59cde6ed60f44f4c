#pragma once
#include "KanaStrokes.h"

#include <cstdint>

namespace sw {

// A seeded generator whose numbers are the same on every machine and
// library (the standard distributions are not), so a model trained from a
// seed is the same file everywhere.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform(double low, double high);  // [low, high)
    double spread(double amount);             // about 0 within +-amount, centre-weighted

private:
    std::uint64_t state_;
};

// How far a hand strays from the template. The amounts are the extremes a
// sample may take; each sample draws its own within them.
struct Variation {
    double rotationDegrees = 0;  // the whole character turned
    double scale = 0;            // relative size change (0.1: 90 % .. 110 %)
    double aspect = 0;           // width against height
    double shear = 0;            // slant, x moved by shear * y
    double shift = 0;            // the whole character moved in the box
    double strokeOffset = 0;     // each stroke moved on its own
    double strokeScale = 0;      // each stroke longer or shorter on its own
    double jitter = 0;           // the hand's tremor, per point
    double minStep = 0.01;       // spacing of the points the pen reports
    double maxStep = 0.03;
};

// Named levels: the careful hand of a learner writing slowly, an everyday
// hand, and a hasty one.
Variation CarefulHand();
Variation EverydayHand();
Variation HastyHand();

// One sample: the template varied and re-sampled along each stroke at the
// spacing a mouse or pen gives, points rounded to a 1000-unit grid.
Strokes Vary(const Strokes& strokes, const Variation& v, SeededRandom& random);

// Points at equal arc-length spacing, ends kept; a stroke of one point stays one.
Stroke Resample(const Stroke& stroke, int points);

} // namespace sw
