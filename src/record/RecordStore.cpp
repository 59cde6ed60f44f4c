#include "RecordStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <memory>

namespace sw {

namespace {

// Short enough that a click never waits noticeably, long enough for the
// other program's single-row commits.
constexpr int kBusyTimeoutMs = 250;

// SQLite's primary result codes that tell a damaged from a busy file.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

int PrimaryCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString NextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("sw-record-%1").arg(++counter);
}

// Each step takes the schema from version i to i + 1.
const char* const kMigrations[] = {
    // 1: drills and their answers. Answers name their drill without a
    // foreign key: a reset in one program must not fail the other's writes.
    "CREATE TABLE drills(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, questions INTEGER NOT NULL,"
    " script INTEGER NOT NULL, tab INTEGER NOT NULL, romaji INTEGER NOT NULL,"
    " ended INTEGER, errors INTEGER, percent REAL, span_ms INTEGER, rating TEXT);"
    "CREATE TABLE answers(id INTEGER PRIMARY KEY, drill INTEGER NOT NULL,"
    " at INTEGER NOT NULL, question INTEGER NOT NULL, entry INTEGER NOT NULL, clicked INTEGER NOT NULL,"
    " right INTEGER NOT NULL, ms INTEGER NOT NULL)",
    // 2: drills of the weakest are marked. The per-entry index covers every
    // column the stats read, so they scan it in order without touching the table.
    "ALTER TABLE drills ADD COLUMN weak INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX answers_entry ON answers(entry, drill, question, right, ms)",
};
static_assert(std::size(kMigrations) == RecordStore::kSchemaVersion);

qint64 Median(QList<qint64>& v)
{
    if (v.isEmpty())
        return 0;
    const qsizetype mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    const qint64 hi = v[mid];
    if (v.size() % 2)
        return hi;
    const qint64 lo = *std::max_element(v.begin(), v.begin() + mid);
    return (lo + hi) / 2;
}

} // namespace

QString ScriptFilterSql(std::optional<ChartScript> script)
{
    if (!script)
        return QStringLiteral("1");
    switch (*script) {
    case ChartScript::Hiragana: return QStringLiteral("d.romaji = 0 AND d.script = 0");
    case ChartScript::Katakana: return QStringLiteral("d.romaji = 0 AND d.script = 1");
    case ChartScript::Romaji: return QStringLiteral("d.romaji = 1");
    }
    return QStringLiteral("1");
}

QString RecordStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/silbenwerker/record.sqlite");
}

RecordStore::RecordStore(const QString& path) : path_(path), connection_(NextConnectionName())
{
    open();
}

RecordStore::~RecordStore()
{
    insertAnswer_.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

void RecordStore::failOn(const QSqlError& e, RecordState otherwise)
{
    error_ = e.text();
    const int code = PrimaryCode(e);
    if (code == kSqliteNotADb || code == kSqliteCorrupt)
        fail(RecordState::Damaged);
    else if (code == kSqliteBusy || code == kSqliteLocked)
        fail(RecordState::Locked);
    else
        fail(otherwise);
}

bool RecordStore::exec(const QString& sql)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!q.exec(statement)) {
            failOn(q.lastError(), state_ == RecordState::On ? RecordState::WriteFailed : RecordState::Unavailable);
            return false;
        }
    }
    return true;
}

bool RecordStore::open()
{
    state_ = RecordState::Unavailable;
    const QFileInfo file(path_);
    if (!QDir().mkpath(file.absolutePath()))
        return false;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error_ = QStringLiteral("QSQLITE");
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open()) {
            error_ = db.lastError().text();
            return false;
        }
    }
    // Damage shows at the first read of the file.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    auto single = [&](const QString& sql, QVariant& out) {
        if (!q.exec(sql)) {
            failOn(q.lastError(), RecordState::Unavailable);
            return false;
        }
        out = q.next() ? q.value(0) : QVariant();
        q.finish();
        return true;
    };
    QVariant v;
    if (!single(QStringLiteral("PRAGMA quick_check"), v))
        return false;
    if (v.toString() != QLatin1String("ok")) {
        error_ = v.toString();
        fail(RecordState::Damaged);
        return false;
    }
    if (!single(QStringLiteral("PRAGMA user_version"), v))
        return false;
    const int version = v.toInt();
    if (version > kSchemaVersion) {
        fail(RecordState::TooNew);
        return false;
    }
    // Switching a new file to WAL needs it to itself, and SQLite answers
    // "busy" at once there instead of waiting: two programs creating the
    // file together meet here. Wait through a write lock, which does wait,
    // and try again.
    for (int attempt = 1;; ++attempt) {
        if (q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
            q.finish();
            break;
        }
        const int code = PrimaryCode(q.lastError());
        q.finish();
        if ((code != kSqliteBusy && code != kSqliteLocked) || attempt == 3) {
            single(QStringLiteral("PRAGMA journal_mode = WAL"), v);
            if (state_ == RecordState::Unavailable)
                fail(RecordState::Locked);
            return false;
        }
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
    }
    state_ = RecordState::On;
    // Taking the write lock once tells a file another program holds now.
    if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL;PRAGMA wal_autocheckpoint = 0;BEGIN IMMEDIATE;COMMIT")))
        return false;
    if (version < kSchemaVersion && !migrate())
        return false;
    return true;
}

bool RecordStore::migrate()
{
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    // Read again under the lock: another program may have migrated meanwhile.
    int version = q.exec(QStringLiteral("PRAGMA user_version")) && q.next() ? q.value(0).toInt() : -1;
    q.finish();
    if (version < 0) {
        exec(QStringLiteral("ROLLBACK"));
        fail(RecordState::Unavailable);
        return false;
    }
    for (; version < kSchemaVersion; ++version) {
        if (!exec(QString::fromLatin1(kMigrations[version]))) {
            db.rollback();
            return false;
        }
    }
    return exec(QStringLiteral("PRAGMA user_version = %1;COMMIT").arg(kSchemaVersion));
}

void RecordStore::fail(RecordState why)
{
    if (state_ != RecordState::On && state_ != RecordState::Unavailable)
        return;  // the first reason stays
    state_ = why;
    drill_ = 0;
    insertAnswer_.reset();
    if (why == RecordState::Damaged)
        moveAside();
}

void RecordStore::moveAside()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path_ + QStringLiteral(".damaged-") + stamp;
    for (int i = 2; QFile::exists(target); ++i)
        target = path_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(i);
    if (!QFile::rename(path_, target))
        return;
    movedAside_ = target;
    for (const char* suffix : {"-wal", "-shm"})
        if (QFile::exists(path_ + QLatin1String(suffix)))
            QFile::rename(path_ + QLatin1String(suffix), target + QLatin1String(suffix));
}

QString RecordStore::statusText() const
{
    const QString off = QStringLiteral(" In diesem Lauf wird nichts aufgezeichnet.");
    switch (state_) {
    case RecordState::On:
        return QString();
    case RecordState::Damaged:
        return movedAside_.isEmpty()
                   ? QStringLiteral("Die Lernstand-Datei ist beschädigt.") + off
                   : QStringLiteral("Die Lernstand-Datei war beschädigt und wurde als „%1“ beiseitegelegt.")
                                 .arg(QFileInfo(movedAside_).fileName())
                         + off;
    case RecordState::Locked:
        return QStringLiteral("Die Lernstand-Datei ist von einem anderen Programm gesperrt.") + off;
    case RecordState::Unavailable:
        return QStringLiteral("Die Lernstand-Datei „%1“ lässt sich nicht öffnen.").arg(path_) + off;
    case RecordState::TooNew:
        return QStringLiteral("Die Lernstand-Datei stammt von einer neueren Programmversion und bleibt unverändert.")
               + off;
    case RecordState::WriteFailed:
        return QStringLiteral("Beim Schreiben des Lernstands trat ein Fehler auf; seitdem wird nichts mehr "
                              "aufgezeichnet.");
    }
    return QString();
}

void RecordStore::drillStarted(const DrillInfo& info)
{
    if (!isOn())
        return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO drills(started, questions, script, tab, romaji, weak)"
                             " VALUES(?, ?, ?, ?, ?, ?)"));
    q.addBindValue(info.started.toMSecsSinceEpoch());
    q.addBindValue(info.questions);
    q.addBindValue(info.script);
    q.addBindValue(info.table);
    q.addBindValue(info.romajiView ? 1 : 0);
    q.addBindValue(info.weakMode ? 1 : 0);
    if (!q.exec()) {
        error_ = q.lastError().text();
        fail(RecordState::WriteFailed);
        return;
    }
    drill_ = q.lastInsertId().toLongLong();
}

void RecordStore::answered(const Answer& a)
{
    if (!isOn() || drill_ == 0)
        return;
    // Prepared once: the click should pay for the insert alone.
    if (!insertAnswer_) {
        insertAnswer_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!insertAnswer_->prepare(QStringLiteral("INSERT INTO answers(drill, at, question, entry, clicked, right, ms)"
                                                   " VALUES(?, ?, ?, ?, ?, ?, ?)"))) {
            error_ = insertAnswer_->lastError().text();
            insertAnswer_.reset();
            fail(RecordState::WriteFailed);
            return;
        }
    }
    QSqlQuery& q = *insertAnswer_;
    q.bindValue(0, drill_);
    q.bindValue(1, a.at.toMSecsSinceEpoch());
    q.bindValue(2, a.question);
    q.bindValue(3, a.entry);
    q.bindValue(4, a.clicked);
    q.bindValue(5, a.right ? 1 : 0);
    q.bindValue(6, a.ms);
    if (!q.exec()) {
        error_ = q.lastError().text();
        fail(RecordState::WriteFailed);  // drops the statement: q is gone
        return;
    }
    q.finish();
}

void RecordStore::drillEnded(const DrillOutcome& o)
{
    if (!isOn() || drill_ == 0)
        return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE drills SET ended = ?, errors = ?, percent = ?, span_ms = ?, rating = ?"
                             " WHERE id = ?"));
    q.addBindValue(o.ended.toMSecsSinceEpoch());
    q.addBindValue(o.errors);
    q.addBindValue(o.percent);
    q.addBindValue(o.spanMs);
    q.addBindValue(o.rating);
    q.addBindValue(drill_);
    drill_ = 0;
    if (!q.exec()) {
        error_ = q.lastError().text();
        fail(RecordState::WriteFailed);
        return;
    }
    // Clicks never checkpoint (that would stall one of them for many ms);
    // the end of a drill, with its rating box, does.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

namespace {

// Folds the click rows of one entry, newest or oldest question first, into
// its stats; stops after `limit` questions (0: all).
class StatsFold {
public:
    explicit StatsFold(int limit) : limit_(limit) {}

    void add(int entry, qint64 drill, int question, bool right, qint64 ms)
    {
        if (entry != cur_.entry)
            flush(entry);
        if (drill != drill_ || question != question_) {
            closeQuestion();
            if (limit_ && cur_.questions >= limit_) {
                full_ = true;
            }
            drill_ = drill;
            question_ = question;
            if (!full_)
                ++cur_.questions;
        }
        if (full_)
            return;
        ++cur_.clicks;
        if (right)
            times_.append(ms);
        else
            wrongHere_ = true;
    }

    QList<EntryStats> finish()
    {
        flush(0);
        return out_;
    }

private:
    void closeQuestion()
    {
        if (wrongHere_)
            ++cur_.wrong;
        wrongHere_ = false;
    }
    void flush(int next)
    {
        closeQuestion();
        if (cur_.entry != 0) {
            cur_.medianMs = Median(times_);
            out_.append(cur_);
        }
        cur_ = EntryStats{};
        cur_.entry = next;
        times_.clear();
        drill_ = -1;
        question_ = -1;
        full_ = false;
    }

    int limit_;
    EntryStats cur_;
    QList<qint64> times_;
    qint64 drill_ = -1;
    int question_ = -1;
    bool wrongHere_ = false;
    bool full_ = false;
    QList<EntryStats> out_;
};

} // namespace

std::optional<QSqlQuery> RecordStore::select(const QString& sql) const
{
    if (!isOn())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return std::nullopt;
    return q;
}

QList<EntryStats> RecordStore::foldStats(std::optional<ChartScript> script, bool newestFirst, int limit) const
{
    // Descending throughout lets SQLite walk the index backwards.
    const QString order = newestFirst ? QStringLiteral("a.entry DESC, a.drill DESC, a.question DESC")
                                      : QStringLiteral("a.entry, a.drill, a.question");
    std::optional<QSqlQuery> q = select(QStringLiteral("SELECT a.entry, a.drill, a.question, a.right, a.ms FROM answers a"
                                                       " WHERE a.drill IN (SELECT d.id FROM drills d WHERE %1)"
                                                       " ORDER BY %2")
                                            .arg(ScriptFilterSql(script), order));
    if (!q)
        return {};
    StatsFold fold(limit);
    while (q->next())
        fold.add(q->value(0).toInt(), q->value(1).toLongLong(), q->value(2).toInt(), q->value(3).toInt() != 0,
                 q->value(4).toLongLong());
    return fold.finish();
}

QList<EntryStats> RecordStore::entryStats(std::optional<ChartScript> script) const
{
    return foldStats(script, false, 0);
}

QHash<int, EntryStats> RecordStore::recentStats(std::optional<ChartScript> script, int lastQuestions) const
{
    QHash<int, EntryStats> out;
    for (const EntryStats& s : foldStats(script, true, std::max(1, lastQuestions)))
        out.insert(s.entry, s);
    return out;
}

QList<Confusion> RecordStore::confusionRows(const QString& sql) const
{
    QList<Confusion> out;
    std::optional<QSqlQuery> q = select(sql);
    while (q && q->next())
        out.append({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt()});
    return out;
}

QList<Confusion> RecordStore::confusions(std::optional<ChartScript> script) const
{
    return confusionRows(QStringLiteral("SELECT a.entry, a.clicked, COUNT(*) AS n FROM answers a"
                                        " JOIN drills d ON d.id = a.drill WHERE a.right = 0 AND %1"
                                        " GROUP BY a.entry, a.clicked ORDER BY n DESC, a.entry, a.clicked")
                             .arg(ScriptFilterSql(script)));
}

QList<Confusion> RecordStore::topPairs(std::optional<ChartScript> script, int limit) const
{
    return confusionRows(
        QStringLiteral("SELECT MIN(a.entry, a.clicked) AS lo, MAX(a.entry, a.clicked) AS hi, COUNT(*) AS n"
                       " FROM answers a JOIN drills d ON d.id = a.drill"
                       " WHERE a.right = 0 AND a.entry <> a.clicked AND %1"
                       " GROUP BY lo, hi ORDER BY n DESC, lo, hi LIMIT %2")
            .arg(ScriptFilterSql(script))
            .arg(std::max(0, limit)));
}

QList<DrillRecord> RecordStore::history(std::optional<ChartScript> script) const
{
    QList<DrillRecord> out;
    std::optional<QSqlQuery> found =
        select(QStringLiteral("SELECT d.id, d.started, d.ended, d.questions, d.script, d.tab, d.romaji, d.weak,"
                              " d.errors, d.percent, d.span_ms, d.rating FROM drills d"
                              " WHERE d.ended IS NOT NULL AND %1 ORDER BY d.started, d.id")
                   .arg(ScriptFilterSql(script)));
    if (!found)
        return out;
    QSqlQuery& q = *found;
    while (q.next()) {
        DrillRecord r;
        r.id = q.value(0).toLongLong();
        r.started = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong());
        r.ended = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong());
        r.questions = q.value(3).toInt();
        r.script = q.value(4).toInt();
        r.table = q.value(5).toInt();
        r.romajiView = q.value(6).toInt() != 0;
        r.weakMode = q.value(7).toInt() != 0;
        r.errors = q.value(8).toInt();
        r.percent = q.value(9).toDouble();
        r.spanMs = q.value(10).toLongLong();
        r.rating = q.value(11).toString();
        out.append(r);
    }
    return out;
}

QList<AnswerRecord> RecordStore::answers() const
{
    QList<AnswerRecord> out;
    std::optional<QSqlQuery> found =
        select(QStringLiteral("SELECT a.at, a.question, a.entry, a.clicked, a.right, a.ms, a.drill,"
                              " d.script, d.tab, d.romaji FROM answers a JOIN drills d ON d.id = a.drill"
                              " ORDER BY a.id"));
    if (!found)
        return out;
    QSqlQuery& q = *found;
    while (q.next()) {
        AnswerRecord r;
        r.answer.at = QDateTime::fromMSecsSinceEpoch(q.value(0).toLongLong());
        r.answer.question = q.value(1).toInt();
        r.answer.entry = q.value(2).toInt();
        r.answer.clicked = q.value(3).toInt();
        r.answer.right = q.value(4).toInt() != 0;
        r.answer.ms = q.value(5).toLongLong();
        r.drill = q.value(6).toLongLong();
        r.script = q.value(7).toInt();
        r.table = q.value(8).toInt();
        r.romajiView = q.value(9).toInt() != 0;
        out.append(r);
    }
    return out;
}

bool RecordStore::reset()
{
    if (!isOn())
        return false;
    drill_ = 0;
    return exec(QStringLiteral("BEGIN IMMEDIATE;DELETE FROM answers;DELETE FROM drills;COMMIT"));
}

} // namespace sw
