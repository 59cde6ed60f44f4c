#pragma once
#include "KanaStrokes.h"

#include <QList>
#include <QStringList>

namespace sw {

// How drawn strokes stand against a kana's template, both fitted into the
// unit box by their own extent (so size and place in the box do not count).
// Each drawn stroke is paired with the template stroke it is closest to.
struct StrokeCheck {
    int drawn = 0;
    int expected = 0;
    bool outOfOrder = false;  // the drawn strokes stand for the template's in another order
    QList<int> reversed;      // 1-based numbers of strokes drawn end to start
    double distance = 1;      // mean point distance to the paired strokes; 1 when the counts differ

    bool countRight() const { return drawn == expected; }
    bool orderRight() const { return countRight() && !outOfOrder && reversed.isEmpty(); }
    // Close enough to pass for the kana even when the recogniser disagrees.
    bool matches() const;
    // What was off, as the learner reads it: "3 Striche statt 2",
    // "Striche in falscher Reihenfolge", "Strich 1 in der falschen Richtung".
    QStringList notes() const;
};

// The largest mean distance that still passes as the kana (unit box).
constexpr double kStrokeMatchDistance = 0.08;

StrokeCheck CheckStrokes(const Strokes& drawn, const Strokes& expected);

} // namespace sw
