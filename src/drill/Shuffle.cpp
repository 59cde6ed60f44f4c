#include "Shuffle.h"

#include "Random.h"

#include <cmath>
#include <utility>

namespace sw {

void SwapItems(QList<int>& list, int a, int b)
{
    if (a != b)
        std::swap(list[a], list[b]);
}

int PickPosition(double r, int i)
{
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return static_cast<int>(std::nearbyint(r * i));
}

void ShuffleList(QList<int>& list, Random& random)
{
    random.Randomize();
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        SwapItems(list, i, PickPosition(random.Rnd(), i));
}

} // namespace sw
