#include "Shuffle.h"

#include "Random.h"

#include <algorithm>
#include <utility>

namespace sw {

void SwapItems(QList<int>& list, int a, int b)
{
    if (a != b)
        std::swap(list[a], list[b]);
}

void ShuffleList(QList<int>& list, Random& random)
{
    random.Randomize();
    if (list.isEmpty())
        return;
    // The numbers are drawn a block at a time, in the order the positions
    // use them, so the generator's loop is not interleaved with the swaps.
    constexpr int kBlock = 1024;
    double r[kBlock];
    int* items = list.data();
    int i = static_cast<int>(list.size()) - 1;
    while (i >= 0) {
        const int n = std::min(i + 1, kBlock);
        random.Fill(r, n);
        for (int k = 0; k < n; ++k, --i)
            std::swap(items[i], items[PickPosition(r[k], i)]);
    }
}

} // namespace sw
