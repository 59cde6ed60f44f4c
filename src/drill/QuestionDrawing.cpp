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

void Drill::buildQuestions()
{
    if (weak_) {
        QuestionList = weak_(chart_.pool(), N(), DrillFilter{chart_.hiraganaSelected() ? 0 : 1, chart_.romajiView()});
        return;
    }
    const QuestionListBuild b = BuildQuestionList(chart_.pool(), N(), random_, [this] {
        chart_.showHint(QStringLiteral("Mische, bitte warten ..."));
        platform_.processEvents();
    });
    QuestionList = b.list;
}

void Drill::NZufall()
{
    --RestCount;
    if (RestCount < 0) {
        // Nothing was asked: end without a result.
        RestCount = 0;
        t_.lRest->setCaption(QString::number(RestCount));
        t_.ckStart->setValue(0);
        state_ = DrillState::Idle;
        return;
    }
    t_.lRest->setCaption(QString::number(RestCount));
    if (RestCount == 0) {
        EndOfDrill();
        return;
    }
    CurEntry = QuestionList[QuestionList.size() - RestCount] - 1;
    if (chart_.romajiView()) {
        chart_.SetChar(chart_.hiraganaSelected() ? kana_.hira(CurEntry) : kana_.kata(CurEntry));
    } else {
        chart_.SetChar(kana_.roma(CurEntry));
        if (chart_.speechOn())
            sound_.PlayResSound(QStringLiteral("WAV-TAB") + TableDigit(CurEntry + 1), kana_.roma(CurEntry), SND_ASYNC);
    }
    shownMs_ = platform_.monotonicMs();
}

} // namespace sw
