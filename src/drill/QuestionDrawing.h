#pragma once
#include <QList>

#include <functional>

namespace sw {

class Random;

// At most this many reshuffles look for an order without repeats.
constexpr int kMaxRepeatPasses = 1000;

struct QuestionListBuild {
    QList<int> list;
    int passes = 0;  // reshuffles of the question list run
};

// Builds a question list of n entries from the pool selList (shuffled in
// place): the shuffled pool repeated cyclically, then reshuffled until no
// entry follows itself or kMaxRepeatPasses passes have run. When every entry
// is the same (a pool of one) no reshuffle could change the list, so one pass
// is run. beforeRepeats runs once between the first shuffle and the
// reshuffles.
QuestionListBuild BuildQuestionList(QList<int>& selList, int n, Random& random,
                                    const std::function<void()>& beforeRepeats = {});

// True if some entry of list directly follows itself.
bool HasRepeat(const QList<int>& list);

} // namespace sw
