// Recording one answer, and the record's queries, on a file in the current
// folder (a real disk, not tmpfs: the WAL checkpoints' writes count).
#include "PersonsPace.h"
#include "record/RecordStore.h"
#include "record/WeightedQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace sw;

namespace {

const QDateTime kStart(QDate(2026, 3, 2), QTime(18, 0, 0));

QString TempPath(QTemporaryDir& dir) { return dir.filePath(QStringLiteral("record.sqlite")); }

Answer MakeAnswer(int i)
{
    Answer a;
    a.at = kStart.addMSecs(1000LL * i);
    a.question = 1 + i % 1000;
    a.entry = 1 + i % 104;
    a.clicked = (i % 7 == 0) ? 1 + (i + 3) % 104 : a.entry;
    a.right = a.clicked == a.entry;
    a.ms = 600 + (i * 37) % 4000;
    return a;
}

DrillInfo MakeDrill(int i)
{
    DrillInfo d;
    d.started = kStart.addSecs(3600LL * i);
    d.questions = 1000;
    return d;
}

// A record of `answers` answers in drills of 1000 questions.
void Fill(RecordStore& s, int answers)
{
    // Stays the store's: its later writes too come a second apart.
    static sw::test::PersonsPace pace;
    s.setWritePacer(pace);
    for (int i = 0; i < answers; ++i) {
        if (i % 1000 == 0) {
            if (i)
                s.drillEnded({kStart.addSecs(3600LL * (i / 1000) + 1500), 100, 90.0, 1500000, QStringLiteral("Gut")});
            s.drillStarted(MakeDrill(i / 1000));
        }
        s.answered(MakeAnswer(i));
    }
    s.drillEnded({kStart.addSecs(3600LL * (answers / 1000) + 1500), 100, 90.0, 1500000, QStringLiteral("Gut")});
}

// Times each call by itself: the median and the worst call are what a
// click feels, the mean hides the checkpoints.
void RecordAnswers(benchmark::State& state, int existing)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-record-XXXXXX"));
    RecordStore s(TempPath(dir));
    if (!s.isOn()) {
        state.SkipWithError("record is off");
        return;
    }
    Fill(s, existing);
    s.drillStarted(MakeDrill(9999));
    std::vector<double> us;
    us.reserve(1 << 16);
    int i = 0;
    for (auto _ : state) {
        const Answer a = MakeAnswer(i++);
        const auto t0 = std::chrono::steady_clock::now();
        s.answered(a);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (!s.isOn())
        state.SkipWithError("a write failed");
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["over_2ms"] = double(us.end() - std::upper_bound(us.begin(), us.end(), 2000.0));
    state.counters["worst_us"] = us.back();
}

} // namespace

static void BM_RecordAnswerNewRecord(benchmark::State& state) { RecordAnswers(state, 0); }
static void BM_RecordAnswer100kRecord(benchmark::State& state) { RecordAnswers(state, 100000); }
BENCHMARK(BM_RecordAnswerNewRecord)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_RecordAnswer100kRecord)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The end of a drill of 1000 answers: its outcome and the checkpoint of
// the 1000 answers' log, which the clicks left to it.
static void BM_DrillEnd1000(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-record-XXXXXX"));
    RecordStore s(TempPath(dir));
    sw::test::PersonsPace pace;
    s.setWritePacer(pace);
    int drill = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.drillStarted(MakeDrill(drill++));
        for (int i = 0; i < 1000; ++i)
            s.answered(MakeAnswer(i));
        state.ResumeTiming();
        s.drillEnded({kStart.addSecs(1500), 100, 90.0, 1500000, QStringLiteral("Gut")});
    }
    if (!s.isOn())
        state.SkipWithError("a write failed");
}
BENCHMARK(BM_DrillEnd1000)->Unit(benchmark::kMillisecond)->Iterations(20);

// What a drill of the weakest costs at its start, and the heat map's query,
// on a record of 100,000 answers.
namespace {
struct LargeRecord {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/bench-record-XXXXXX")};
    RecordStore store{TempPath(dir)};
    LargeRecord() { Fill(store, 100000); }
};
LargeRecord& Large()
{
    static LargeRecord r;
    return r;
}
} // namespace

static void BM_WeakQuestionList100k(benchmark::State& state)
{
    RecordStore& s = Large().store;
    QList<int> pool;
    for (int k = 1; k <= 104; ++k)
        pool.append(k);
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (auto _ : state) {
        const QHash<int, EntryStats> stats = s.recentStats(DrillFilter{0, false, {}}, 20);
        const QList<int> list = WeightedQuestions(pool, 1000, stats, [&] { return u(gen); });
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_WeakQuestionList100k)->Unit(benchmark::kMillisecond);

// Opening the record as a program start does: the damage check reads every page.
static void BM_Open100k(benchmark::State& state)
{
    const QString path = Large().store.path();
    for (auto _ : state) {
        RecordStore s(path);
        if (!s.isOn())
            state.SkipWithError("record is off");
    }
}
BENCHMARK(BM_Open100k)->Unit(benchmark::kMillisecond);

static void BM_HeatMapStats100k(benchmark::State& state)
{
    RecordStore& s = Large().store;
    for (auto _ : state) {
        const QList<EntryStats> stats = s.entryStats(DrillFilter{0, false, {}});
        benchmark::DoNotOptimize(stats.data());
    }
}
BENCHMARK(BM_HeatMapStats100k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
