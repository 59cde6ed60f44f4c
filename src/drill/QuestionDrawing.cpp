/*
 * Draws up the questions of a drill and puts them to the learner one at a time. buildQuestions()
 * takes the list from the due source, the weak source or a shuffle of the chart's pool, and opens
 * a message box when fewer are due than asked for. NZufall() then advances the session and shows
 * the next question, ends the drill with its result, or stops it when there was nothing to ask.
 */
#include "QuestionDrawing.h"

#include "Drill.h"
#include "Shuffle.h"
#include "chart/KanaChart.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

#include <algorithm>
#include <functional>

namespace sw {

bool HasRepeat(const QList<int>& list)
{
    for (qsizetype p = 1; p < list.size(); ++p)
        if (list[p - 1] == list[p])
            return true;
    return false;
}

QuestionListBuild BuildQuestionList(QList<int>& selList, int n, Random& random,
                                    const std::function<void()>& beforeRepeats)
{
    QuestionListBuild b;
    // An empty pool would otherwise be indexed at 0 below. The caller gets an empty list with
    // passes 0, the pool keeps its order and beforeRepeats is not called.
    if (n <= 0 || selList.isEmpty())
        return b;
    b.list.resize(n);
    ShuffleList(selList, random);
    const qsizetype m = selList.size();
    qsizetype k = 0;
    // With distinct pool entries the counts differ by at most one: 3 entries and n = 7 give 3, 2
    // and 2 questions. If n is below the pool size, only the first n of the shuffled pool are
    // asked.
    for (int p = 0; p < n; ++p) {
        b.list[p] = selList[k];
        if (++k == m)
            k = 0;
    }
    if (beforeRepeats)
        beforeRepeats();
    // At least one pass: the fill alone asks the pool in the same order
    // round after round. A list of one entry repeated stays as it is under
    // every shuffle, so its further passes are left out.
    const bool allEqual = std::adjacent_find(b.list.cbegin(), b.list.cend(), std::not_equal_to<int>()) == b.list.cend();
    // The cap matters for small pools: with two entries and n = 20 only 2 of the 184756 orders
    // alternate, so the passes can run out and the list returned still holds a repeat.
    do {
        ShuffleList(b.list, random);
        ++b.passes;
    } while (!allEqual && b.passes < kMaxRepeatPasses && HasRepeat(b.list));
    return b;
}

namespace {
const QString kLineBreak = QStringLiteral("\r\n");
} // namespace

QString NothingDueText(const std::optional<QDate>& nextDue)
{
    QStringList lines{QStringLiteral("  Heute ist keine Wiederholung fällig.  ")};
    if (nextDue)
        lines << QStringLiteral("  Die nächste ist am %1 fällig.  ").arg(nextDue->toString(QStringLiteral("dd.MM.yyyy")));
    else
        lines << QStringLiteral("  In den aktiven Zeilen ist keine Wiederholung geplant.  ");
    lines << QStringLiteral("  ") << QStringLiteral("  Möchten Sie stattdessen Ihre Schwächen üben?  ");
    return lines.join(kLineBreak);
}

QString FewerDueText(const DueQuestionList& list, int n)
{
    const int all = static_cast<int>(list.questions.size());
    QString what = list.due == 0   ? QStringLiteral("  Heute ist keine Wiederholung fällig")
                   : list.due == 1 ? QStringLiteral("  Heute ist nur 1 Wiederholung fällig")
                                   : QStringLiteral("  Heute sind nur %1 Wiederholungen fällig").arg(list.due);
    // With n = 10, due 0 and fresh 2 the text says "keine Wiederholung fällig, nur 2 neue Silben"
    // and then "2 statt 10 Fragen"; with due 3 the new ones are joined by "dazu".
    if (list.fresh > 0)
        what += (list.due == 0 ? QStringLiteral(", nur ") : QStringLiteral(", dazu "))
                + (list.fresh == 1 ? QStringLiteral("1 neue Silbe") : QStringLiteral("%1 neue Silben").arg(list.fresh));
    return QStringList{what + QStringLiteral(".  "),
                       QStringLiteral("  Diese Übung hat darum %1 statt %2 Fragen.  ").arg(all).arg(n)}
        .join(kLineBreak);
}

QList<int> Drill::buildQuestions(int n, bool hiragana, ChartScript cells, DrillKind& kind)
{
    if (kind_.source == QuestionSource::Due && due_) {
        const DueQuestionList due = due_(chart_.pool(), n, hiragana ? 0 : 1, kind_.mode);
        if (due.questions.isEmpty()) {
            if (dialogs_.MsgBox(NothingDueText(due.nextDue), QStringLiteral(" HINWEIS:"), MsgIcon::Information,
                                MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes || !weak_)
                return {};
            // Passed back through the reference, so the caller learns that the list comes from
            // another source than the one chosen.
            kind.source = QuestionSource::Weak;
            return weak_(chart_.pool(), n, DrillFilter{hiragana ? 0 : 1, cells == ChartScript::Romaji});
        }
        if (due.questions.size() < n)
            dialogs_.MsgBox(FewerDueText(due, n), QStringLiteral(" HINWEIS:"), MsgIcon::Information, MsgButtons::Ok,
                            MsgResult::Ok);
        return due.questions;
    }
    if (kind_.source == QuestionSource::Weak && weak_)
        return weak_(chart_.pool(), n, DrillFilter{hiragana ? 0 : 1, cells == ChartScript::Romaji});
    // Also reached when Due or Weak is chosen but its source function is not set. The chart's own
    // pool is left in shuffled order.
    return BuildQuestionList(chart_.pool(), n, random_, [this] {
               chart_.showHint(QStringLiteral("Mische, bitte warten ..."));
               // Gives the hint a chance to be painted before the reshuffles, which keep this
               // thread busy until they are done.
               platform_.processEvents();
           })
        .list;
}

void Drill::NZufall()
{
    const DrillSession::Next next = session.next();
    t_.lRest->setCaption(QString::number(session.RestCount));
    if (next == DrillSession::Next::Nothing) {
        // Nothing to ask: the drill ends without a result. The button is
        // released from within its own handling, so its stop branch is run
        // here.
        t_.ckStart->setValue(0);
        stopBranch();
        return;
    }
    if (next == DrillSession::Next::End) {
        EndOfDrill();
        return;
    }
    const Prompt p = session.prompt(kana_);
    if (kind_.mode == DrillMode::Write && surface_) {
        // The romaji stands in the hint line; the panel is the surface.
        chart_.SetChar(QString());
        chart_.showHint(p.text);
        surface_->startWriting();
    } else if (Heard(kind_.mode)) {
        chart_.showListenSign(p.text);
    } else {
        chart_.SetChar(p.text);
    }
    // Heard only: the screen reader must not read the syllable out.
    chart_.describeQuestion(QStringLiteral("Frage %1 von %2: %3")
                                .arg(session.position() + 1)
                                .arg(session.questions())
                                .arg(Heard(kind_.mode) ? QStringLiteral("bitte zuhören") : p.text));
    if (!p.soundType.isEmpty() && chart_.speechOn())
        sound_.PlayResSound(p.soundType, p.soundName, SND_ASYNC);
    // Read last, so the time spent on drawing the question and starting its sound is not counted
    // as the learner's.
    session.shownMs = platform_.monotonicMs();
}

} // namespace sw
