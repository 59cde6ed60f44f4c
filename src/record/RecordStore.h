#pragma once
#include "drill/AnswerRecorder.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>


namespace sw {

// Why the record is off, or On.
enum class RecordState {
    On,
    Damaged,      // the file was no database or corrupt; moved aside
    Locked,       // another program kept the file locked
    Unavailable,  // folder or file could not be opened or created
    TooNew,       // written by a newer program; left untouched
    WriteFailed,  // a write failed during this run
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
    int clicked = 0;
    int count = 0;
};

struct DrillRecord {
    qint64 id = 0;
    QDateTime started;
    QDateTime ended;
    int questions = 0;
    int script = 0;
    int table = 0;
    bool romajiView = false;
    bool weakMode = false;
    int errors = 0;
    double percent = 0;
    qint64 spanMs = 0;
    QString rating;
    double secondsPerAnswer() const { return questions ? spanMs / 1000.0 / questions : 0.0; }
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
    static constexpr int kSchemaVersion = 2;

    // $XDG_DATA_HOME/silbenwerker/record.sqlite
    static QString defaultPath();

    explicit RecordStore(const QString& path = defaultPath());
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
    // One German sentence for the record window; "" while On.
    QString statusText() const;

    void drillStarted(const DrillInfo& info) override;
    void answered(const Answer& answer) override;
    void drillEnded(const DrillOutcome& outcome) override;

    // Queries; all empty while the record is off. No script: every drill.
    QList<EntryStats> entryStats(std::optional<ChartScript> script = std::nullopt) const;
    // Stats over each entry's last `lastQuestions` questions only.
    QHash<int, EntryStats> recentStats(std::optional<ChartScript> script, int lastQuestions) const;
    // Wrong clicks asked -> clicked, most frequent first (ties by entry).
    QList<Confusion> confusions(std::optional<ChartScript> script = std::nullopt) const;
    // Both directions of a pair counted together, asked < clicked; most frequent first.
    QList<Confusion> topPairs(std::optional<ChartScript> script = std::nullopt, int limit = 10) const;
    // Drills that ended, oldest first.
    QList<DrillRecord> history(std::optional<ChartScript> script = std::nullopt) const;
    QList<AnswerRecord> answers() const;

    // Forgets every drill and answer.
    bool reset();

private:
    bool open();
    bool migrate();
    void fail(RecordState why);
    // Damaged or Locked when SQLite says so, else `otherwise`.
    void failOn(const QSqlError& e, RecordState otherwise);
    void moveAside();
    bool exec(const QString& sql);
    // The query run, forward only; none while off or when it fails.
    std::optional<QSqlQuery> select(const QString& sql) const;
    QList<EntryStats> foldStats(std::optional<ChartScript> script, bool newestFirst, int limit) const;
    QList<Confusion> confusionRows(const QString& sql) const;

    QString path_;
    QString connection_;
    QString movedAside_;
    QString error_;
    RecordState state_ = RecordState::Unavailable;
    qint64 drill_ = 0;  // row of the running drill; 0 none
    std::unique_ptr<QSqlQuery> insertAnswer_;
};

QString ScriptFilterSql(std::optional<ChartScript> script);

} // namespace sw
