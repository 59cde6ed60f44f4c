#pragma once
#include "RecordStore.h"
#include "WeightedQuestions.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace sw {

// The program's record: the file is opened at the first drill, not at
// start-up, so a start that drills nothing never touches it.
class ProgramRecord final : public AnswerRecorder {
public:
    explicit ProgramRecord(QString path = RecordStore::defaultPath()) : path_(std::move(path)) {}

    bool opened() const { return store_ != nullptr; }
    RecordStore& store()
    {
        if (!store_)
            store_ = std::make_unique<RecordStore>(path_);
        return *store_;
    }

    void drillStarted(const DrillInfo& info) override { store().drillStarted(info); }
    void answered(const Answer& answer) override { store().answered(answer); }
    void drillEnded(const DrillOutcome& outcome) override { store().drillEnded(outcome); }

    // The questions of "Schwächen üben" from each entry's recent answers in
    // the drills like this one: the same script, the same view.
    QList<int> weakQuestions(const QList<int>& pool, int n, const DrillFilter& drills,
                             const std::function<double()>& uniform)
    {
        return WeightedQuestions(pool, n, store().recentStats(drills, kRecentQuestions), uniform);
    }

    // The window a weak drill looks at: each entry's last questions.
    static constexpr int kRecentQuestions = 20;

private:
    QString path_;
    std::unique_ptr<RecordStore> store_;
};

} // namespace sw
