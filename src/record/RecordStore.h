#pragma once
#include "RecordPlace.h"
#include "drill/AnswerRecorder.h"
#include "review/Cards.h"
#include "review/Fsrs.h"
#include "review/LocalDay.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QObject;


namespace sw {

// Why the record is off, or On.
enum class RecordState {
    On,
    Damaged,      // the file was no database or corrupt; moved aside
    Locked,       // another program kept the file locked
    Unavailable,  // folder or file could not be opened or created
    TooNew,       // written by a newer program; left untouched
    WriteFailed,  // a write failed during this run
    Refused,      // as root: a place another user could have prepared; left untouched
    WrongTables,  // at the current version without the tables the program needs; moved aside
};

// How much of the file is checked for damage while it is opened.
enum class OpenCheck {
    Whole,     // every page, before the record is on
    // The tables a first view reads (the drills, the sums, the cards) before,
    // the whole file after, on a thread of its own; a write waits for it.
    // A file that needs a schema step or the switch to WAL is checked whole.
    Deferred,
};

struct EntryStats {
    int entry = 0;
    int questions = 0;  // questions asking this entry
    int wrong = 0;      // of them, answered wrong at least once
    int clicks = 0;     // all clicks while it was asked
    qint64 medianMs = 0;  // median time to the right click
    double errorRate() const { return questions ? double(wrong) / questions : 0.0; }
};

struct Confusion {
    int asked = 0;
    int clicked = 0;  // 0 for a typed answer
    int count = 0;
    QString typed;    // the typed text, for a drill of one mode
};

struct DrillRecord {
    qint64 id = 0;
    QDateTime started;
    QDateTime ended;
    int questions = 0;
    int script = 0;  // whose kana it asked
    int table = 0;
    bool romajiView = false;
    bool weakMode = false;
    DrillKind kind;
    int errors = 0;
    double percent = 0;
    qint64 spanMs = 0;
    QString rating;
    double secondsPerAnswer() const { return questions ? spanMs / 1000.0 / questions : 0.0; }
};

// The record's names of a drill's mode and source and of an answer's kind,
// and back; a name it does not know reads as the designed drill's.
QString ModeCode(DrillMode mode);
QString SourceCode(QuestionSource source);
QString AnswerKindCode(AnswerKind kind);
DrillMode ModeOfCode(const QString& code);
QuestionSource SourceOfCode(const QString& code);
AnswerKind AnswerKindOfCode(const QString& code);

// The clock and the pause of the record's own writes, doubled in tests.
class WritePacer {
public:
    virtual ~WritePacer() = default;
    virtual qint64 nowUs() = 0;
    virtual void pauseUs(qint64 us) = 0;
};

// The steady clock and a real sleep.
class SteadyWritePacer final : public WritePacer {
public:
    qint64 nowUs() override;
    void pauseUs(qint64 us) override;
};

struct AnswerRecord {
    Answer answer;
    qint64 drill = 0;
    int script = 0;
    int table = 0;
    bool romajiView = false;
};

// The learning record in an SQLite file (WAL, every answer its own
// transaction). It never throws: when the file is damaged, locked or
// unwritable the record turns itself off for the run and state() says why.
class RecordStore final : public AnswerRecorder {
public:
    static constexpr int kSchemaVersion = 6;

    // $XDG_DATA_HOME/silbenwerker/record.sqlite (a relative one is ignored);
    // "" when no absolute folder is known.
    static QString defaultPath();

    explicit RecordStore(const QString& path = defaultPath(), OpenCheck check = OpenCheck::Whole);
    ~RecordStore() override;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    RecordState state() const { return state_; }
    bool isOn() const { return state_ == RecordState::On; }
    QString path() const { return path_; }
    // Where a damaged file was put; "" otherwise.
    QString movedAsideTo() const { return movedAside_; }
    // SQLite's own words for the failure, for a log or a tool tip.
    QString lastError() const { return error_; }

    // The deferred check is still running.
    bool checking() const { return checkPending_; }
    // Called on this thread once its result is in: a damaged file is off
    // and aside then, as if found at opening. Nothing while none runs.
    void whenChecked(std::function<void()> done) { whenChecked_ = std::move(done); }
    // Waits for that result.
    void settleCheck()
    {
        if (checkPending_)
            takeCheckResult();
    }
    // One German sentence for the record window; "" while On.
    QString statusText() const;

    // Why the record went off in earlier runs, oldest first, until a record
    // window has shown it and forgets it.
    QList<PastFailure> pastFailures() const;
    void forgetPastFailures();
    // One German sentence for such a failure.
    static QString pastFailureText(const PastFailure& failure);

    void drillStarted(const DrillInfo& info) override;
    void answered(const Answer& answer) override;
    void drillEnded(const DrillOutcome& outcome) override;

    // Queries over the drills of `drills`; all empty while the record is off.
    QList<EntryStats> entryStats(const DrillFilter& drills = {}) const;
    // The same for the drills of one mode, from their answers.
    QList<EntryStats> modeStats(const DrillFilter& drills) const;
    // Stats over each entry's last `lastQuestions` questions only.
    QHash<int, EntryStats> recentStats(const DrillFilter& drills, int lastQuestions) const;
    // Wrong clicks asked -> clicked, most frequent first (ties by entry).
    QList<Confusion> confusions(const DrillFilter& drills = {}) const;
    // Both directions of a pair counted together, asked < clicked; most frequent first.
    QList<Confusion> topPairs(const DrillFilter& drills = {}, int limit = 10) const;
    // Drills that ended, oldest first.
    QList<DrillRecord> history(const DrillFilter& drills = {}) const;
    // When each of them started (ms since the epoch), of any script and
    // view, in no order: the days practised, without reading whole drills.
    QList<qint64> drillStarts() const;
    // The last of them, of any script and view.
    std::optional<DrillRecord> lastDrill() const;
    QList<AnswerRecord> answers() const;
    // The same answers one by one, as they are read, until `each` says
    // false; false then or when the read failed.
    bool readAnswers(const std::function<bool(const AnswerRecord&)>& each) const;
    qint64 answerCount() const;

    // The cards' states as the record keeps them, moved on with each answer;
    // the same states computed from the answers alone. Both are scheduled
    // with this store's retention and day turn, and live no longer than it.
    CardBook cards() const;
    CardBook cardsFromAnswers() const;
    // The desired retention the kept states were scheduled with.
    double retention() const;
    // Another one schedules every card again from the answers.
    bool setRetention(double retention);
    // Where the learner's day turns; the local zone by default.
    void setReviewClock(const UtcOffsets& offsets);

    // Forgets every drill and answer.
    bool reset();

    // SQLite lets a waiting program only poll for the write lock, so one
    // writing back to back would starve it: a write that follows this
    // store's last one sooner than kPaceFactor times that one's hold first
    // waits out the rest (never longer than a click's busy wait). A click at
    // a person's pace never waits.
    static constexpr int kPaceFactor = 3;
    void setWritePacer(WritePacer& pacer) { pacer_ = &pacer; }

private:
    bool open();
    bool checkPages(const QStringList& tables);
    void startWholeCheck();
    void takeCheckResult();
    void checkEnded();
    bool migrate();
    void fail(RecordState why);
    // Damaged or Locked when SQLite says so, else `otherwise`.
    void failOn(const QSqlError& e, RecordState otherwise);
    void moveAside(const char* tag);
    bool tablesFit();
    QString ownerNote() const;
    RecordStatusFile statusFile() const;
    bool exec(const QString& sql);
    // BEGIN IMMEDIATE after the pause the last write owes; COMMIT, timed.
    bool beginWrite();
    bool commitWrite();
    // The query run, forward only; none while off or when it fails.
    std::optional<QSqlQuery> select(const QString& sql) const;
    QList<Confusion> confusionRows(const QString& sql) const;
    QList<DrillRecord> endedDrills(const QString& where, const QString& order) const;
    QSqlQuery* prepared(std::unique_ptr<QSqlQuery>& slot, const QString& sql);
    bool stepCard(const Answer& answer);
    bool writeCard(const CardState& card, const QString& mode);
    bool fillCards();

    QString path_;
    QString connection_;
    QString movedAside_;
    QString error_;
    QList<PastFailure> past_;
    std::optional<PastFailure> noted_;  // this run's note, if any
    RecordState state_ = RecordState::Unavailable;
    bool placed_ = false;  // the folder passed root's rule (always for others)
    qint64 drill_ = 0;  // row of the running drill; 0 none
    qint64 drillStartedMs_ = 0;  // with the row, tells it from a later drill of the same id
    std::unique_ptr<QSqlQuery> insertAnswer_;
    std::unique_ptr<QSqlQuery> readCard_;
    std::unique_ptr<QSqlQuery> writeCard_;
    int drillKana_ = 0;
    DrillMode drillMode_ = DrillMode::ShowClick;
    Fsrs fsrs_;
    ZoneOffsets zone_;
    const UtcOffsets* offsets_ = &zone_;
    OpenCheck check_ = OpenCheck::Whole;
    SteadyWritePacer steadyPacer_;
    WritePacer* pacer_ = &steadyPacer_;
    qint64 writeBeganUs_ = 0;
    qint64 nextWriteUs_ = 0;  // no write of this store begins before
    bool checkPending_ = false;
    std::thread checker_;
    QString checkResult_;  // written by the checker before it ends
    std::unique_ptr<QObject> checkEvents_;  // where the checker posts its end
    std::function<void()> whenChecked_;
};

// The condition on the drills table `d` that keeps the drills of the filter.
QString DrillFilterSql(const DrillFilter& drills);

} // namespace sw
