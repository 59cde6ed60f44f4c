#include "FontMap.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>

namespace sw::FontMap {

namespace {

const QString kJapaneseFallback = QStringLiteral("Noto Sans CJK JP");
const QString kSymbolFallback = QStringLiteral("DejaVu Sans");

// Windows face (lower case) -> installed Debian family.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("tahoma"), QStringLiteral("Tahoma")},
        {QStringLiteral("comic sans ms"), QStringLiteral("Comic Neue")},
        {QStringLiteral("ms gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ms mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("gulim"), QStringLiteral("NanumGothic")},
        {QStringLiteral("malgun gothic"), QStringLiteral("NanumBarunGothic")},
        {QStringLiteral("arial unicode ms"), QStringLiteral("Noto Sans CJK JP")},
        {QStringLiteral("microsoft yahei"), QStringLiteral("Noto Sans CJK SC")},
        {QStringLiteral("microsoft jhenghei"), QStringLiteral("Noto Sans CJK TC")},
        {QStringLiteral("wingdings"), kSymbolFallback},
        {QStringLiteral("marlett"), kSymbolFallback},
    };
    return map;
}

} // namespace

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // fonts-wine installs here, outside fontconfig's search path.
    const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"})
        QFontDatabase::addApplicationFont(dir.filePath(QString::fromLatin1(file)));
}

QString familyFor(const QString& faceName)
{
    return table().value(faceName.trimmed().toLower(), QString());
}

bool isSymbolFont(const QString& faceName)
{
    const QString f = faceName.trimmed().toLower();
    return f == QLatin1String("wingdings") || f == QLatin1String("marlett");
}

QFont font(const QString& faceName, double pointSize, bool bold)
{
    QString family = familyFor(faceName);
    if (family.isEmpty())
        family = faceName;
    QFont f;
    f.setFamilies({family, kJapaneseFallback, kSymbolFallback});
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

QString displayText(const QString& faceName, const QString& text)
{
    if (!isSymbolFont(faceName))
        return text;
    const bool wingdings = faceName.trimmed().compare(QLatin1String("wingdings"), Qt::CaseInsensitive) == 0;
    QString out;
    for (const QChar c : text) {
        if (wingdings && c == QChar(0xFC))
            out += QChar(0x2714);  // heavy check mark
        else if (wingdings && c == QChar(0xFB))
            out += QChar(0x2718);  // heavy ballot x
        else if (!wingdings && c == u'r')
            out += QChar(0x2715);  // multiplication x: close
        else if (!wingdings && c == u'0')
            out += QChar(0x2581);  // lower block: minimize
        else
            out += c;
    }
    return out;
}

} // namespace sw::FontMap
