#pragma once
#include <QFont>
#include <QString>

#include <thread>

namespace sw {

// Maps the Windows font names the program asks for onto installed fonts of
// the same role, and knows the symbol fonts whose glyphs are drawn from
// Unicode equivalents.
namespace FontMap {

// Registers the bundled Windows-metric fonts (Tahoma, Marlett, Wingdings
// clones of fonts-wine) with the application. Safe to call more than once.
void registerFonts();

// A QFont for the requested face, size in points and weight. Kana always
// fall back to a Japanese font, whatever face is asked for. A stand-in
// whose kana are drawn small in its em is made larger than the size asked
// for, so that its kana stand as large as the other faces'.
QFont font(const QString& faceName, double pointSize, bool bold);

// The installed family that stands in for faceName ("" when none is known).
QString familyFor(const QString& faceName);

bool isSymbolFont(const QString& faceName);

// Text as it is drawn: symbol-font characters are turned into the Unicode
// symbol they show (Wingdings "ü" check mark, "û" cross; Marlett "r" close,
// "0" minimize). Other text is returned unchanged.
QString displayText(const QString& faceName, const QString& text);

// Makes fontconfig's current configuration the system's and the user's
// (their rules for hinting, antialiasing and aliases included) with only the
// fonts of the families the program draws with: every font match and
// fallback sort then goes over a handful of fonts instead of all installed
// ones, which made up most of the fonts' share of the start. False, and the
// configuration left as it was, when one of the families is not installed,
// so that fontconfig can substitute from all fonts.
bool UseOwnFontSet();

// fontconfig reads its configuration (dozens of XML files) and its caches
// when first asked; this does it on a thread of its own, so that the work
// overlaps the application object's set-up and the start-up checks instead
// of delaying the window. Fonts are
// used after wait() (or the end of its life), which the first window waits
// for; a font asked for earlier still works, fontconfig makes sure of that.
// The loader uses UseOwnFontSet, else the whole system configuration.
class ConfigLoader {
public:
    ConfigLoader();
    void wait();

private:
    std::jthread thread_;
};

} // namespace FontMap
} // namespace sw
