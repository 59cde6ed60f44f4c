#include "QuestionDrawing.h"

#include "Drill.h"
#include "Shuffle.h"
#include "chart/KanaChart.h"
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
    if (n <= 0 || selList.isEmpty())
        return b;
    b.list.resize(n);
    ShuffleList(selList, random);
    const qsizetype m = selList.size();
    qsizetype k = 0;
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
    do {
        ShuffleList(b.list, random);
        ++b.passes;
    } while (!allEqual && b.passes < kMaxRepeatPasses && HasRepeat(b.list));
    return b;
}

QList<int> Drill::buildQuestions(int n, bool hiragana, ChartScript cells)
{
    if (kind_.source == QuestionSource::Weak && weak_)
        return weak_(chart_.pool(), n, DrillFilter{hiragana ? 0 : 1, cells == ChartScript::Romaji});
    return BuildQuestionList(chart_.pool(), n, random_, [this] {
               chart_.showHint(QStringLiteral("Mische, bitte warten ..."));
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
    chart_.SetChar(p.text);
    // Heard only: the screen reader must not read the syllable out.
    chart_.describeQuestion(QStringLiteral("Frage %1 von %2: %3")
                                .arg(session.position() + 1)
                                .arg(session.questions())
                                .arg(Heard(kind_.mode) ? QStringLiteral("bitte zuhören") : p.text));
    if (!p.soundType.isEmpty() && chart_.speechOn())
        sound_.PlayResSound(p.soundType, p.soundName, SND_ASYNC);
    session.shownMs = platform_.monotonicMs();
}

} // namespace sw
