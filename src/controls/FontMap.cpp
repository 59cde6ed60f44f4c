#include "FontMap.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>

#include <fontconfig/fontconfig.h>

namespace sw::FontMap {

namespace {

const QString kJapaneseFallback = QStringLiteral("Noto Sans CJK JP");
const QString kSymbolFallback = QStringLiteral("DejaVu Sans");

// An installed family and the factor its point sizes are drawn at.
struct Face {
    QString family;
    double scale = 1.0;
};

// Windows face (lower case) -> installed Debian family. The eight kana
// fonts of the font keys each get a typeface of its own style, so that a
// learner sees the kana drawn in eight visibly different ways; Tahoma has no
// kana and draws them from the Japanese fallback. The brush face draws its
// kana in a smaller part of the em than the others (its kanji take the
// rest): at 1.3 times the size asked for they stand as large in a cell as
// the other faces' do. It has every kana of the chart, so no fallback glyph
// is drawn at that size.
const QHash<QString, Face>& table()
{
    static const QHash<QString, Face> map = {
        {QStringLiteral("tahoma"), {QStringLiteral("Tahoma")}},
        {QStringLiteral("comic sans ms"), {QStringLiteral("Comic Neue")}},
        {QStringLiteral("ms gothic"), {QStringLiteral("IPAGothic")}},
        {QStringLiteral("ms mincho"), {QStringLiteral("IPAMincho")}},
        {QStringLiteral("gulim"), {QStringLiteral("MotoyaLMaru")}},
        {QStringLiteral("arial unicode ms"), {QStringLiteral("Klee One")}},
        {QStringLiteral("microsoft yahei"), {QStringLiteral("Sawarabi Mincho")}},
        {QStringLiteral("microsoft jhenghei"), {QStringLiteral("KouzanBrushFont"), 1.3}},
        {QStringLiteral("malgun gothic"), {QStringLiteral("SetoFont")}},
        {QStringLiteral("wingdings"), {kSymbolFallback}},
        {QStringLiteral("marlett"), {kSymbolFallback}},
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
    // fonts-wine installs here, outside fontconfig's search path. Its
    // tahomabd.ttf has regular-weight outlines, so bold Tahoma is left to
    // the font engine's emboldening of the regular face, which is bold.
    const QDir dir(QStringLiteral("/usr/share/wine/fonts"));
    QFontDatabase::addApplicationFont(dir.filePath(QStringLiteral("tahoma.ttf")));
}

QString familyFor(const QString& faceName)
{
    return table().value(faceName.trimmed().toLower()).family;
}

bool isSymbolFont(const QString& faceName)
{
    const QString f = faceName.trimmed().toLower();
    return f == QLatin1String("wingdings") || f == QLatin1String("marlett");
}

QFont font(const QString& faceName, double pointSize, bool bold)
{
    const Face face = table().value(faceName.trimmed().toLower());
    const QString family = face.family.isEmpty() ? faceName : face.family;
    QFont f;
    f.setFamilies({family, kJapaneseFallback, kSymbolFallback});
    if (pointSize > 0)
        f.setPointSizeF(pointSize * face.scale);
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

bool UseOwnFontSet()
{
    QStringList families = {kJapaneseFallback, kSymbolFallback};
    for (const Face& f : table())
        if (!families.contains(f.family))
            families << f.family;
    QString rules = QStringLiteral("<?xml version=\"1.0\"?><fontconfig><selectfont><acceptfont>");
    for (const QString& f : families)
        rules += QStringLiteral("<pattern><patelt name=\"family\"><string>%1</string></patelt></pattern>")
                     .arg(f.toHtmlEscaped());
    rules += QStringLiteral("</acceptfont><rejectfont><pattern/></rejectfont></selectfont></fontconfig>");

    FcConfig* config = FcInitLoadConfig();
    if (!config)
        return false;
    const QByteArray xml = rules.toUtf8();
    bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue) &&
              FcConfigBuildFonts(config);
    // Tahoma comes from fonts-wine as an application font later; every
    // other family must be there, else fontconfig keeps all fonts.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    for (qsizetype i = 0; ok && i < families.size(); ++i) {
        if (families[i] == QLatin1String("Tahoma"))
            continue;
        const QByteArray name = families[i].toUtf8();
        FcPattern* pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, name.constData(), nullptr);
        FcFontSet* found = FcFontList(config, pattern, objects);
        ok = found && found->nfont > 0;
        if (found)
            FcFontSetDestroy(found);
        FcPatternDestroy(pattern);
    }
    FcObjectSetDestroy(objects);
    ok = ok && FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration holds its own reference
    return ok;
}

ConfigLoader::ConfigLoader()
    : thread_([] {
          if (!UseOwnFontSet())
              FcInit();
      })
{
}

void ConfigLoader::wait()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace sw::FontMap
