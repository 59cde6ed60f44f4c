/*
 * Builds a version string in which the range of the revision number selects the suffix.
 */
#include "ProgVersion.h"

namespace sw {

namespace {

// Zero leaves the bare word: revision 1000 gives " Alpha", 1003 gives " Alpha 3".
QString numbered(const char* word, int n)
{
    QString s = QString::fromLatin1(word);
    if (n > 0)
        s += u' ' + QString::number(n);
    return s;
}

QString suffix(int revision)
{
    // 1 gives "a" (code 97), 26 gives "z".
    if (revision >= 1 && revision <= 26)
        return QString(QChar(96 + revision));
    if (revision >= 1000 && revision <= 1999)
        return numbered(" Alpha", revision - 1000);
    if (revision >= 100 && revision <= 199)
        return numbered(" Beta", revision - 100);
    if (revision >= 2000 && revision <= 2999)
        return numbered(" Beta", revision - 2000);
    if (revision == 255 || revision == 9999)
        return QStringLiteral("ß");
    return {};
}

} // namespace

QString ProgVersion(int major, int minor, int revision)
{
    // Minor 5 becomes "005", then "05"; beyond 99 only the last two digits remain.
    const QString twoDigits = (QStringLiteral("00") + QString::number(minor)).right(2);
    return QString::number(major) + u'.' + twoDigits + suffix(revision);
}

} // namespace sw
