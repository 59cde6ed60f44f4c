// The record window and its queries on a learner's record of years
// (RecordMaker.h): empty, 100,000 and 1,000,000 answers, in files in the
// current folder (a real disk). Prints each figure as the median of a few
// runs, and the export's peak memory above the memory before it.
//   bench_record_scale [ANSWERS...]        default: 0 100000 1000000
//   bench_record_scale --make PATH ANSWERS just writes such a record
#include "Doubles.h"
#include "PersonsPace.h"
#include "RecordMaker.h"
#include "chart/KanaChart.h"
#include "lernstand/LernstandWindow.h"
#include "platform/ResourceStore.h"
#include "record/RecordCsv.h"
#include "record/WeightedQuestions.h"
#include "review/DueList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace sw;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Takes the times by value, so the sort leaves the caller's order alone. Five values give t[2]; an
// even count gives the upper of the two middle ones. There must be at least one value.
double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Each call of f is timed by itself, and what f builds and destroys counts in full, destructors
// included. runs must be at least 1, as Median() needs a value.
double Ms(const std::function<void()>& f, int runs = 5)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        t.push_back(Since(t0));
    }
    return Median(t);
}

// kB of the process's resident memory: now, and its peak since the reset.
long StatusKb(const char* field)
{
    // On Linux a line here reads like "VmRSS:    51200 kB". The callers pass the name with its
    // colon; the rest is trimmed and its first word is the number, here 51200. -1 stands for no
    // such file or no such line.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}
// On Linux a 5 written here sets the peak, VmHWM, back to the present resident size. Without it
// the export's figure would include the highest point of the measurements before it.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void Report(int answers, const char* what, double ms) { std::printf("%8d answers  %-44s %9.1f ms\n", answers, what, ms); }

void Measure(int answers, const KanaChart& chart)
{
    // The folder goes, with all it holds, when Measure() returns. store is declared further down
    // and so destroyed earlier, which closes the record first.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-scale-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("record.sqlite"));
    if (!bench::MakeRecord(path, answers)) {
        std::printf("could not make the record\n");
        return;
    }
    // The store is closed again inside the lambda, so its destructor is part of this figure; the
    // deferred one below is taken before the destructor runs.
    Report(answers, "opening the record (its damage check)", Ms([&] { RecordStore s(path); }));
    {
        // The record window's: the first view's tables checked; the rest
        // runs on, and waits, outside the time.
        std::vector<double> t;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            auto s = std::make_unique<RecordStore>(path, OpenCheck::Deferred);
            t.push_back(Since(t0));
        }
        Report(answers, "opening it, the whole check deferred", Median(t));
    }
    RecordStore store(path);
    {
        // "Fällig heute": the kept states read back, the due list of the
        // Hiragana pool with today's new cards; a day after the last answer.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        std::vector<int> hiraganaPool(104);
        std::iota(hiraganaPool.begin(), hiraganaPool.end(), 1);
        size_t cards = 0;
        Report(answers, "due drill's list from the kept cards", Ms([&] {
                   const CardBook book = store.cards();
                   cards = book.cards().size();
                   PickDue(book, hiraganaPool, 0, 0, now, 100);
               }));
        Report(answers, "cards due now, all scripts", Ms([&] { store.cards().due(now); }));
        std::printf("%8d answers  %-44s %9zu\n", answers, "cards kept", cards);
        {
            QTemporaryDir again(QDir::currentPath() + QStringLiteral("/bench-scale-XXXXXX"));
            const QString copy = again.filePath(QStringLiteral("record.sqlite"));
            // The step back to the older schema is done on a copy, since the measurements further
            // down go on reading the record at path.
            QFile::copy(path, copy);
            {
                // db and the unnamed queries must be gone before removeDatabase(), which otherwise
                // finds the connection still in use; hence the block around them.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
                db.setDatabaseName(copy);
                db.open();
                // Without the two card tables and with the version one lower, the next RecordStore
                // on the copy has to make the cards from the answers.
                for (const QString& sql :
                     {QStringLiteral("DROP TABLE cards"), QStringLiteral("DROP TABLE card_schedule"),
                      QStringLiteral("PRAGMA user_version = %1").arg(RecordStore::kSchemaVersion - 1)})
                    QSqlQuery(db).exec(sql);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("older"));
            // One run only: the first opening brings the copy up to date, and a second would find
            // nothing left to convert.
            Report(answers, "cards made from the answers (schema step)", Ms([&] { RecordStore s(copy); }, 1));
        }
    }
    // Script 0 and no choice of view, so the drills of both views count.
    const DrillFilter hira{0, std::nullopt, {}};
    Report(answers, "entryStats, Hiragana, both views", Ms([&] { store.entryStats(hira); }));
    Report(answers, "entryStats, Katakana, Romaji view", Ms([&] { store.entryStats({1, true, {}}); }));
    Report(answers, "confusions + topPairs, Hiragana", Ms([&] {
               store.confusions(hira);
               store.topPairs(hira, 10);
           }));
    Report(answers, "history, Hiragana", Ms([&] { store.history(hira); }));
    QList<int> pool;
    for (int k = 1; k <= 104; ++k)
        pool.append(k);
    // The seed is fixed, so another start of the program draws the same numbers. Within one start
    // the five runs continue the sequence and do not repeat each other's draws.
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Report(answers, "weak drill's start: recentStats + 100 questions", Ms([&] {
               WeightedQuestions(pool, 100, store.recentStats({0, false, {}}, 20), [&] { return u(gen); });
           }));

    test::ScriptedDialogs dialogs;
    test::ScriptedFiles files;
    test::MemorySettings state;
    // As RunLernstand opens it: the last drill's script and table, shown,
    // the whole check deferred; then until its result is in. The same with
    // the whole file checked first, as a drill opens the record.
    for (const OpenCheck check : {OpenCheck::Deferred, OpenCheck::Whole}) {
        // Both times run from the same t0, so checked contains frame and the wait after it.
        std::vector<double> frame, checked;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            RecordStore s(path, check);
            // Belongs to the timed span, as the window needs it to choose its view. A record
            // without drills opens on script 0 and table 0.
            const std::optional<DrillRecord> last = s.lastDrill();
            LernstandWindow w(s, chart, dialogs, files, state, nullptr, last ? last->script : 0,
                              last ? last->table : 0);
            w.show();
            // Delivers the events that show() queued; grab() then renders the window into a
            // pixmap, so the painting is done before the time is taken.
            QCoreApplication::processEvents();
            w.grab();
            frame.push_back(Since(t0));
            // Sleeps until an event arrives instead of spinning, so the loop relies on the end of
            // the check waking this thread's event loop.
            while (s.checking())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            checked.push_back(Since(t0));
        }
        if (check == OpenCheck::Deferred) {
            Report(answers, "record window: built, shown, painted", Median(frame));
            Report(answers, "record window: the whole check's result in", Median(checked));
        } else {
            Report(answers, "record window, whole check first: painted", Median(frame));
        }
    }
    {
        // One window serves all the switches below, so building it is in none of their figures.
        LernstandWindow w(store, chart, dialogs, files, state);
        w.show();
        QCoreApplication::processEvents();
        // Each run asks for another script than the one shown, 1 after 0 and 0 after 1, so there
        // is a change to measure every time.
        Report(answers, "record window: script changed", Ms([&] {
                   w.setView(w.script() == 0 ? 1 : 0, std::nullopt, 0);
                   w.grab();
               }));
        Report(answers, "record window: table changed", Ms([&] {
                   w.setView(1, std::nullopt, w.table() == 0 ? 1 : 0);
                   w.grab();
               }));
        // An empty optional stands for both views; the runs alternate between that and the Romaji
        // view alone.
        Report(answers, "record window: view changed", Ms([&] {
                   w.setView(1, w.romajiView() ? std::optional<bool>() : std::optional<bool>(true), 0);
                   w.grab();
               }));
        // The tab "Wiederholungen" read again, as a new clock does, and shown.
        w.tabs()->setCurrentIndex(3);
        Report(answers, "record window: reviews tab refreshed", Ms([&] {
                   w.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
                   w.grab();
               }));
    }

    const QString csv = dir.filePath(QStringLiteral("answers.csv"));
    // Must be read before the reset and the export. With 80000 kB here and a peak of 90240 kB,
    // (90240 - 80000) / 1024 prints as 10.0 MB.
    const long before = StatusKb("VmRSS:");
    ResetPeak();
    const double exportMs = Ms([&] { ExportAnswersCsv(store, chart, csv, [](qint64, qint64) { return true; }); }, 1);
    const long peak = StatusKb("VmHWM:");
    Report(answers, "export of all answers", exportMs);
    std::printf("%8d answers  %-44s %9.1f MB (file %.1f MB)\n", answers, "export's peak memory above before",
                (peak - before) / 1024.0, QFileInfo(csv).size() / 1048576.0);

    // One answer more into this record, each timed by itself.
    std::vector<double> us;
    sw::test::PersonsPace pace;
    store.setWritePacer(pace);
    store.drillStarted({QDateTime::currentDateTime(), 2000, 0, 0, false, {}});
    for (int i = 0; i < 2000; ++i) {
        // Every ninth answer is wrong, and its click is the next entry, with 104 wrapping to 1. i
        // = 0 asks entry 1 and clicks 2; i = 207 asks entry 104 and clicks 104 % 104 + 1 = 1. A
        // wrong click thus never equals the entry.
        Answer a{QDateTime::currentDateTime(), 1 + i, 1 + i % 104, AnswerKind::Cell, 1 + i % 104, {}, i % 9 != 0,
                 900 + i % 2000};
        if (!a.right)
            a.clicked = a.entry % 104 + 1;
        const auto t0 = Clock::now();
        store.answered(a);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    // Once sorted, the 2000 times have their median at index 1000, the p99 at 1980 and the worst
    // at 1999.
    std::sort(us.begin(), us.end());
    std::printf("%8d answers  %-44s median %.0f us, p99 %.0f us, worst %.0f us\n", answers,
                "recording one answer (2000)", us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication has taken its own options out of argc and argv. With exactly
    // three arguments left after the program's name, the exit code tells whether the record was
    // made.
    if (argc == 4 && QByteArray(argv[1]) == "--make")
        return bench::MakeRecord(QString::fromLocal8Bit(argv[2]), atoi(argv[3])) ? 0 : 1;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {0, 100000, 1000000};
    const KanaChart chart = LoadData(EmbeddedResources::instance());
    for (int n : sizes)
        Measure(n, chart);
    return 0;
}
