// The record's reader on a hostile file: the record opens it and the record
// window's queries, the weak drill's weights and the exports read it, then a
// drill is written and the record reset. The first byte picks how the input
// becomes the file (even: the rest are the file's bytes, seeds are valid
// records; odd: a schema is picked and its tables filled with the values the
// rest encodes, of any type and size, NULLs too) and the cells' script.
#include "FuzzSupport.h"
#include "chart/KanaChart.h"
#include "record/RecordCsv.h"
#include "record/RecordStore.h"
#include "record/WeightedQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

// glibc's own entry points beneath malloc, realloc and free. AddressSanitizer replaces only the
// public names, so calls to these pass it by; they also tie the target to glibc.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace {

// Set once in LLVMFuzzerInitialize() and shared by all inputs; they live as long as the process.
QTemporaryDir* dir;
QString file;
sw::KanaChart* chart;

// Takes values off the front of the input. Past its end it yields zeros instead of failing, so
// decoding finishes on input of any length. It only views the bytes, which must outlive it.
class Bytes {
public:
    explicit Bytes(std::string_view b) : b_(b) {}
    bool empty() const { return b_.empty(); }
    std::uint8_t byte()
    {
        if (b_.empty())
            return 0;
        const auto c = static_cast<std::uint8_t>(b_[0]);
        b_.remove_prefix(1);
        return c;
    }
    // Copies what is left, up to the size of T, over a zeroed buffer. memcpy is used because the
    // input need not be aligned for T. A double can come out as any bit pattern, NaN and infinity
    // included.
    template <class T> T raw()
    {
        char buf[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), b_.size());
        std::memcpy(buf, b_.data(), n);
        b_.remove_prefix(n);
        T v;
        std::memcpy(&v, buf, sizeof(T));
        return v;
    }
    // One byte picks the kind, the bytes after it give the content. The bytes 1 and 69 make the
    // integer 69 - 64 = 5. At the end of the input the kind is 0, so a row cut short is filled up
    // with NULLs.
    QVariant value()
    {
        switch (byte() % 7) {
        case 0: return QVariant(QMetaType(QMetaType::LongLong));  // NULL
        case 1: return qlonglong(byte()) - 64;
        case 2: return qlonglong(raw<std::int64_t>());
        case 3: return raw<double>();
        // The length byte allows up to 255 bytes, cut to what is left. fromUtf8() replaces invalid
        // sequences, so the text bound is valid Unicode.
        case 4: {
            const std::size_t n = std::min<std::size_t>(byte(), b_.size());
            const QString s = QString::fromUtf8(b_.data(), static_cast<qsizetype>(n));
            b_.remove_prefix(n);
            return s;
        }
        // Bound as a blob, which SQLite keeps as it is even in a column declared INTEGER.
        case 5: {
            const std::size_t n = std::min<std::size_t>(byte(), b_.size());
            const QByteArray s(b_.data(), static_cast<qsizetype>(n));
            b_.remove_prefix(n);
            return s;
        }
        default: return qlonglong(byte()) + 1;  // an entry, a question, a drill
        }
    }

private:
    std::string_view b_;
};

// The record's own tables, or ones a damaged, older or foreign program left.
void Build(Bytes in)
{
    // The low six bits choose the schema, the top two the version, 0 to 3. 0x41 gives typed tables
    // with the weak column and the index, no trigger, and version 1.
    const std::uint8_t flags = in.byte();
    const bool tables = flags & 1, noAnswers = flags & 2, loose = flags & 4, noWeak = flags & 8,
               noIndex = flags & 16, trigger = flags & 32;
    const int version = flags >> 6;  // up to one past the record's own
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(file);
        SW_FUZZ_CHECK(db.open());
        QSqlQuery q(db);
        // One transaction for the whole file; otherwise each insert would be committed by itself,
        // with its own journal work.
        q.exec(QStringLiteral("BEGIN"));
        // Without tables the two inserts below cannot be prepared, the rows are read to no effect,
        // and the file holds little but its version.
        if (tables) {
            // The loose columns have no type and no NOT NULL, so values stay as they were bound.
            // In the typed ones SQLite converts what it can and refuses NULLs.
            q.exec(loose ? QStringLiteral("CREATE TABLE drills(id INTEGER PRIMARY KEY, started, questions, script, tab,"
                                          " romaji, ended, errors, percent, span_ms, rating%1)")
                                   .arg(noWeak ? "" : ", weak")
                         : QStringLiteral("CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL,"
                                          " questions INTEGER NOT NULL, script INTEGER NOT NULL, tab INTEGER NOT NULL,"
                                          " romaji INTEGER NOT NULL, ended INTEGER, errors INTEGER, percent REAL,"
                                          " span_ms INTEGER, rating TEXT%1)")
                                   .arg(noWeak ? "" : ", weak INTEGER NOT NULL DEFAULT 0"));
            if (!noAnswers)
                q.exec(loose ? QStringLiteral("CREATE TABLE answers(id INTEGER PRIMARY KEY, drill, at, question, entry,"
                                              " clicked, right, ms)")
                             : QStringLiteral("CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL,"
                                              " at INTEGER NOT NULL, question INTEGER NOT NULL, entry INTEGER NOT NULL,"
                                              " clicked INTEGER NOT NULL, right INTEGER NOT NULL, ms INTEGER NOT NULL)"));
            // Without the answers table this statement and the trigger's fail. Their results are
            // not looked at, and the file goes without them.
            if (!noIndex)
                q.exec(QStringLiteral("CREATE INDEX answers_entry ON answers(entry, drill, question, right, ms)"));
            // The trigger stays in the file, so if the store accepts it, the store's own inserts
            // of answers empty drills as well.
            if (trigger)
                q.exec(QStringLiteral("CREATE TRIGGER gone AFTER INSERT ON answers BEGIN DELETE FROM drills; END"));
        }
        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        QSqlQuery drill(db), answer(db);
        // OR IGNORE skips a row that repeats an id or breaks a NOT NULL, and the rows after it
        // still go in. Preparing has to follow the CREATE statements, as SQLite looks up tables
        // and columns then.
        drill.prepare(QStringLiteral("INSERT OR IGNORE INTO drills(id, started, questions, script, tab, romaji, ended,"
                                     " errors, percent, span_ms, rating%1) VALUES(?,?,?,?,?,?,?,?,?,?,?%2)")
                          .arg(noWeak ? "" : ", weak", noWeak ? "" : ",?"));
        answer.prepare(QStringLiteral("INSERT OR IGNORE INTO answers(id, drill, at, question, entry, clicked, right, ms)"
                                      " VALUES(?,?,?,?,?,?,?,?)"));
        // At most 200 rows, which bounds the time for one input.
        for (int rows = 0; !in.empty() && rows < 200; ++rows) {
            QSqlQuery& row = in.byte() & 1 ? answer : drill;
            // Must equal the number of placeholders in the statement chosen: 8 for answers, 12 for
            // drills, or 11 without weak.
            const int columns = &row == &answer ? 8 : noWeak ? 11 : 12;
            for (int c = 0; c < columns; ++c)
                row.bindValue(c, in.value());
            row.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        // The statements end before the connection closes, and the block ends before
        // removeDatabase(), which expects no query or handle of the connection to be left.
        drill.finish();
        answer.finish();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
}

// A limit of 0 means none. An entry asked 3 times with 1 wrong and 4 clicks passes; more questions
// than clicks would not.
void CheckStats(const QList<sw::EntryStats>& stats, int limit)
{
    for (const sw::EntryStats& s : stats) {
        SW_FUZZ_CHECK(s.wrong >= 0 && s.wrong <= s.questions && s.questions <= s.clicks);
        SW_FUZZ_CHECK(limit == 0 || s.questions <= limit);
        SW_FUZZ_CHECK(std::isfinite(s.errorRate()));
        const double w = sw::EntryWeight(&s);
        SW_FUZZ_CHECK(std::isfinite(w) && w >= sw::WeakWeights{}.floor);
    }
}

// Every drill and the drills of one script and view, as the record window
// shows them.
void Read(const sw::RecordStore& store, const sw::DrillFilter& chosen, bool exports)
{
    // The empty filter takes every drill. chosen may be empty too, when the input's first byte
    // sets neither part, and the same checks then run twice.
    for (const sw::DrillFilter& filter : {sw::DrillFilter{}, chosen}) {
        const auto stats = store.entryStats(filter);
        CheckStats(stats, 0);
        const auto recent = store.recentStats(filter, 5);
        CheckStats(recent.values(), 5);
        const auto confusions = store.confusions(filter);
        const auto pairs = store.topPairs(filter, 10);
        SW_FUZZ_CHECK(pairs.size() <= 10);
        const auto drills = store.history(filter);
        for (const sw::DrillRecord& d : drills)
            SW_FUZZ_CHECK(std::isfinite(d.secondsPerAnswer()));
        if (!store.isOn())
            SW_FUZZ_CHECK(stats.isEmpty() && recent.isEmpty() && confusions.isEmpty() && pairs.isEmpty() &&
                          drills.isEmpty());
        // The draw below is tried only on stats that no script or view narrows.
        if (filter.script || filter.romajiView)
            continue;
        // "Schwächen üben" draws from these stats.
        QList<int> pool;
        // recent comes from the file, so it may know none of these 46 entries or hold others. The
        // draw must still give 20, all from the pool.
        for (int e = 1; e <= 46; ++e)
            pool << e;
        // A fixed sequence in place of chance, 0.37, 0.74, 0.11, 0.48 and so on, stays within 0 to
        // 1 and lets a kept input replay exactly.
        double r = 0;
        const QList<int> drawn = sw::WeightedQuestions(pool, 20, recent, [&] { return r = std::fmod(r + 0.37, 1.0); });
        SW_FUZZ_CHECK(drawn.size() == 20);
        for (int e : drawn)
            SW_FUZZ_CHECK(pool.contains(e));
    }
    if (!exports)
        return;
    const auto answers = store.answers();
    if (!store.isOn())
        SW_FUZZ_CHECK(answers.isEmpty());
    // Both exports run for crashes and failed checks inside them; their results are not compared
    // with anything. The files land in dir and go with the clean-up after the input.
    sw::ExportAnswersCsv(store, *chart, dir->filePath(QStringLiteral("answers.csv")));
    sw::ExportSummaryCsv(store, *chart, chosen, dir->filePath(QStringLiteral("summary.csv")));
}

// SQLite's own memory from the C library's heap, past AddressSanitizer:
// SQLite is not what this target tests, and its many small allocations per
// statement were half of each input's time. Our code's memory stays checked.
// A size before each block, as SQLite needs it.
void* SqlMalloc(int n)
{
    // The size sits in the 8 bytes before the block: a request for 24 takes 32 and returns the
    // address 8 further on, which keeps the 8-byte alignment SQLite requires.
    auto* p = static_cast<sqlite3_int64*>(__libc_malloc(static_cast<std::size_t>(n) + 8));
    if (!p)
        return nullptr;
    p[0] = n;
    return p + 1;
}
void SqlFree(void* p)
{
    if (p)
        __libc_free(static_cast<sqlite3_int64*>(p) - 1);
}
// p must be a block from SqlMalloc() and not null, as it is stepped back to its header unasked.
// When realloc fails, the old block and its size stay valid.
void* SqlRealloc(void* p, int n)
{
    auto* q = static_cast<sqlite3_int64*>(__libc_realloc(static_cast<sqlite3_int64*>(p) - 1, static_cast<std::size_t>(n) + 8));
    if (!q)
        return nullptr;
    q[0] = n;
    return q + 1;
}
int SqlSize(void* p) { return p ? static_cast<int>(static_cast<sqlite3_int64*>(p)[-1]) : 0; }
// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
int SqlRoundup(int n) { return (n + 7) & ~7; }
int SqlInit(void*) { return SQLITE_OK; }
void SqlShutdown(void*) {}

} // namespace

// libFuzzer calls this once, before the first input. The order matters: TMPDIR is set before
// QTemporaryDir reads it, and SQLite is configured before a database is opened.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The files are written for every input: in memory where there is such
    // a folder.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        qputenv("TMPDIR", "/dev/shm");
    static const sqlite3_mem_methods heap = {SqlMalloc, SqlFree,   SqlRealloc, SqlSize,
                                             SqlRoundup, SqlInit, SqlShutdown, nullptr};
    // sqlite3_config() refuses once the library is initialised, and the check then stops the run
    // at the start.
    SW_FUZZ_CHECK(sqlite3_config(SQLITE_CONFIG_MALLOC, &heap) == SQLITE_OK);
    SW_FUZZ_CHECK(sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK);
    static QCoreApplication app(*argc, *argv);
    dir = new QTemporaryDir;
    file = dir->filePath(QStringLiteral("record.sqlite"));
    std::ifstream in(SW_FUZZ_CHART, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    chart = new sw::KanaChart(sw::ParseChart(text));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    // Bit 0 chooses building, bit 1 switches the script filter on with bit 2 as its value, and bit
    // 3 the view filter with bit 4. 0x0B builds the file and filters for script 0 and romajiView
    // false.
    const bool built = input[0] & 1;
    sw::DrillFilter chosen;
    if (input[0] & 2)
        chosen.script = (input[0] >> 2) & 1;
    if (input[0] & 8)
        chosen.romajiView = (input[0] >> 4) & 1;
    input.remove_prefix(1);
    if (built) {
        Build(Bytes(input));
    } else {
        // f closes at the end of this branch, so the bytes are written out before the store opens
        // the file.
        QFile f(file);
        SW_FUZZ_CHECK(f.open(QIODevice::WriteOnly));
        f.write(input.data(), static_cast<qint64>(input.size()));
    }
    {
        // The block closes the store before its files are removed below.
        sw::RecordStore store(file);
        // A store has a status text exactly when it is off.
        SW_FUZZ_CHECK(store.isOn() == store.statusText().isEmpty());
        Read(store, chosen, true);
        if (store.isOn()) {
            // A fixed time instead of the clock, so that an input gives the same rows on each run.
            const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000000);
            // The drill agrees with itself: question 1 is missed once, then right after 1400 ms,
            // and question 2 is right after 700 ms. That makes 1 error, 50 percent of 2 questions,
            // and 1400 + 700 = 2100 ms.
            store.drillStarted({t, 2, 0, 0, false, {sw::DrillMode::ShowClick, sw::QuestionSource::Weak}});
            store.answered({t, 1, 5, sw::AnswerKind::Cell, 7, {}, false, 900});
            store.answered({t, 1, 5, sw::AnswerKind::Cell, 5, {}, true, 1400});
            store.answered({t, 2, 9, sw::AnswerKind::Text, 0, QStringLiteral("ke"), true, 700});
            store.drillEnded({t, 1, 50.0, 2100, QStringLiteral("gut")});
            // Writes can fail on the tables of a foreign file. The store may switch itself off for
            // that, but only with WriteFailed as its state.
            SW_FUZZ_CHECK(store.isOn() || store.state() == sw::RecordState::WriteFailed);
            Read(store, chosen, false);
            // A reset may fail; one that reports success must leave no answers, drills or stats.
            if (store.reset())
                SW_FUZZ_CHECK(store.answers().isEmpty() && store.history().isEmpty() && store.entryStats().isEmpty());
        }
    }
    // The next input starts from nothing: the file, its journal and
    // whatever was moved aside.
    for (const QString& name : QDir(dir->path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir->filePath(name));
    return 0;
}
