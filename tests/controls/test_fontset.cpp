// fontconfig limited to the program's families: every family the program
// draws with is still found, nothing else is, the system's rules still
// apply, and a missing family leaves all fonts in place.
#include "controls/FontMap.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

using namespace sw;

namespace {

// The families of the fonts of the current configuration.
QStringList CurrentFamilies()
{
    QStringList families;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, all, objects);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
            if (!families.contains(QString::fromUtf8(reinterpret_cast<const char*>(name))))
                families << QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    return families;
}

// The font files (file and face index) of the current configuration, of
// those fonts that carry one of families, or of all fonts when it is empty.
QSet<QString> CurrentFiles(const QStringList& families = {})
{
    QSet<QString> files;
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    auto add = [&](FcPattern* pattern) {
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                files << QString::fromUtf8(reinterpret_cast<const char*>(file)) + u':' + QString::number(index);
            }
        }
        if (set)
            FcFontSetDestroy(set);
        FcPatternDestroy(pattern);
    };
    if (families.isEmpty())
        add(FcPatternCreate());
    for (const QString& f : families)
        add(FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, f.toUtf8().constData(), nullptr));
    FcObjectSetDestroy(objects);
    return files;
}

QString Match(const char* family)
{
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    FcChar8* name = nullptr;
    QString out;
    if (m && FcPatternGetString(m, FC_FAMILY, 0, &name) == FcResultMatch)
        out = QString::fromUtf8(reinterpret_cast<const char*>(name));
    if (m)
        FcPatternDestroy(m);
    FcPatternDestroy(p);
    return out;
}

} // namespace

class FontSetTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheProgramsFamilies();
    void missingFamilyKeepsAllFonts();
};

void FontSetTest::onlyTheProgramsFamilies()
{
    QVERIFY(FcInit());
    QStringList wanted = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")};
    for (const char* face : {"Comic Sans MS", "MS Gothic", "MS Mincho", "Gulim", "Arial Unicode MS", "Microsoft YaHei",
                             "Microsoft jhengHei", "Malgun Gothic"})
        wanted << FontMap::familyFor(QString::fromLatin1(face));
    // Tahoma is the program's too, where fontconfig happens to find it.
    const QSet<QString> own = CurrentFiles(wanted + QStringList{QStringLiteral("Tahoma")});
    // fonts-dejavu-core and fonts-noto-cjk bring fonts of other families
    // (DejaVu Sans Mono, Noto Serif CJK JP), so the set has something to leave out.
    QVERIFY(!(CurrentFiles() - own).isEmpty());
    QVERIFY(FontMap::UseOwnFontSet());
    const QStringList families = CurrentFamilies();
    for (const QString& f : wanted)
        QVERIFY2(families.contains(f), qPrintable(f));
    // Other names of the same fonts (their localised ones, a style's own
    // family) may stand beside them; other fonts may not.
    const QSet<QString> strangers = CurrentFiles() - own;
    QVERIFY2(strangers.isEmpty(), qPrintable(QStringList(strangers.begin(), strangers.end()).join(u',')));
    QVERIFY(!families.contains(QStringLiteral("Noto Serif CJK JP")));
    // The system's aliases still lead to the program's fonts.
    QCOMPARE(Match("sans-serif"), QStringLiteral("DejaVu Sans"));
    QCOMPARE(Match("Comic Neue"), QStringLiteral("Comic Neue"));
}

void FontSetTest::missingFamilyKeepsAllFonts()
{
    // A system whose only fonts are DejaVu's: the Japanese families are missing.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
               "<cachedir>" + dir.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>");
    conf.close();
    const QStringList current = CurrentFamilies();
    qputenv("FONTCONFIG_FILE", conf.fileName().toUtf8());
    const bool used = FontMap::UseOwnFontSet();
    qunsetenv("FONTCONFIG_FILE");
    QVERIFY(!used);
    QCOMPARE(CurrentFamilies(), current);
}

QTEST_GUILESS_MAIN(FontSetTest)
#include "test_fontset.moc"
