/*
 * Helpers that put drills with fixed times and results into a record without a window. MakeAnswer
 * turns a Click into an answer, and Play hands the recorder the start, the answers and the outcome
 * in that order. RawDb reaches the same file through a connection of its own, so a test can lock
 * or change it behind a store.
 */
#pragma once
#include "record/RecordStore.h"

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
    // An answer that is typed has no cell, so its caller sets right again afterwards.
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
    // 4 questions with 1 error give 75; the errors are the caller's figure, not counted from the
    // clicks.
    o.percent = info.questions ? 100.0 * (info.questions - errors) / info.questions : 0;
    o.spanMs = spanMs;
    o.rating = QStringLiteral("Gut");
    r.drillEnded(o);
}

// A raw connection for looking into or tampering with the file.
class RawDb {
public:
    explicit RawDb(const QString& path, const QString& name = QStringLiteral("raw")) : name_(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb()
    {
        QSqlDatabase::database(name_, false).close();
        // Qt wants no handle left when a connection is removed; the one above was a temporary and
        // is gone.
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
        // An invalid QVariant means a failed query as well as an empty result.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }

private:
    QString name_;
};

} // namespace sw::test
