#pragma once
// The median wall time of a few runs: one slow run on a shared machine
// should not move the figure.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

template <typename F>
double MedianMs(F f, int runs = 7)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace bench
