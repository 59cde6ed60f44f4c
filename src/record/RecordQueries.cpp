// The record's read queries and its reset; opening and writing are in
// RecordStore.cpp.
#include "RecordStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <numeric>

namespace sw {

namespace {

// Reorders the caller's list. An even count takes the point between the two middle values: 300,
// 100, 200, 500 has 300 at mid 2 and 200 as the largest before it, giving 250. An empty list gives
// 0.
qint64 Median(QList<qint64>& v)
{
    if (v.isEmpty())
        return 0;
    const qsizetype mid = v.size() / 2;
    // Puts the value of rank mid in its place with nothing larger before it, so the lower middle
    // is the largest of the front part and no full sort is needed.
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    const qint64 hi = v[mid];
    if (v.size() % 2)
        return hi;
    const qint64 lo = *std::max_element(v.begin(), v.begin() + mid);
    // A file's times may be anything: their sum may not fit.
    return std::midpoint(lo, hi);
}

// Folds the click rows of one entry, newest or oldest question first, into
// its stats; stops after `limit` questions (0: all).
class StatsFold {
public:
    explicit StatsFold(int limit) : limit_(limit) {}

    // Rows must come grouped by entry, then by drill and question: a question met again after
    // another one would count twice.
    void add(int entry, qint64 drill, int question, bool right, qint64 ms)
    {
        if (entry != cur_.entry)
            flush(entry);
        if (drill != drill_ || question != question_) {
            // Before the new ids are taken over, since the wrong mark still belongs to the
            // question that just ended.
            closeQuestion();
            // Tested when a further question begins, so the last counted one keeps all its clicks.
            // With a limit of 2, the first row of the third question sets full_ and is itself
            // dropped.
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
        // Right clicks give the times for the median; any number of wrong clicks marks the
        // question just once.
        if (right)
            times_.append(ms);
        else
            wrongHere_ = true;
    }

    // `entry` has its last questions.
    bool full(int entry) const { return full_ && cur_.entry == entry; }

    // Without this last flush the entry being gathered would be missing from the result.
    QList<EntryStats> finish()
    {
        flush(0);
        return out_;
    }

private:
    // Clearing the mark makes a second call harmless: on a change of entry, flush() and then add()
    // both come here, and the new entry must not inherit the old one's mistake.
    void closeQuestion()
    {
        if (wrongHere_)
            ++cur_.wrong;
        wrongHere_ = false;
    }
    void flush(int next)
    {
        closeQuestion();
        // Entry 0 means nothing is being gathered, so no stats are put out for it.
        if (cur_.entry != 0) {
            cur_.medianMs = Median(times_);
            out_.append(cur_);
        }
        cur_ = EntryStats{};
        cur_.entry = next;
        times_.clear();
        // Two entries can follow each other with the same drill and question number; the -1 makes
        // the next row open a new question all the same.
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

// A condition on the alias d, to be put after WHERE or AND; an open filter gives "1", which holds
// for each row. Script 1 with romajiView false gives "d.kana = 1 AND d.romaji = 0". The sums
// tables have kana and romaji but no mode, so queries on them must leave the mode out.
QString DrillFilterSql(const DrillFilter& drills)
{
    QStringList terms;
    if (drills.script)
        terms.append(QStringLiteral("d.kana = %1").arg(*drills.script == 1 ? 1 : 0));
    if (drills.romajiView)
        terms.append(QStringLiteral("d.romaji = %1").arg(*drills.romajiView ? 1 : 0));
    if (drills.mode)
        terms.append(QStringLiteral("d.mode = '%1'").arg(ModeCode(*drills.mode)));
    return terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" AND "));
}

// Gives nothing when the record is off or the statement fails, and leaves the record's state as it
// was. Callers looping on `q && q->next()` then see no rows.
std::optional<QSqlQuery> RecordStore::select(const QString& sql) const
{
    if (!isOn())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Must be set before exec; the rows are then read once in order and not cached.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return std::nullopt;
    return q;
}

// The ORDER BY delivers the grouping that StatsFold relies on.
QList<EntryStats> RecordStore::modeStats(const DrillFilter& drills) const
{
    // The sums know no mode: the drills of one are read from their answers.
    std::optional<QSqlQuery> q = select(QStringLiteral("SELECT a.entry, a.drill, a.question, a.right, a.ms FROM answers a"
                                                       " JOIN drills d ON d.id = a.drill WHERE %1"
                                                       " ORDER BY a.entry, a.drill, a.question, a.id")
                                            .arg(DrillFilterSql(drills)));
    StatsFold fold(0);
    while (q && q->next())
        fold.add(q->value(0).toInt(), q->value(1).toLongLong(), q->value(2).toInt(), q->value(3).toInt() != 0,
                 q->value(4).toLongLong());
    return fold.finish();
}

// Counts come from entry_sums first, then the medians from the two time tables. The result is
// ordered by entry, and an entry without right clicks keeps a median of 0.
QList<EntryStats> RecordStore::entryStats(const DrillFilter& drills) const
{
    if (drills.mode)
        return modeStats(drills);
    // The sums of the drills' scripts and views, d standing for them; both
    // values named where the filter leaves one open, so that the lookups
    // below seek in the sums' keys instead of walking them.
    const QString where =
        QStringLiteral("d.kana %1 AND d.romaji %2")
            .arg(drills.script ? QStringLiteral("= %1").arg(*drills.script == 1 ? 1 : 0) : QStringLiteral("IN (0, 1)"),
                 drills.romajiView ? QStringLiteral("= %1").arg(*drills.romajiView ? 1 : 0) : QStringLiteral("IN (0, 1)"));
    QList<EntryStats> out;
    std::optional<QSqlQuery> q = select(QStringLiteral("SELECT d.entry, SUM(d.questions), SUM(d.wrong), SUM(d.clicks)"
                                                       " FROM entry_sums d WHERE %1 GROUP BY d.entry ORDER BY d.entry")
                                            .arg(where));
    while (q && q->next()) {
        // Sums a damaged or foreign file holds must still read as counts:
        // never more wrong questions than questions, nor fewer clicks.
        const int questions = std::max(0, q->value(1).toInt());
        // questions is floored at 0 above because std::clamp needs an upper bound not below its
        // lower one. A row of 5 questions, 9 wrong and 3 clicks reads as 5, 5 and 5.
        const int wrong = std::clamp(q->value(2).toInt(), 0, questions);
        out.append({q->value(0).toInt(), questions, wrong, std::max(questions, q->value(3).toInt()), 0});
    }
    // Also ends the work when the record is off, before the queries below use the connection
    // directly.
    if (out.isEmpty())
        return out;

    // The median of each entry's right clicks: its band from the bands'
    // counts, then the times within that band.
    struct Band {
        qint64 band;  // a time near the limits of its type has a band beyond an int
        qint64 n;
    };
    // Each list is in rising band order, as the query sorts it; timeAt() counts ranks along it and
    // needs that order.
    QHash<int, QList<Band>> bands;
    q = select(QStringLiteral("SELECT d.entry, d.band, SUM(d.n) FROM time_bands d WHERE %1"
                              " GROUP BY d.entry, d.band ORDER BY d.entry, d.band")
                   .arg(where));
    while (q && q->next())
        bands[q->value(0).toInt()].append({q->value(1).toLongLong(), q->value(2).toLongLong()});
    // Prepared once and run again for each entry, twice where the count of right clicks is even.
    QSqlQuery times(QSqlDatabase::database(connection_, false));
    times.setForwardOnly(true);
    times.prepare(QStringLiteral("SELECT d.ms, SUM(d.n) FROM time_sums d WHERE %1 AND d.entry = ? AND d.band = ?"
                                 " GROUP BY d.ms ORDER BY d.ms")
                      .arg(where));
    // The time at rank `rank` (from 0) of the entry's right clicks.
    auto timeAt = [&](int entry, const QList<Band>& list, qint64 rank) -> qint64 {
        // Skips whole bands by their counts, then reads the times of one band. With 4 clicks in
        // band 3 and 3 in band 5, rank 5 becomes rank 1 in band 5; there 650 ms once and 700 ms
        // twice give 700.
        for (const Band& b : list) {
            if (rank >= b.n) {
                rank -= b.n;
                continue;
            }
            times.bindValue(0, entry);
            times.bindValue(1, b.band);
            qint64 ms = 0;
            if (times.exec()) {
                while (times.next()) {
                    ms = times.value(0).toLongLong();
                    rank -= times.value(1).toLongLong();
                    // The rank falls below 0 at the time whose clicks include it. If the times run
                    // out before that, the last one read stands.
                    if (rank < 0)
                        break;
                }
            }
            // Releases the statement, which may have been left in the middle of its rows, for the
            // next values.
            times.finish();
            return ms;
        }
        return 0;
    };
    for (EntryStats& e : out) {
        const auto it = bands.constFind(e.entry);
        if (it == bands.constEnd())
            continue;
        qint64 rights = 0;
        for (const Band& b : *it)
            rights += b.n;
        if (rights == 0)
            continue;
        // The same ranks as in Median(), counted from 0: 7 right clicks take rank 3, 6 take ranks
        // 2 and 3. The lower time goes first into midpoint there too, so both ways round alike.
        const qint64 hi = timeAt(e.entry, *it, rights / 2);
        e.medianMs = rights % 2 ? hi : std::midpoint(timeAt(e.entry, *it, rights / 2 - 1), hi);
    }
    return out;
}

QHash<int, EntryStats> RecordStore::recentStats(const DrillFilter& drills, int lastQuestions) const
{
    // Entry by entry, newest first down its index, each read only as far as
    // its last questions.
    QHash<int, EntryStats> out;
    QList<int> entries;
    // The sums tell which entries have answers under this filter, so no others are looked up.
    for (const EntryStats& s : entryStats(drills))
        entries.append(s.entry);
    if (entries.isEmpty())
        return out;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    // CROSS JOIN keeps the answers' index the outer loop, in its order.
    if (!q.prepare(QStringLiteral("SELECT a.drill, a.question, a.right, a.ms FROM answers a CROSS JOIN drills d"
                                  " ON d.id = a.drill WHERE a.entry = ? AND %1"
                                  " ORDER BY a.entry DESC, a.drill DESC, a.question DESC")
                       .arg(DrillFilterSql(drills))))
        return out;
    // At least 1, because 0 would mean no limit to the fold.
    StatsFold fold(std::max(1, lastQuestions));
    for (int entry : entries) {
        q.bindValue(0, entry);
        // One failed lookup drops the whole result, so a caller never gets stats for just some of
        // the entries.
        if (!q.exec())
            return {};
        // Reading stops one row into the first question beyond the limit. full() compares the
        // entry as well, since the fold stays full from the previous entry until add() sees the
        // new one.
        while (q.next() && !fold.full(entry))
            fold.add(entry, q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt() != 0,
                     q.value(3).toLongLong());
        q.finish();
    }
    for (const EntryStats& s : fold.finish())
        out.insert(s.entry, s);
    return out;
}

// The statement must yield asked entry, clicked entry and count in this order, or the two entries
// of a pair; the text stays empty.
QList<Confusion> RecordStore::confusionRows(const QString& sql) const
{
    QList<Confusion> out;
    std::optional<QSqlQuery> q = select(sql);
    while (q && q->next())
        out.append({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt(), {}});
    return out;
}

// Most frequent first, with ties in a fixed order. Without a mode the counts come from the sums,
// which hold no texts.
QList<Confusion> RecordStore::confusions(const DrillFilter& drills) const
{
    if (drills.mode) {
        // One mode's wrong answers, the typed texts among them.
        QList<Confusion> out;
        // Typed texts form groups of their own; answers of other kinds share the empty text and
        // are told apart by the clicked entry alone.
        std::optional<QSqlQuery> q = select(
            QStringLiteral("SELECT a.entry, a.clicked, COUNT(*) AS c, CASE a.kind WHEN 'text' THEN a.content ELSE '' END AS t"
                           " FROM answers a JOIN drills d ON d.id = a.drill WHERE a.right = 0 AND %1"
                           " GROUP BY a.entry, a.clicked, t ORDER BY c DESC, a.entry, a.clicked, t")
                .arg(DrillFilterSql(drills)));
        while (q && q->next())
            out.append({q->value(0).toInt(), q->value(1).toInt(), q->value(2).toInt(), q->value(3).toString()});
        return out;
    }
    // A typed answer clicked no cell.
    return confusionRows(QStringLiteral("SELECT d.entry, d.clicked, SUM(d.n) AS c FROM confusion_sums d WHERE d.clicked > 0"
                                        " AND %1 GROUP BY d.entry, d.clicked ORDER BY c DESC, d.entry, d.clicked")
                             .arg(DrillFilterSql(DrillFilter{drills.script, drills.romajiView, {}})));
}

// Counts a mix-up in both directions as one pair: 3 asked and 5 clicked four times, 5 asked and 3
// clicked twice, give the pair 3, 5 with 6. MIN and MAX with two arguments compare within a row. A
// negative limit becomes 0, as SQLite takes a negative LIMIT for none at all.
QList<Confusion> RecordStore::topPairs(const DrillFilter& drills, int limit) const
{
    if (drills.mode)
        return confusionRows(
            QStringLiteral("SELECT MIN(a.entry, a.clicked) AS lo, MAX(a.entry, a.clicked) AS hi, COUNT(*) AS c"
                           " FROM answers a JOIN drills d ON d.id = a.drill WHERE a.right = 0 AND a.clicked > 0"
                           " AND a.entry <> a.clicked AND %1 GROUP BY lo, hi ORDER BY c DESC, lo, hi LIMIT %2")
                .arg(DrillFilterSql(drills))
                .arg(std::max(0, limit)));
    // The mode is open here, so the sums answer without reading the answers.
    return confusionRows(
        QStringLiteral("SELECT MIN(d.entry, d.clicked) AS lo, MAX(d.entry, d.clicked) AS hi, SUM(d.n) AS c"
                       " FROM confusion_sums d WHERE d.entry <> d.clicked AND d.clicked > 0 AND %1"
                       " GROUP BY lo, hi ORDER BY c DESC, lo, hi LIMIT %2")
            .arg(DrillFilterSql(DrillFilter{drills.script, drills.romajiView, {}}))
            .arg(std::max(0, limit)));
}

// Both arguments go into the statement as SQL text and name the drills as d; order may carry a
// LIMIT too. The column list and the value numbers below must change together.
QList<DrillRecord> RecordStore::endedDrills(const QString& where, const QString& order) const
{
    QList<DrillRecord> out;
    std::optional<QSqlQuery> found =
        select(QStringLiteral("SELECT d.id, d.started, d.ended, d.questions, d.kana, d.tab, d.romaji, d.weak,"
                              " d.errors, d.percent, d.span_ms, d.rating, d.mode, d.source FROM drills d"
                              " WHERE d.ended IS NOT NULL AND %1 ORDER BY %2")
                   .arg(where, order));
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
        // A code these functions don't know reads as ShowClick or Shuffle.
        r.kind = {ModeOfCode(q.value(12).toString()), SourceOfCode(q.value(13).toString())};
        out.append(r);
    }
    return out;
}

// Oldest first; the id settles drills with the same start.
QList<DrillRecord> RecordStore::history(const DrillFilter& drills) const
{
    return endedDrills(DrillFilterSql(drills), QStringLiteral("d.started, d.id"));
}

// In no promised order: the statement sorts nothing.
QList<qint64> RecordStore::drillStarts() const
{
    QList<qint64> out;
    std::optional<QSqlQuery> q = select(QStringLiteral("SELECT started FROM drills WHERE ended IS NOT NULL"));
    while (q && q->next())
        out.append(q->value(0).toLongLong());
    return out;
}

// The latest by start time, not by id.
std::optional<DrillRecord> RecordStore::lastDrill() const
{
    const QList<DrillRecord> last = endedDrills(QStringLiteral("1"), QStringLiteral("d.started DESC, d.id DESC LIMIT 1"));
    return last.isEmpty() ? std::nullopt : std::optional<DrillRecord>(last.first());
}

QList<AnswerRecord> RecordStore::answers() const
{
    QList<AnswerRecord> out;
    readAnswers([&](const AnswerRecord& r) {
        out.append(r);
        return true;
    });
    return out;
}

// Hands out the answers in the order of their ids. False when the record is off, when `each` stops
// the reading, or when a read fails. The join passes over answers whose drill has no row.
bool RecordStore::readAnswers(const std::function<bool(const AnswerRecord&)>& each) const
{
    std::optional<QSqlQuery> found =
        select(QStringLiteral("SELECT a.at, a.question, a.entry, a.clicked, a.right, a.ms, a.drill,"
                              " d.kana, d.tab, d.romaji, a.kind, a.content FROM answers a JOIN drills d ON d.id = a.drill"
                              " ORDER BY a.id"));
    if (!found)
        return false;
    QSqlQuery& q = *found;
    // One object serves all rows, so `each` must copy what it wants to keep.
    AnswerRecord r;
    while (q.next()) {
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
        r.answer.kind = AnswerKindOfCode(q.value(10).toString());
        // For a cell the content merely repeats the clicked entry as text, so it is not passed on.
        r.answer.text = r.answer.kind != AnswerKind::Cell ? q.value(11).toString() : QString();
        if (!each(r))
            return false;
    }
    // next() returns false at the end and on an error alike; the last error tells them apart.
    return q.lastError().type() == QSqlError::NoError;
}

// Counts without the join, so answers whose drill has no row are included here, unlike in
// readAnswers().
qint64 RecordStore::answerCount() const
{
    std::optional<QSqlQuery> q = select(QStringLiteral("SELECT COUNT(*) FROM answers"));
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

bool RecordStore::reset()
{
    // Comes before isOn(), since the result of the check may turn the record off.
    settleCheck();
    if (!isOn())
        return false;
    // A drill still running is forgotten: answered() and drillEnded() do nothing while this is 0.
    drill_ = 0;
    // One transaction for all tables. The trigger acts on inserts alone, so deleting answers would
    // leave the sums standing; they are emptied by name. card_schedule stays, and with it the
    // chosen retention.
    return beginWrite()
           && exec(QStringLiteral("DELETE FROM answers;DELETE FROM drills;DELETE FROM entry_sums;"
                                  "DELETE FROM time_bands;DELETE FROM time_sums;DELETE FROM confusion_sums;"
                                  "DELETE FROM cards"))
           && commitWrite();
}

} // namespace sw
