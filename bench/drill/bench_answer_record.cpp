// A right answer's click in a running drill that records into a real
// record file (in the current folder: a real disk, not tmpfs), timed click
// by click: the median and the worst click are what the learner feels.
#include "PersonsPace.h"
#include "WindowFixture.h"
#include "record/RecordStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace sw;

namespace {

// Both variants run the same drill and click the right cell each time. Only the setRecorder call
// differs, so the gap between their figures is what recording adds to a click. The clock is read
// right around the click, which leaves out finding the cell and restarting the drill.
template <bool Recorded>
void recordedClick(benchmark::State& state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-answer-XXXXXX"));
    RecordStore store(dir.filePath(QStringLiteral("record.sqlite")));
    sw::test::PersonsPace pace;
    store.setWritePacer(pace);
    test::WindowFixture fx;
    fx.settings.values.insert(QStringLiteral("Silbenwerker/Info.Select"), QStringLiteral("1"));
    fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Romaji"), QStringLiteral("1"));
    fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.NumOfQuest"), QStringLiteral("999"));
    fx.create();
    if (Recorded)
        fx.window->setRecorder(store);
    fx.load();
    CheckBox* start = fx.form().training.ckStart;
    start->setValue(1);
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        // A drill of 999 questions does not last for 5000 clicks, so it is switched off and on
        // again before its questions run out, outside the benchmark's own timing. The sound calls
        // gathered so far are dropped too.
        if (fx.drill().session.RestCount <= 1) {
            state.PauseTiming();
            start->setValue(0);
            start->setValue(1);
            fx.sound.calls.clear();
            state.ResumeTiming();
        }
        UniButton* cell = fx.c().uc[fx.drill().session.CurEntry + 1];
        const auto t0 = std::chrono::steady_clock::now();
        QTest::mouseClick(cell, Qt::LeftButton);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (Recorded && !store.isOn())
        state.SkipWithError("the record is off");
    // Once sorted, 5000 clicks give index 2500 as the median and 4950 as the 99th percentile. The
    // fixed iteration count also means the vector is not empty here.
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["worst_us"] = us.back();
}

} // namespace

static void BM_AnswerClickRecorded(benchmark::State& state) { recordedClick<true>(state); }
static void BM_AnswerClickUnrecorded(benchmark::State& state) { recordedClick<false>(state); }
BENCHMARK(BM_AnswerClickRecorded)->Unit(benchmark::kMicrosecond)->Iterations(5000);
BENCHMARK(BM_AnswerClickUnrecorded)->Unit(benchmark::kMicrosecond)->Iterations(5000);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
