#pragma once
#include "drill/AnswerRecorder.h"

#include <QList>
#include <QStringList>

namespace sw {

struct KanaChart;

// The typed spellings of a chart romaji, lower case: with and without its
// parenthesised letters, and for an entry of the basic syllables (basic)
// Kunrei/Nihon-shiki and the input methods' spellings (si, tya, du, nn, n').
QStringList Spellings(const QString& chartRoma, bool basic);

// Judges an answer against the entry asked, knowing the chart and which
// syllables sound alike.
class AnswerCheck {
public:
    explicit AnswerCheck(const KanaChart& kana) : kana_(kana) {}

    // True if a answers entry (1..272) in a drill of the given mode. A
    // clicked cell must be the entry asked: in a drill that shows what to
    // find, the cell of a syllable that only sounds the same is wrong. A
    // typed romaji may be any spelling of the syllables that sound like the
    // entry, in any of its spellings, or their kana; a drawn kana must be
    // the entry's. A cell clicked on a question only heard may be one that
    // sounds alike.
    bool right(int entry, const Answer& a, DrillMode mode = DrillMode::ShowClick) const;

    // The entries spoken like entry, entry itself first.
    QList<int> soundsLike(int entry) const;

private:
    const KanaChart& kana_;
};

} // namespace sw
