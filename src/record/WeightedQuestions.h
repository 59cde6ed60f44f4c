#pragma once
#include "RecordStore.h"

#include <QHash>
#include <QList>

#include <functional>

namespace sw {

// How much an entry's record raises its chance in "Schwächen üben".
struct WeakWeights {
    double floor = 1.0;        // every entry has at least this
    double unseen = 2.0;       // an entry without answers yet
    double perErrorRate = 4.0; // added at an error rate of 100 %
    double perSlowness = 1.0;  // added at slowMs and beyond
    qint64 fastMs = 1500;      // no slowness up to here
    qint64 slowMs = 5000;
};

// 0 up to fastMs, rising to 1 at slowMs and beyond.
double Slowness(qint64 medianMs, qint64 fastMs = WeakWeights{}.fastMs, qint64 slowMs = WeakWeights{}.slowMs);

// The weight of one entry; stats may be null (never asked).
double EntryWeight(const EntryStats* stats, const WeakWeights& w = {});

// Exactly n entries from pool, each drawn with its weight, never the entry
// just drawn again unless the pool holds only one. uniform() gives r, 0 <= r < 1.
QList<int> WeightedQuestions(const QList<int>& pool, int n, const QHash<int, EntryStats>& stats,
                             const std::function<double()>& uniform, const WeakWeights& w = {});

} // namespace sw
