/*
 * Turns stored setting texts into numbers, flags and switch states. LeadingNumber is the lenient
 * reader behind Katakana, Table2 and Speech, while WindowPosition wants the whole text to be a
 * number. The remaining functions compare the exact text with "0". No state is kept, so the calls
 * may come in any order.
 */
#include "SettingsRules.h"

#include <cmath>

namespace sw::SettingsRules {

double LeadingNumber(const QString& text)
{
    QString digits;
    int i = 0;
    const int n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        digits += text[i++];
    bool any = false, point = false;
    // Blanks between digits are dropped too, so "1 2" reads as 12; a second point ends the number.
    for (; i < n; ++i) {
        skipBlanks();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            any = true;
        } else if (c == u'.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return 0;
    // Exponent: E or D, optional sign, digits.
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (text[j] == u'-' || text[j] == u'+'))
            exp += text[j++];
        int start = j;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128)
            exp += text[j++];
        if (j > start)
            digits += exp;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

std::optional<double> WindowPosition(const QString& text)
{
    bool ok = false;
    // Text after the number fails here: "12px" gives no position, though LeadingNumber would read
    // 12.
    const double v = text.trimmed().toDouble(&ok);
    // Beyond any screen: a damaged value, not a position.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1.0e6)
        return std::nullopt;
    return v;
}

bool Katakana(const QString& setSystem)
{
    return LeadingNumber(setSystem) != 0;
}

bool Table2(const QString& setTable)
{
    return LeadingNumber(setTable) == 1;
}

int RomajiView(const QString& setRomaji)
{
    return setRomaji == QLatin1String("0") ? 0 : 1;
}

int Speech(const QString& setSpeech)
{
    // "0.5" rounds to 0 and "0.6" to 1.
    const double rounded = std::nearbyint(LeadingNumber(setSpeech));  // halves to even
    if (rounded == 0)
        return 0;
    return 1;  // 1, and the default for any other number
}

bool SelectHintShown(const QString& infoSelect)
{
    return infoSelect != QLatin1String("0");
}

int RowSwitch(const QString& row)
{
    return row == QLatin1String("0") ? 0 : 1;
}

} // namespace sw::SettingsRules
