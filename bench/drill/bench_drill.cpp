// The question list at its worst and one answer, on the real window offscreen.
#include "WindowFixture.h"
#include "drill/QuestionDrawing.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace sw;

// N = 1000 from a pool of m entries with the real generator and clock.
// One entry is the old worst case (a list that no shuffle can change); two
// entries are the real one: an alternating order exists but is all but never
// found, so all 1000 reshuffles run.
static void BM_QuestionList(benchmark::State& state)
{
    QtPlatform platform;
    ClockRandom random(platform);
    const int m = int(state.range(0));
    int passes = 0;
    for (auto _ : state) {
        QList<int> sel;
        for (int k = 0; k < m; ++k)
            sel << 83 + k;
        const QuestionListBuild b = BuildQuestionList(sel, 1000, random);
        benchmark::DoNotOptimize(b.list.data());
        passes = b.passes;
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_QuestionList)->Arg(1)->Arg(2)->ArgName("entries")->Unit(benchmark::kMillisecond);

namespace {

// A running drill of 999 questions in the Romaji view with speech on.
struct RunningDrill {
    test::WindowFixture fx;
    RunningDrill()
    {
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Info.Select"), QStringLiteral("1"));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.Romaji"), QStringLiteral("1"));
        fx.settings.values.insert(QStringLiteral("Silbenwerker/Set.NumOfQuest"), QStringLiteral("999"));
        fx.load();
        restart();
    }
    void restart()
    {
        if (drill().running())
            fx.form().training.ckStart->setValue(0);
        fx.form().training.ckStart->setValue(1);
        fx.sound.calls.clear();
    }
    Drill& drill() { return fx.drill(); }
    UniButton* rightCell() { return fx.c().uc[drill().session.CurEntry + 1]; }
};

// From the right answer to the next question shown: sound, ClearBut, NZufall.
template <bool ThroughMouse>
void answerBench(benchmark::State& state)
{
    RunningDrill d;
    for (auto _ : state) {
        if (d.drill().session.RestCount <= 1) {
            state.PauseTiming();
            d.restart();
            state.ResumeTiming();
        }
        if constexpr (ThroughMouse)
            QTest::mouseClick(d.rightCell(), Qt::LeftButton);
        else
            d.drill().uc_Click(d.drill().session.CurEntry + 1);
    }
}

} // namespace

static void BM_RightAnswerClick(benchmark::State& state) { answerBench<true>(state); }
static void BM_RightAnswerHandler(benchmark::State& state) { answerBench<false>(state); }
BENCHMARK(BM_RightAnswerClick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RightAnswerHandler)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
