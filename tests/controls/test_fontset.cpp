// fontconfig limited to the program's families: every family the program
// draws with is still found, nothing else is, the system's rules still
// apply, and a missing family leaves all fonts in place.
#include "controls/FontMap.h"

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
    const int before = CurrentFamilies().size();
    QVERIFY(FontMap::UseOwnFontSet());
    const QStringList families = CurrentFamilies();
    QStringList wanted = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")};
    for (const char* face : {"Comic Sans MS", "MS Gothic", "MS Mincho", "Gulim", "Arial Unicode MS", "Microsoft YaHei",
                             "Microsoft jhengHei", "Malgun Gothic"})
        wanted << FontMap::familyFor(QString::fromLatin1(face));
    for (const QString& f : wanted)
        QVERIFY2(families.contains(f), qPrintable(f));
    // Other names of the same fonts (their localised ones, a style's own
    // family) may stand beside them; other fonts may not.
    QVERIFY2(families.size() < before / 3, qPrintable(families.join(u',')));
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
