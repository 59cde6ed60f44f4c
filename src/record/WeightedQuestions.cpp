/*
 * Draws practice entries at random, favouring those with more errors and slower answers.
 * WeightedQuestions() fixes one weight per pool position through EntryWeight(), which turns answer
 * time into a 0 to 1 share with Slowness(), then makes n draws against those weights. Only the
 * entry just drawn carries over between draws.
 */
#include "WeightedQuestions.h"

#include <algorithm>

namespace sw {

double Slowness(qint64 medianMs, qint64 fastMs, qint64 slowMs)
{
    if (medianMs <= fastMs)
        return 0.0;
    if (slowMs <= fastMs)
        return 1.0;
    return std::min(1.0, double(medianMs - fastMs) / double(slowMs - fastMs));
}

double EntryWeight(const EntryStats* s, const WeakWeights& w)
{
    if (!s || s->questions == 0)
        return std::max(w.floor, w.unseen);
    // With the default weights, an error rate of 0.5 and a median of 3250 ms give 1 + 2 + 0.5 =
    // 3.5.
    return w.floor + w.perErrorRate * s->errorRate() + w.perSlowness * Slowness(s->medianMs, w.fastMs, w.slowMs);
}

QList<int> WeightedQuestions(const QList<int>& pool, int n, const QHash<int, EntryStats>& stats,
                             const std::function<double()>& uniform, const WeakWeights& w)
{
    QList<int> out;
    if (n <= 0 || pool.isEmpty())
        return out;
    QList<double> weight;
    weight.reserve(pool.size());
    for (int entry : pool) {
        const auto it = stats.constFind(entry);
        weight.append(EntryWeight(it == stats.constEnd() ? nullptr : &*it, w));
    }
    double total = 0;
    for (double x : weight)
        total += x;
    // A pool such as {7, 7} has no other entry to offer, so repeats are then allowed.
    const bool canAvoid = std::any_of(pool.begin(), pool.end(), [&](int e) { return e != pool.first(); });
    out.reserve(n);
    int previous = 0;
    for (int p = 0; p < n; ++p) {
        double sum = total;
        const bool avoid = canAvoid && p > 0;
        // Each copy of the previous entry leaves the sum, because the loop below skips them all.
        if (avoid)
            for (qsizetype i = 0; i < pool.size(); ++i)
                if (pool[i] == previous)
                    sum -= weight[i];
        double r = std::clamp(uniform(), 0.0, 1.0) * sum;
        qsizetype pick = -1;
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (avoid && pool[i] == previous)
                continue;
            pick = i;  // the last allowed one takes what rounding leaves over
            if (r < weight[i])
                break;
            r -= weight[i];
        }
        previous = pool[pick];
        out.append(previous);
    }
    return out;
}

} // namespace sw
