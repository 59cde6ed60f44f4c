#pragma once
#include <QFont>
#include <QString>

namespace sw {

// Maps the Windows font names the program asks for onto installed fonts of
// the same role, and knows the symbol fonts whose glyphs are drawn from
// Unicode equivalents.
namespace FontMap {

// Registers the bundled Windows-metric fonts (Tahoma, Marlett, Wingdings
// clones of fonts-wine) with the application. Safe to call more than once.
void registerFonts();

// A QFont for the requested face, size in points and weight. Kana always
// fall back to a Japanese font, whatever face is asked for.
QFont font(const QString& faceName, double pointSize, bool bold);

// The installed family that stands in for faceName ("" when none is known).
QString familyFor(const QString& faceName);

bool isSymbolFont(const QString& faceName);

// Text as it is drawn: symbol-font characters are turned into the Unicode
// symbol they show (Wingdings "ü" check mark, "û" cross; Marlett "r" close,
// "0" minimize). Other text is returned unchanged.
QString displayText(const QString& faceName, const QString& text);

} // namespace FontMap
} // namespace sw
