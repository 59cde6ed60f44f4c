#include "RecordStore.h"

#include "system/HiveStorage.h"
#include "system/PosixFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw {

namespace {

// Short enough that a click never waits noticeably, long enough for the
// other program's single-row commits.
constexpr int kBusyTimeoutMs = 250;
// While the record is opened: another program may be making or migrating
// the same file just then, which takes longer than a commit.
constexpr int kOpenBusyTimeoutMs = 5000;
// Tries to switch a new file to WAL while another program opens it too;
// each waits until the file is free first, and a busy machine can let the
// two meet several times.
constexpr int kWalAttempts = 20;

// SQLite's primary result codes that tell a damaged from a busy file.
constexpr int kSqliteError = 1;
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
    // 3: a drill's script is the one whose kana it asked, also in the Romaji
    // view, where the cells showed romaji; the column is named for it so that
    // no reader takes the view for a third script. Every row since the first
    // drill was recorded holds the selected script, whose kana the panel
    // showed in the Romaji view, so the rows keep their values.
    "ALTER TABLE drills RENAME COLUMN script TO kana",
    // 4: a drill's mode and question source, an answer's kind and content
    // (the clicked cell's entry, a typed text, a drawn kana), so that drills
    // of other modes can be told apart. Every drill before asked in the one
    // mode and had its source in the weak mark; every answer was a cell.
    "ALTER TABLE drills ADD COLUMN mode TEXT NOT NULL DEFAULT 'show-click';"
    "ALTER TABLE drills ADD COLUMN source TEXT NOT NULL DEFAULT 'shuffle';"
    "UPDATE drills SET source = 'weak' WHERE weak <> 0;"
    "ALTER TABLE answers ADD COLUMN kind TEXT NOT NULL DEFAULT 'cell';"
    "ALTER TABLE answers ADD COLUMN content TEXT NOT NULL DEFAULT '';"
    "UPDATE answers SET content = CAST(clicked AS TEXT)",
    // 5: sums per script, view and entry, kept by a trigger in each answer's
    // own transaction, so the record window reads a few thousand rows however
    // long the record: the questions, the wrong ones and the clicks; the
    // right clicks' times, exact and in bands of 128 ms for finding the
    // median; the wrong clicks asked -> clicked. A question is counted at its
    // first click, and as wrong at its first wrong one; the index finds them.
    "CREATE TABLE entry_sums(kana INTEGER NOT NULL, romaji INTEGER NOT NULL, entry INTEGER NOT NULL,"
    " questions INTEGER NOT NULL, wrong INTEGER NOT NULL, clicks INTEGER NOT NULL,"
    " PRIMARY KEY(kana, romaji, entry)) WITHOUT ROWID;"
    "CREATE TABLE time_bands(kana INTEGER NOT NULL, romaji INTEGER NOT NULL, entry INTEGER NOT NULL,"
    " band INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(kana, romaji, entry, band)) WITHOUT ROWID;"
    "CREATE TABLE time_sums(kana INTEGER NOT NULL, romaji INTEGER NOT NULL, entry INTEGER NOT NULL,"
    " band INTEGER NOT NULL, ms INTEGER NOT NULL, n INTEGER NOT NULL,"
    " PRIMARY KEY(kana, romaji, entry, band, ms)) WITHOUT ROWID;"
    "CREATE TABLE confusion_sums(kana INTEGER NOT NULL, romaji INTEGER NOT NULL, entry INTEGER NOT NULL,"
    " clicked INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(kana, romaji, entry, clicked)) WITHOUT ROWID;"
    "CREATE INDEX answers_question ON answers(drill, question, entry, right);"
    "INSERT INTO entry_sums SELECT kana, romaji, entry, COUNT(*), SUM(w), SUM(c) FROM"
    " (SELECT d.kana, d.romaji, a.entry, MIN(a.right) = 0 AS w, COUNT(*) AS c FROM answers a"
    " JOIN drills d ON d.id = a.drill GROUP BY d.kana, d.romaji, a.entry, a.drill, a.question)"
    " GROUP BY kana, romaji, entry;"
    "INSERT INTO time_sums SELECT d.kana, d.romaji, a.entry, a.ms / 128, a.ms, COUNT(*) FROM answers a"
    " JOIN drills d ON d.id = a.drill WHERE a.right <> 0 GROUP BY 1, 2, 3, 4, 5;"
    "INSERT INTO time_bands SELECT kana, romaji, entry, band, SUM(n) FROM time_sums GROUP BY 1, 2, 3, 4;"
    "INSERT INTO confusion_sums SELECT d.kana, d.romaji, a.entry, a.clicked, COUNT(*) FROM answers a"
    " JOIN drills d ON d.id = a.drill WHERE a.right = 0 GROUP BY 1, 2, 3, 4;"
    "CREATE TRIGGER answers_sums AFTER INSERT ON answers BEGIN"
    " INSERT INTO entry_sums SELECT d.kana, d.romaji, NEW.entry,"
    "  NOT EXISTS(SELECT 1 FROM answers b WHERE b.drill = NEW.drill AND b.question = NEW.question"
    "   AND b.entry = NEW.entry AND b.id <> NEW.id),"
    "  NEW.right = 0 AND NOT EXISTS(SELECT 1 FROM answers b WHERE b.drill = NEW.drill AND b.question = NEW.question"
    "   AND b.entry = NEW.entry AND b.right = 0 AND b.id <> NEW.id), 1"
    "  FROM drills d WHERE d.id = NEW.drill"
    "  ON CONFLICT(kana, romaji, entry) DO UPDATE SET questions = questions + excluded.questions,"
    "  wrong = wrong + excluded.wrong, clicks = clicks + 1;"
    " INSERT INTO time_sums SELECT d.kana, d.romaji, NEW.entry, NEW.ms / 128, NEW.ms, 1"
    "  FROM drills d WHERE d.id = NEW.drill AND NEW.right <> 0"
    "  ON CONFLICT(kana, romaji, entry, band, ms) DO UPDATE SET n = n + 1;"
    " INSERT INTO time_bands SELECT d.kana, d.romaji, NEW.entry, NEW.ms / 128, 1"
    "  FROM drills d WHERE d.id = NEW.drill AND NEW.right <> 0"
    "  ON CONFLICT(kana, romaji, entry, band) DO UPDATE SET n = n + 1;"
    " INSERT INTO confusion_sums SELECT d.kana, d.romaji, NEW.entry, NEW.clicked, 1"
    "  FROM drills d WHERE d.id = NEW.drill AND NEW.right = 0"
    "  ON CONFLICT(kana, romaji, entry, clicked) DO UPDATE SET n = n + 1;"
    " END",
    // 6: each card's memory state (an entry in a script, asked one way),
    // written in its answer's transaction; the step fills it from the
    // answers given so far (see fillCards). The ring keeps the last right
    // answers' times for the learner's usual time; the retention the states
    // were scheduled with is kept beside them.
    "CREATE TABLE cards(entry INTEGER NOT NULL, kana INTEGER NOT NULL, mode TEXT NOT NULL,"
    " reviews INTEGER NOT NULL, lapses INTEGER NOT NULL, stability REAL NOT NULL, difficulty REAL NOT NULL,"
    " last_day INTEGER NOT NULL, interval INTEGER NOT NULL, due_day INTEGER NOT NULL,"
    " right_count INTEGER NOT NULL, right_ms TEXT NOT NULL, PRIMARY KEY(entry, kana, mode)) WITHOUT ROWID;"
    "CREATE TABLE card_schedule(retention REAL NOT NULL);"
    "INSERT INTO card_schedule VALUES(0.9)",
};
static_assert(std::size(kMigrations) == RecordStore::kSchemaVersion);

// Every column the program reads or writes. A file at the current version
// without them was made by something else and would record nothing.
const char* const kTables[] = {
    "SELECT id, started, questions, kana, tab, romaji, ended, errors, percent, span_ms, rating, weak, mode, source"
    " FROM drills LIMIT 0",
    "SELECT id, drill, at, question, entry, clicked, right, ms, kind, content FROM answers LIMIT 0",
    "SELECT kana, romaji, entry, questions, wrong, clicks FROM entry_sums LIMIT 0",
    "SELECT kana, romaji, entry, band, n FROM time_bands LIMIT 0",
    "SELECT kana, romaji, entry, band, ms, n FROM time_sums LIMIT 0",
    "SELECT kana, romaji, entry, clicked, n FROM confusion_sums LIMIT 0",
    "SELECT entry, kana, mode, reviews, lapses, stability, difficulty, last_day, interval, due_day, right_count,"
    " right_ms FROM cards LIMIT 0",
    "SELECT retention FROM card_schedule LIMIT 0",
};

// What a first view of the record reads, checked before it shows; the
// answers, by far the most pages, only a view of one mode reads.
const QStringList kFirstViewTables = {QStringLiteral("drills"),         QStringLiteral("entry_sums"),
                                      QStringLiteral("time_bands"),     QStringLiteral("time_sums"),
                                      QStringLiteral("confusion_sums"), QStringLiteral("cards"),
                                      QStringLiteral("card_schedule")};

// The step whose table the answers fill in C++.
constexpr int kCardsVersion = 6;

// The files SQLite keeps beside the record, and the status note.
const QStringList kCompanions = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"),
                                 QStringLiteral(".status")};

} // namespace

QString ModeCode(DrillMode mode)
{
    switch (mode) {
    case DrillMode::Listen:
        return QStringLiteral("listen");
    case DrillMode::Type:
        return QStringLiteral("type");
    case DrillMode::Dictation:
        return QStringLiteral("dictation");
    case DrillMode::Write:
        return QStringLiteral("write");
    case DrillMode::ShowClick:
        break;
    }
    return QStringLiteral("show-click");
}

QString SourceCode(QuestionSource source)
{
    switch (source) {
    case QuestionSource::Weak:
        return QStringLiteral("weak");
    case QuestionSource::Due:
        return QStringLiteral("due");
    case QuestionSource::Shuffle:
        break;
    }
    return QStringLiteral("shuffle");
}

QString AnswerKindCode(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::Text:
        return QStringLiteral("text");
    case AnswerKind::Drawing:
        return QStringLiteral("drawing");
    case AnswerKind::Cell:
        break;
    }
    return QStringLiteral("cell");
}

DrillMode ModeOfCode(const QString& code)
{
    for (DrillMode m : {DrillMode::Listen, DrillMode::Type, DrillMode::Dictation, DrillMode::Write})
        if (code == ModeCode(m))
            return m;
    return DrillMode::ShowClick;
}

QuestionSource SourceOfCode(const QString& code)
{
    if (code == QLatin1String("due"))
        return QuestionSource::Due;
    return code == QLatin1String("weak") ? QuestionSource::Weak : QuestionSource::Shuffle;
}

AnswerKind AnswerKindOfCode(const QString& code)
{
    if (code == QLatin1String("text"))
        return AnswerKind::Text;
    if (code == QLatin1String("drawing"))
        return AnswerKind::Drawing;
    return AnswerKind::Cell;
}

QString RecordStore::defaultPath()
{
    const std::string dir = UserDataDir();
    return dir.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(dir)) + QStringLiteral("/record.sqlite");
}

RecordStore::RecordStore(const QString& path, OpenCheck check)
    : path_(path), connection_(NextConnectionName()), check_(check)
{
    open();
    if (isOn() && check_ == OpenCheck::Deferred)
        startWholeCheck();
}

RecordStore::~RecordStore()
{
    if (checker_.joinable())
        checker_.join();
    checkEvents_.reset();  // drops the checker's posted end
    insertAnswer_.reset();
    readCard_.reset();
    writeCard_.reset();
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

// The statements of `sql`, split at ';' but for those inside a trigger's
// body, which run with the trigger.
static QStringList Statements(const QString& sql)
{
    QStringList out;
    QString pending;
    for (const QString& piece : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pending += pending.isEmpty() ? piece : QLatin1Char(';') + piece;
        const QString s = pending.trimmed();
        if (s.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive)
            && !s.endsWith(QLatin1String("END"), Qt::CaseInsensitive))
            continue;
        out.append(pending);
        pending.clear();
    }
    if (!pending.trimmed().isEmpty())
        out.append(pending);
    return out;
}

bool RecordStore::exec(const QString& sql)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    for (const QString& statement : Statements(sql)) {
        if (!q.exec(statement)) {
            failOn(q.lastError(), state_ == RecordState::On ? RecordState::WriteFailed : RecordState::Unavailable);
            return false;
        }
    }
    return true;
}

qint64 SteadyWritePacer::nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SteadyWritePacer::pauseUs(qint64 us)
{
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

bool RecordStore::beginWrite()
{
    const qint64 now = pacer_->nowUs();
    if (now < nextWriteUs_)
        pacer_->pauseUs(nextWriteUs_ - now);
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    writeBeganUs_ = pacer_->nowUs();
    return true;
}

bool RecordStore::commitWrite()
{
    if (!exec(QStringLiteral("COMMIT")))
        return false;
    // The other program polls at up to 100 ms between tries; free three
    // quarters of the time, the lock is found free within a click's wait.
    const qint64 ended = pacer_->nowUs();
    nextWriteUs_ = ended + std::min<qint64>(kPaceFactor * (ended - writeBeganUs_), qint64(kBusyTimeoutMs) * 1000);
    return true;
}

bool RecordStore::open()
{
    state_ = RecordState::Unavailable;
    if (path_.isEmpty())
        return false;
    if (RunningAsRoot()) {
        const QString place = TrustedPlace(path_, kCompanions, true);
        if (place.isEmpty()) {
            state_ = RecordState::Refused;
            return false;
        }
        path_ = place;
    } else if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        return false;
    }
    placed_ = true;
    // Read before this run adds its own.
    past_ = statusFile().read();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error_ = QStringLiteral("QSQLITE");
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kOpenBusyTimeoutMs));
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
    if (check_ == OpenCheck::Whole && !checkPages({}))
        return false;
    if (!single(QStringLiteral("PRAGMA user_version"), v))
        return false;
    const int version = v.toInt();
    if (version > kSchemaVersion) {
        fail(RecordState::TooNew);
        return false;
    }
    // Nothing is written into a file before it is found sound: a file that
    // needs a schema step or the switch to WAL is checked whole first.
    if (check_ == OpenCheck::Deferred) {
        if (!single(QStringLiteral("PRAGMA journal_mode"), v))
            return false;
        if (version != kSchemaVersion || v.toString() != QLatin1String("wal")) {
            check_ = OpenCheck::Whole;
            if (!checkPages({}))
                return false;
        }
    }
    // Switching a new file to WAL needs it to itself, and SQLite answers
    // "busy" at once there instead of waiting: two programs creating the
    // file together meet here. Wait until the file is ours alone, which does
    // wait (a write lock alone would not wait for the other's reading), and
    // try again.
    for (int attempt = 1;; ++attempt) {
        if (q.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
            q.finish();
            break;
        }
        const int code = PrimaryCode(q.lastError());
        q.finish();
        if ((code != kSqliteBusy && code != kSqliteLocked) || attempt == kWalAttempts) {
            single(QStringLiteral("PRAGMA journal_mode = WAL"), v);
            if (state_ == RecordState::Unavailable)
                fail(RecordState::Locked);
            return false;
        }
        if (q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
            q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
    }
    state_ = RecordState::On;
    // Taking the write lock once tells a file another program holds now.
    if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL;PRAGMA wal_autocheckpoint = 0;BEGIN IMMEDIATE;COMMIT")))
        return false;
    if (version < kSchemaVersion && !migrate())
        return false;
    if (!tablesFit())
        return false;
    if (check_ == OpenCheck::Deferred && !checkPages(kFirstViewTables))
        return false;
    Fsrs::Parameters schedule;
    schedule.retention = retention();
    fsrs_ = Fsrs(schedule);
    // The room for a later note, while the disk has it.
    statusFile().reserve();
    return exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
}

// `tables` and their indexes; none: the whole file.
bool RecordStore::checkPages(const QStringList& tables)
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    for (const QString& table : tables.isEmpty() ? QStringList{QString()} : tables) {
        if (!q.exec(table.isEmpty() ? QStringLiteral("PRAGMA quick_check")
                                    : QStringLiteral("PRAGMA quick_check(%1)").arg(table))) {
            failOn(q.lastError(), RecordState::Unavailable);
            return false;
        }
        const QString result = q.next() ? q.value(0).toString() : QString();
        q.finish();
        if (result != QLatin1String("ok")) {
            error_ = result;
            fail(RecordState::Damaged);
            return false;
        }
    }
    return true;
}

// Every page, on a read-only connection of the checker's own; the record
// is on meanwhile, and each write waits for the result.
void RecordStore::startWholeCheck()
{
    checkPending_ = true;
    checkEvents_ = std::make_unique<QObject>();
    checker_ = std::thread([this, events = checkEvents_.get(), path = path_,
                            name = connection_ + QStringLiteral("-check")] {
        QString result = QStringLiteral("ok");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kOpenBusyTimeoutMs));
            // Only what tells damage counts: a file the check could not open
            // or read for another reason is not taken for damaged.
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(QStringLiteral("PRAGMA quick_check"))) {
                    if (q.next())
                        result = q.value(0).toString();
                } else if (const int code = PrimaryCode(q.lastError());
                           code == kSqliteCorrupt || code == kSqliteNotADb) {
                    result = q.lastError().text();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        checkResult_ = result;
        QMetaObject::invokeMethod(events, [this] { checkEnded(); }, Qt::QueuedConnection);
    });
}

void RecordStore::takeCheckResult()
{
    checker_.join();
    checkPending_ = false;
    if (checkResult_ != QLatin1String("ok") && isOn()) {
        error_ = checkResult_;
        fail(RecordState::Damaged);
    }
}

// Told on the thread the record lives on, once, however the result was
// taken: a write that waited for it does not call back into its caller.
void RecordStore::checkEnded()
{
    settleCheck();
    if (whenChecked_)
        whenChecked_();
}

bool RecordStore::tablesFit()
{
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    for (const char* sql : kTables) {
        if (q.exec(QString::fromLatin1(sql))) {
            q.finish();
            continue;
        }
        error_ = q.lastError().text();
        if (PrimaryCode(q.lastError()) == kSqliteError)
            fail(RecordState::WrongTables);
        else
            failOn(q.lastError(), RecordState::Unavailable);
        return false;
    }
    return true;
}

RecordStatusFile RecordStore::statusFile() const
{
    return RecordStatusFile(path_ + QStringLiteral(".status"));
}

QList<PastFailure> RecordStore::pastFailures() const
{
    return past_;
}

void RecordStore::forgetPastFailures()
{
    // A window that opened on a failure says so itself.
    QList<PastFailure> told = past_;
    if (noted_)
        told.append(*noted_);
    if (placed_ && !told.isEmpty())
        statusFile().forget(told);
    past_.clear();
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
        if (!exec(QString::fromLatin1(kMigrations[version])) || (version + 1 == kCardsVersion && !fillCards())) {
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
    readCard_.reset();
    writeCard_.reset();
    if (why == RecordState::Damaged || why == RecordState::WrongTables)
        moveAside(why == RecordState::Damaged ? "damaged" : "foreign");
    // What the next record window must hear of; the other reasons it meets
    // itself when it opens the file.
    if (placed_ && why != RecordState::Unavailable && why != RecordState::TooNew && why != RecordState::Refused) {
        noted_ = {QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch()), why,
                  movedAside_.isEmpty() ? error_ : QFileInfo(movedAside_).fileName()};
        statusFile().note(*noted_);
    }
}

void RecordStore::moveAside(const char* tag)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            db.close();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path_ + QLatin1Char('.') + QLatin1String(tag) + QLatin1Char('-');
    QString target = base + stamp;
    for (int i = 2; QFile::exists(target); ++i)
        target = base + QStringLiteral("%1-%2").arg(stamp).arg(i);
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
        return QStringLiteral("Die Lernstand-Datei „%1“ lässt sich nicht öffnen.").arg(path_) + ownerNote() + off;
    case RecordState::TooNew:
        return QStringLiteral("Die Lernstand-Datei stammt von einer neueren Programmversion und bleibt unverändert.")
               + off;
    case RecordState::WriteFailed:
        return QStringLiteral("Beim Schreiben des Lernstands trat ein Fehler auf; seitdem wird nichts mehr "
                              "aufgezeichnet.");
    case RecordState::Refused:
        return QStringLiteral("Als root öffnet das Programm die Lernstand-Datei „%1“ nicht: sie, ihr Ordner oder "
                              "ein Ordner darüber gehört einem anderen Benutzer, darf von anderen geändert werden "
                              "oder ist eine Verknüpfung.")
                   .arg(path_)
               + off;
    case RecordState::WrongTables:
        return (movedAside_.isEmpty()
                    ? QStringLiteral("Die Lernstand-Datei hat nicht die Tabellen dieses Programms.")
                    : QStringLiteral("Die Lernstand-Datei hatte nicht die Tabellen dieses Programms und wurde als "
                                     "„%1“ beiseitegelegt.")
                          .arg(QFileInfo(movedAside_).fileName()))
               + off;
    }
    return QString();
}

QString RecordStore::pastFailureText(const PastFailure& f)
{
    const QString when = f.at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    switch (f.state) {
    case RecordState::WriteFailed:
        return QStringLiteral("Am %1 schlug das Schreiben des Lernstands fehl (%2); die Antworten danach fehlen.")
            .arg(when, f.detail);
    case RecordState::Damaged:
        return QStringLiteral("Am %1 war die Lernstand-Datei beschädigt und wurde als „%2“ beiseitegelegt.")
            .arg(when, f.detail);
    case RecordState::WrongTables:
        return QStringLiteral("Am %1 hatte die Lernstand-Datei nicht die Tabellen dieses Programms und wurde als "
                              "„%2“ beiseitegelegt.")
            .arg(when, f.detail);
    case RecordState::Locked:
        return QStringLiteral("Am %1 war die Lernstand-Datei von einem anderen Programm gesperrt; die Übungen "
                              "dieses Laufs fehlen.")
            .arg(when);
    default:
        return QStringLiteral("Am %1 war der Lernstand ausgeschaltet.").arg(when);
    }
}

// A file or folder of another user (root's, left by a drill run with sudo)
// is the likeliest reason; it is named.
QString RecordStore::ownerNote() const
{
    struct stat st {};
    for (QString p = path_; !p.isEmpty() && p != QLatin1String("/"); p = QFileInfo(p).absolutePath()) {
        if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
            continue;
        if (st.st_uid == ::geteuid())
            return QString();
        const struct passwd* pw = ::getpwuid(st.st_uid);
        const QString who = pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
        return (S_ISDIR(st.st_mode) ? QStringLiteral(" Der Ordner „%1“ gehört dem Benutzer „%2“.")
                                    : QStringLiteral(" Die Datei „%1“ gehört dem Benutzer „%2“."))
            .arg(p, who);
    }
    return QString();
}

void RecordStore::drillStarted(const DrillInfo& info)
{
    settleCheck();
    if (!isOn())
        return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("INSERT INTO drills(started, questions, kana, tab, romaji, weak, mode, source)"
                             " VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(info.started.toMSecsSinceEpoch());
    q.addBindValue(info.questions);
    q.addBindValue(info.script);
    q.addBindValue(info.table);
    q.addBindValue(info.romajiView ? 1 : 0);
    q.addBindValue(info.kind.source == QuestionSource::Weak ? 1 : 0);
    q.addBindValue(ModeCode(info.kind.mode));
    q.addBindValue(SourceCode(info.kind.source));
    // Under the write lock from the start: a statement that reads first and
    // then writes gets no wait when another program wrote meanwhile, and
    // the answers' transactions keep the lock busy.
    if (!beginWrite())
        return;
    if (!q.exec() || !commitWrite()) {
        error_ = q.lastError().text();
        exec(QStringLiteral("ROLLBACK"));
        fail(RecordState::WriteFailed);
        return;
    }
    drill_ = q.lastInsertId().toLongLong();
    drillStartedMs_ = info.started.toMSecsSinceEpoch();
    drillKana_ = info.script;
    drillMode_ = info.kind.mode;
}

void RecordStore::answered(const Answer& a)
{
    settleCheck();
    if (!isOn() || drill_ == 0)
        return;
    // Prepared once: the click should pay for the insert alone. It lands
    // only beside its drill's row, in the same statement: a reset in another
    // program between two clicks removed the row (and a later drill may have
    // its id again, so the start is compared too).
    if (!insertAnswer_) {
        insertAnswer_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!insertAnswer_->prepare(QStringLiteral("INSERT INTO answers(drill, at, question, entry, clicked, right, ms,"
                                                   " kind, content) SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?"
                                                   " WHERE EXISTS(SELECT 1 FROM drills WHERE id = ? AND started = ?)"))) {
            error_ = insertAnswer_->lastError().text();
            insertAnswer_.reset();
            fail(RecordState::WriteFailed);
            return;
        }
    }
    // The answer and its card's new state are one transaction: a program
    // killed between them leaves neither.
    if (!beginWrite())
        return;
    QSqlQuery& q = *insertAnswer_;
    q.bindValue(0, drill_);
    q.bindValue(1, a.at.toMSecsSinceEpoch());
    q.bindValue(2, a.question);
    q.bindValue(3, a.entry);
    q.bindValue(4, a.clicked);
    q.bindValue(5, a.right ? 1 : 0);
    q.bindValue(6, a.ms);
    q.bindValue(7, AnswerKindCode(a.kind));
    q.bindValue(8, a.kind == AnswerKind::Cell ? QString::number(a.clicked) : a.text);
    q.bindValue(9, drill_);
    q.bindValue(10, drillStartedMs_);
    if (!q.exec()) {
        error_ = q.lastError().text();
        exec(QStringLiteral("ROLLBACK"));
        fail(RecordState::WriteFailed);  // drops the statement: q is gone
        return;
    }
    // Reset meanwhile: the rest of this drill is forgotten with it.
    const bool stored = q.numRowsAffected() > 0;
    q.finish();
    if (!stored)
        drill_ = 0;
    if (stored && !stepCard(a)) {
        exec(QStringLiteral("ROLLBACK"));
        fail(RecordState::WriteFailed);
        return;
    }
    if (!commitWrite())
        exec(QStringLiteral("ROLLBACK"));
}

namespace {

CardKey KeyOf(int entry, int kana, DrillMode mode)
{
    return {entry, kana, static_cast<int>(mode)};
}

QString RingText(const CardState& c)
{
    QStringList ms;
    for (std::int32_t v : c.rightMs)
        ms.append(QString::number(v));
    return ms.join(QLatin1Char(' '));
}

// A row of cards as its state: entry, kana, mode, then the stored columns.
CardState StateOfRow(const QSqlQuery& q)
{
    CardState c;
    c.key = KeyOf(q.value(0).toInt(), q.value(1).toInt(), ModeOfCode(q.value(2).toString()));
    c.reviews = q.value(3).toInt();
    c.lapses = q.value(4).toInt();
    c.memory.stability = q.value(5).toDouble();
    c.memory.difficulty = q.value(6).toDouble();
    c.lastDay = q.value(7).toInt();
    c.interval = q.value(8).toInt();
    c.rightCount = q.value(10).toInt();
    const QStringList ms = q.value(11).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < kUsualTimeAnswers && i < ms.size(); ++i)
        c.rightMs[i] = ms[i].toInt();
    return c;
}

const char kCardColumns[] = "entry, kana, mode, reviews, lapses, stability, difficulty, last_day, interval, due_day,"
                            " right_count, right_ms";

} // namespace

// Prepared once, as the answer's insert: the write lock is held for the
// card's read and write, and another program waits for it meanwhile.
QSqlQuery* RecordStore::prepared(std::unique_ptr<QSqlQuery>& slot, const QString& sql)
{
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        if (!slot->prepare(sql)) {
            error_ = slot->lastError().text();
            slot.reset();
            return nullptr;
        }
    }
    return slot.get();
}

bool RecordStore::writeCard(const CardState& c, const QString& mode)
{
    QSqlQuery* w = prepared(writeCard_, QStringLiteral("INSERT OR REPLACE INTO cards(%1) VALUES(?, ?, ?, ?, ?, ?, ?,"
                                                       " ?, ?, ?, ?, ?)")
                                            .arg(QLatin1String(kCardColumns)));
    if (!w)
        return false;
    int i = 0;
    for (const QVariant& v : {QVariant(c.key.entry), QVariant(c.key.script), QVariant(mode), QVariant(c.reviews),
                              QVariant(c.lapses), QVariant(c.memory.stability), QVariant(c.memory.difficulty),
                              QVariant(c.lastDay), QVariant(c.interval), QVariant(c.dueDay()),
                              QVariant(c.rightCount), QVariant(RingText(c))})
        w->bindValue(i++, v);
    if (!w->exec()) {
        error_ = w->lastError().text();
        return false;
    }
    w->finish();
    return true;
}

bool RecordStore::stepCard(const Answer& a)
{
    // Read in this transaction: another program may have moved the card.
    const QString mode = ModeCode(drillMode_);
    const CardKey key = KeyOf(a.entry, drillKana_, drillMode_);
    CardBook book(fsrs_, *offsets_);
    QSqlQuery* r = prepared(readCard_, QStringLiteral("SELECT %1 FROM cards WHERE entry = ? AND kana = ? AND mode = ?")
                                           .arg(QLatin1String(kCardColumns)));
    if (!r)
        return false;
    r->bindValue(0, key.entry);
    r->bindValue(1, key.script);
    r->bindValue(2, mode);
    if (!r->exec()) {
        error_ = r->lastError().text();
        return false;
    }
    if (r->next())
        book.put(StateOfRow(*r));
    r->finish();
    book.apply({a.at.toMSecsSinceEpoch(), key, a.right, a.ms});
    return writeCard(*book.find(key), mode);
}

CardBook RecordStore::cards() const
{
    CardBook book(fsrs_, *offsets_);
    if (auto q = select(QStringLiteral("SELECT %1 FROM cards").arg(QLatin1String(kCardColumns))))
        while (q->next())
            book.put(StateOfRow(*q));
    return book;
}

CardBook RecordStore::cardsFromAnswers() const
{
    CardBook book(fsrs_, *offsets_);
    if (auto q = select(QStringLiteral("SELECT a.at, a.entry, d.kana, d.mode, a.right, a.ms FROM answers a"
                                       " JOIN drills d ON d.id = a.drill ORDER BY a.id")))
        while (q->next())
            book.apply({q->value(0).toLongLong(), KeyOf(q->value(1).toInt(), q->value(2).toInt(), ModeOfCode(q->value(3).toString())),
                        q->value(4).toInt() != 0, q->value(5).toLongLong()});
    return book;
}

bool RecordStore::fillCards()
{
    if (!exec(QStringLiteral("DELETE FROM cards")))
        return false;
    const CardBook book = cardsFromAnswers();
    for (const auto& [k, c] : book.cards())
        if (!writeCard(c, ModeCode(static_cast<DrillMode>(c.key.mode)))) {
            fail(RecordState::WriteFailed);
            return false;
        }
    return true;
}

double RecordStore::retention() const
{
    auto q = select(QStringLiteral("SELECT retention FROM card_schedule"));
    return q && q->next() ? q->value(0).toDouble() : Fsrs::Parameters{}.retention;
}

void RecordStore::setReviewClock(const UtcOffsets& offsets)
{
    offsets_ = &offsets;
}

bool RecordStore::setRetention(double retention)
{
    Fsrs::Parameters p = fsrs_.parameters();
    p.retention = retention;
    fsrs_ = Fsrs(p);
    if (!isOn() || retention == this->retention())
        return isOn();
    settleCheck();
    if (!isOn())
        return false;
    // The intervals change with it: the states are scheduled again.
    if (!beginWrite())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE card_schedule SET retention = ?"));
    q.addBindValue(retention);
    if (!q.exec() || !fillCards()) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return commitWrite();
}

void RecordStore::drillEnded(const DrillOutcome& o)
{
    settleCheck();
    if (!isOn() || drill_ == 0)
        return;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE drills SET ended = ?, errors = ?, percent = ?, span_ms = ?, rating = ?"
                             " WHERE id = ? AND started = ?"));
    q.addBindValue(o.ended.toMSecsSinceEpoch());
    q.addBindValue(o.errors);
    q.addBindValue(o.percent);
    q.addBindValue(o.spanMs);
    q.addBindValue(o.rating);
    q.addBindValue(drill_);
    q.addBindValue(drillStartedMs_);
    drill_ = 0;
    if (!beginWrite())
        return;
    if (!q.exec() || !commitWrite()) {
        error_ = q.lastError().text();
        exec(QStringLiteral("ROLLBACK"));
        fail(RecordState::WriteFailed);
        return;
    }
    // Clicks never checkpoint (that would stall one of them for many ms);
    // the end of a drill, with its rating box, does.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

} // namespace sw
