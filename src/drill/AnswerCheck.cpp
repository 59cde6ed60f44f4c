#include "AnswerCheck.h"

#include "chart/KanaChart.h"

#include <QRegularExpression>

namespace sw {

namespace {

// "(w)o" is typed "wo" or "o".
bool spells(const QString& roma, const QString& typed)
{
    if (roma.isEmpty())
        return false;
    QString full = roma, bare = roma;
    full.remove(u'(').remove(u')');
    static const QRegularExpression optional(QStringLiteral("\\([^)]*\\)"));
    bare.remove(optional);
    return typed.compare(full, Qt::CaseInsensitive) == 0 || typed.compare(bare, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<int> AnswerCheck::soundsLike(int entry) const
{
    QList<int> alike{entry};
    const QString name = SoundName(kana_, entry);
    for (const QStringList& pair : Homophones()) {
        const int i = pair.indexOf(name);
        if (i < 0)
            continue;
        for (int k = 1; k <= kEntries; ++k)
            if (k != entry && SoundName(kana_, k) == pair[1 - i] && !alike.contains(k))
                alike << k;
    }
    return alike;
}

bool AnswerCheck::right(int entry, const Answer& a, DrillMode mode) const
{
    // The one mode so far judges by the kind of answer alone.
    Q_UNUSED(mode);
    switch (a.kind) {
    case AnswerKind::Cell:
        return a.clicked == entry;
    case AnswerKind::Text: {
        const QString typed = a.text.trimmed();
        for (int k : soundsLike(entry))
            if (spells(kana_.roma(k - 1), typed))
                return true;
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
