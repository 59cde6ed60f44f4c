#include "AnswerCheck.h"

#include "chart/KanaChart.h"

#include <QHash>
#include <QRegularExpression>

namespace sw {

namespace {

// The other systems' spellings of the basic syllables (Kunrei/Nihon-shiki,
// and what input methods take), by the chart's romaji. The extended
// Katakana's romaji are spelled one way only: "si" there is スィ.
const QHash<QString, QStringList>& OtherSpellings()
{
    static const QHash<QString, QStringList> table{
        {"shi", {"si"}},          {"sha", {"sya"}},         {"shu", {"syu"}},         {"sho", {"syo"}},
        {"(t)chi", {"ti"}},       {"(t)cha", {"tya"}},      {"(t)chu", {"tyu"}},      {"(t)cho", {"tyo"}},
        {"tsu", {"tu"}},          {"(h)fu", {"hu"}},        {"(z)ji", {"zi"}},        {"(z)ja", {"zya", "jya"}},
        {"(z)ju", {"zyu", "jyu"}}, {"(z)jo", {"zyo", "jyo"}}, {"(d)ji", {"di"}},        {"(d)ja", {"dya"}},
        {"(d)ju", {"dyu"}},       {"(d)jo", {"dyo"}},       {"(d)zu", {"du"}},        {"n", {"nn", "n'"}},
    };
    return table;
}

} // namespace

QStringList Spellings(const QString& chartRoma, bool basic)
{
    const QString roma = chartRoma.trimmed().toLower();
    if (roma.isEmpty())
        return {};
    // "(w)o" is typed "wo" or "o".
    QString full = roma, bare = roma;
    full.remove(u'(').remove(u')');
    static const QRegularExpression optional(QStringLiteral("\\([^)]*\\)"));
    bare.remove(optional);
    QStringList all{full};
    if (!bare.isEmpty() && bare != full)
        all << bare;
    if (basic)
        all << OtherSpellings().value(roma);
    return all;
}

QList<int> AnswerCheck::soundsLike(int entry) const
{
    QList<int> alike{entry};
    const QString name = SoundName(kana_, entry);
    for (const QStringList& group : Homophones()) {
        if (!group.contains(name))
            continue;
        for (int k = 1; k <= kEntries; ++k)
            if (k != entry && group.contains(SoundName(kana_, k)) && !alike.contains(k))
                alike << k;
    }
    return alike;
}

bool AnswerCheck::right(int entry, const Answer& a, DrillMode mode) const
{
    switch (a.kind) {
    case AnswerKind::Cell:
        // Heard only, a cell that sounds the same is as right as the one asked.
        return Heard(mode) ? soundsLike(entry).contains(a.clicked) : a.clicked == entry;
    case AnswerKind::Text: {
        const QString typed = a.text.trimmed().toLower();
        if (typed.isEmpty())
            return false;
        for (int k : soundsLike(entry)) {
            // An input method may have made kana of the letters.
            if (typed == kana_.hira(k - 1) || typed == kana_.kata(k - 1))
                return true;
            if (Spellings(kana_.roma(k - 1), InTable1(k)).contains(typed))
                return true;
        }
        return false;
    }
    case AnswerKind::Drawing: {
        // The kana as read come first, what was recognised after a blank.
        const QString drawn = a.text.section(u' ', 0, 0);
        if (drawn.isEmpty())
            return false;
        return drawn == kana_.hira(entry - 1) || drawn == kana_.kata(entry - 1);
    }
    }
    return false;
}

} // namespace sw
