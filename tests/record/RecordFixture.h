/*
 * Feeds hand-made drills through an AnswerRecorder in the order start, answers, end, and opens the
 * same SQLite file directly to query, bulk-fill or overwrite it. The direct helpers build on the
 * others: LongRecord plays a drill first, so that its inserted rows have a drill to belong to, and
 * DamageLastPageOf asks SQLite for a page's position before it writes to the file. Each connection
 * or store is closed by its scope before the next step touches the file.
 */
#pragma once
#include "record/RecordStore.h"

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace sw::test {

// One click of a prepared drill.
struct Click {
    int question;
    int entry;
    int clicked;
    // Play uses this both as the offset from the drill's start and as the answer time; it is not
    // added up over the clicks.
    qint64 ms;
};

inline const QDateTime kDay1(QDate(2026, 3, 2), QTime(18, 0, 0));

inline DrillInfo Info(int script, bool romaji, int questions, const QDateTime& started = kDay1, int table = 0)
{
    DrillInfo i;
    i.started = started;
    i.questions = questions;
    i.script = script;
    i.table = table;
    i.romajiView = romaji;
    return i;
}

inline Answer MakeAnswer(const QDateTime& at, int question, int entry, int clicked, qint64 ms)
{
    Answer a;
    a.at = at;
    a.question = question;
    a.entry = entry;
    a.clicked = clicked;
    a.right = entry == clicked;
    a.ms = ms;
    return a;
}

// Plays a drill into the recorder: every click at `started` + its ms.
inline void Play(AnswerRecorder& r, const DrillInfo& info, const QList<Click>& clicks, int errors, qint64 spanMs)
{
    r.drillStarted(info);
    for (const Click& c : clicks)
        r.answered(MakeAnswer(info.started.addMSecs(c.ms), c.question, c.entry, c.clicked, c.ms));
    DrillOutcome o;
    o.ended = info.started.addMSecs(spanMs);
    o.errors = errors;
    // With 2 questions and 1 error this is 50; a drill of no questions gets 0 instead of a
    // division by zero.
    o.percent = info.questions ? 100.0 * (info.questions - errors) / info.questions : 0;
    o.spanMs = spanMs;
    o.rating = QStringLiteral("Gut");
    r.drillEnded(o);
}

// A raw connection for looking into or tampering with the file.
class RawDb {
public:
    // Connections open at the same time need different names: Qt replaces an existing connection
    // of the same name.
    explicit RawDb(const QString& path, const QString& name = QStringLiteral("raw")) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb()
    {
        // The false keeps Qt from reopening the connection, and the temporary handle is gone
        // before removeDatabase, which warns about handles still in use.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql);
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        // A failed query and an empty result both give an invalid QVariant, which toLongLong turns
        // into 0.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString name_;
};

// A record whose answers fill many pages: a drill played, then `answers`
// more written straight in (the trigger keeps the sums).
inline bool LongRecord(const QString& path, int answers)
{
    {
        RecordStore s(path);
        if (!s.isOn())
            return false;
        Play(s, Info(0, false, 2), {{1, 1, 1, 900}, {2, 2, 3, 800}, {2, 2, 2, 900}}, 1, 3000);
    }
    RawDb raw(path, QStringLiteral("long"));
    // Questions go on from 3, and entries cycle through 1 to 100: i = 99 gives 100, i = 100 gives
    // 1.
    return raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                   " INSERT INTO answers(drill, at, question, entry, clicked, right, ms, kind, content)"
                                   " SELECT (SELECT MAX(id) FROM drills), 0, 2 + i, 1 + i % 100, 1 + i % 100, 1, 900,"
                                   " 'cell', '' FROM n")
                        .arg(answers));
}

// Overwrites the last page of `table` (or index) in the file; its bytes after.
inline QByteArray DamageLastPageOf(const QString& path, const QString& table)
{
    qint64 page = 0, size = 0;
    {
        RawDb raw(path, QStringLiteral("pages"));
        page = raw.value(QStringLiteral("SELECT MAX(pageno) FROM dbstat WHERE name = '%1'").arg(table)).toLongLong();
        size = raw.value(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile f(path);
    // Pages count from 1, so page 5 of 4096 bytes starts at 16384. Page 1, with the database
    // header, is refused, as is the 0 of a failed lookup.
    if (page < 2 || size <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * size))
        return {};
    f.write(QByteArray(size, '\xa5'));
    f.seek(0);
    return f.readAll();
}

} // namespace sw::test
