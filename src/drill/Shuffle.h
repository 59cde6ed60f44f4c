#pragma once
#include <QList>

namespace sw {

class Random;

// Exchanges the items at positions a and b.
void SwapItems(QList<int>& list, int a, int b);

// The swap partner of position i for a random r, 0 <= r < 1: r x i rounded
// to the nearest whole number, halves to even. The end values 0 and i come
// about half as often as the others; the question lists rely on exactly
// this rule, so it is kept rather than made uniform.
inline int PickPosition(double r, int i)
{
    // Adding 2^52 leaves no bits for a fraction, so the sum is rounded to a
    // whole number in the default mode (to nearest, ties to even), exactly as
    // nearbyint does but without the library call. Holds for 0 <= r*i < 2^52.
    constexpr double k2p52 = 4503599627370496.0;
    return static_cast<int>((r * i + k2p52) - k2p52);
}

// Puts the items of list into random order in place, reseeding the
// generator first.
void ShuffleList(QList<int>& list, Random& random);

} // namespace sw
