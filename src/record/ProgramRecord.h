#pragma once
#include "RecordStore.h"
#include "WeightedQuestions.h"
#include "review/DueList.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sw {

// The program's record: the file is opened at the first drill, not at
// start-up, so a start that drills nothing never touches it.
class ProgramRecord final : public AnswerRecorder {
public:
    explicit ProgramRecord(QString path = RecordStore::defaultPath()) : path_(std::move(path)) {}

    bool opened() const { return store_ != nullptr; }
    RecordStore& store()
    {
        if (!store_) {
            store_ = std::make_unique<RecordStore>(path_);
            if (retention_)
                store_->setRetention(*retention_);
        }
        return *store_;
    }
    // The desired retention the cards are scheduled with, once the file is open.
    void setRetention(double retention)
    {
        retention_ = retention;
        if (store_)
            store_->setRetention(retention);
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

    // The questions of "Fällig heute": the pool's cards due now in this
    // script and mode, then today's share of new ones.
    DueQuestionList dueQuestions(const QList<int>& pool, int n, int script, DrillMode mode, qint64 nowMs,
                                 int newPerDay = kNewCardsPerDay)
    {
        const CardBook book = store().cards();
        const DuePick pick = PickDue(book, std::vector<int>(pool.begin(), pool.end()), script,
                                     static_cast<int>(mode), nowMs, n, newPerDay);
        DueQuestionList out;
        out.questions = QList<int>(pick.entries.begin(), pick.entries.end());
        out.due = pick.due;
        out.fresh = pick.fresh;
        if (pick.nextDueDay)
            out.nextDue = QDate(1970, 1, 1).addDays(*pick.nextDueDay);
        return out;
    }

    // The window a weak drill looks at: each entry's last questions.
    static constexpr int kRecentQuestions = 20;

private:
    QString path_;
    std::optional<double> retention_;
    std::unique_ptr<RecordStore> store_;
};

} // namespace sw
