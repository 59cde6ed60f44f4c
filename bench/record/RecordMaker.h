/*
 * Fills a record file with invented drills and answers for measurements on a large record.
 * RecordStore first creates the tables, then a separate SQLite connection inserts the rows with a
 * simulated clock that runs on from answer to answer. At the end the card tables are dropped and
 * the schema version is set back by one, so that opening the store once more builds them from the
 * answers. The three stages must run in this order, each connection closed before the next opens.
 */
#pragma once
// A learner's record of many years, written straight into the file in one
// transaction: ~200 questions a day in drills of 20 to 100 questions, both
// scripts, both views, most errors on a few hard kana, each confused with
// one or two look-alikes.
#include "record/RecordStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace sw::bench {

// Returns false when the store is not on or a write fails. The fixed default seed repeats the same
// random sequence on each run. A question once begun is played to its right answer, so up to three
// answers more than asked for can be written.
inline bool MakeRecord(const QString& path, int answers, unsigned seed = 7)
{
    {
        RecordStore schema(path);  // the tables, at this program's version
        if (!schema.isOn()) {
            qWarning("record not on: %s", qPrintable(schema.statusText() + QLatin1Char(' ') + schema.lastError()));
            return false;
        }
    }
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        ok = db.open();
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        std::normal_distribution<double> normal(0.0, 1.0);
        // Each entry's difficulty: one in six is hard.
        double wrongP[273];
        double slow[273];
        // Entries count from 1, so index 0 stays unused. A hard entry is missed in 10 to 35 % of
        // clicks and takes 1.5 to 2.5 times the base time; the others are missed in 1 to 5 % and
        // take 1.0 to 1.3 times.
        for (int k = 1; k <= 272; ++k) {
            const bool hard = u(gen) < 1.0 / 6;
            wrongP[k] = hard ? 0.10 + 0.25 * u(gen) : 0.01 + 0.04 * u(gen);
            slow[k] = hard ? 1.5 + u(gen) : 1.0 + 0.3 * u(gen);
        }
        QSqlQuery drill(db), answer(db), end(db);
        db.transaction();
        drill.prepare(QStringLiteral("INSERT INTO drills(started, questions, kana, tab, romaji, weak) VALUES(?,?,?,?,?,?)"));
        answer.prepare(QStringLiteral("INSERT INTO answers(drill, at, question, entry, clicked, right, ms) VALUES(?,?,?,?,?,?,?)"));
        end.prepare(QStringLiteral("UPDATE drills SET ended = ?, errors = ?, percent = ?, span_ms = ?, rating = ? WHERE id = ?"));
        qint64 t = QDateTime(QDate(2015, 1, 5), QTime(18, 0)).toMSecsSinceEpoch();
        int written = 0;
        int daily = 0;
        while (ok && written < answers) {
            const int questions = std::array{20, 50, 50, 100}[gen() % 4];
            const int script = u(gen) < 0.6 ? 0 : 1;
            // Table 1 occurs only with script 1, in about 0.4 * 0.4 = 16 % of the drills. It draws
            // from entries 129 to 272, the other drills from 1 to 104.
            const int table = script == 1 && u(gen) < 0.4 ? 1 : 0;
            const bool romaji = u(gen) < 0.3;
            const int first = table == 1 ? 129 : 1;
            const int last = table == 1 ? 272 : 104;
            drill.addBindValue(t);
            drill.addBindValue(questions);
            drill.addBindValue(script);
            drill.addBindValue(table);
            drill.addBindValue(romaji ? 1 : 0);
            drill.addBindValue(u(gen) < 0.15 ? 1 : 0);
            ok = drill.exec();
            const qint64 id = drill.lastInsertId().toLongLong();
            const qint64 started = t;
            int errors = 0;
            for (int q = 1; q <= questions && written < answers; ++q) {
                const int entry = first + int(gen() % unsigned(last - first + 1));
                bool wrongOnce = false;
                for (int click = 0;; ++click) {
                    // The fourth click is right whatever the odds, which bounds the loop.
                    const bool right = click >= 3 || u(gen) >= wrongP[entry];
                    // A hard kana is taken for its neighbour or the one below.
                    int clicked = entry;
                    if (!right) {
                        // The wrong cell stays within the table and never equals the entry: with
                        // last = 104, entry 104 is taken for 103 or 96, entry 97 for 98 or 89.
                        clicked = u(gen) < 0.7 ? (entry < last ? entry + 1 : entry - 1)
                                               : (entry + 8 <= last ? entry + 8 : entry - 8);
                        wrongOnce = true;
                    }
                    // The exponential of a normal draw has median 1, so a factor of 2.0 gives
                    // about 2200 ms in the middle, with a long tail towards slow answers that the
                    // clamp cuts off.
                    const qint64 ms = std::clamp<qint64>(qint64(1100 * slow[entry] * std::exp(0.45 * normal(gen))), 250, 30000);
                    t += ms;
                    answer.addBindValue(id);
                    answer.addBindValue(t);
                    answer.addBindValue(q);
                    answer.addBindValue(entry);
                    answer.addBindValue(clicked);
                    answer.addBindValue(right ? 1 : 0);
                    answer.addBindValue(ms);
                    ok = ok && answer.exec();
                    ++written;
                    if (right)
                        break;
                }
                // Counts questions missed at least once, not wrong clicks: 5 such questions out of
                // 50 give 90 percent.
                errors += wrongOnce;
            }
            end.addBindValue(t + 2000);
            end.addBindValue(errors);
            end.addBindValue(100.0 * (questions - errors) / questions);
            end.addBindValue(t + 2000 - started);
            end.addBindValue(QStringLiteral("Gut"));
            end.addBindValue(id);
            ok = ok && end.exec();
            daily += questions;
            // About 200 questions a day, in the evening.
            if (daily >= 200) {
                daily = 0;
                // The next day is counted from the drill's start, so a drill that runs past
                // midnight does not skip a day.
                t = QDateTime::fromMSecsSinceEpoch(started).date().addDays(1).startOfDay().addSecs(18 * 3600).toMSecsSinceEpoch();
            } else {
                t += 10 * 60 * 1000;
            }
        }
        ok = ok && db.commit();
        // The cards' states were not kept along: the step that makes them
        // from the answers, the last one, does it when the record is opened next.
        for (const QString& sql : {QStringLiteral("DROP TABLE cards"), QStringLiteral("DROP TABLE card_schedule"),
                                   QStringLiteral("PRAGMA user_version = %1").arg(RecordStore::kSchemaVersion - 1)})
            ok = ok && QSqlQuery(db).exec(sql);
        QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    // Qt wants no database or query object left on a connection when it is removed, hence the
    // block that ends above.
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    if (ok) {
        // Opening the store here runs the card step now, so the first user of the file does not
        // pay for it.
        RecordStore cards(path);
        ok = cards.isOn();
    }
    return ok;
}

} // namespace sw::bench
