#pragma once
#include <QString>

#include <optional>

namespace sw {

// How the start-up reads the stored texts: leniently, as the program always
// did, and with the default wherever a text makes no sense.
namespace SettingsRules {

// The number at the start of a text, as the classic Val() reads it
// (blanks skipped, sign, digits, decimal point, exponent); 0 when none.
double LeadingNumber(const QString& text);

// "Win.Left" / "Win.Top": pixels, or nothing when the text is no usable number.
std::optional<double> WindowPosition(const QString& text);

bool Katakana(const QString& setSystem);        // "Set.System"
bool Table2(const QString& setTable);           // "Set.Table", read only for Katakana
int RomajiView(const QString& setRomaji);       // "Set.Romaji" -> 0 or 1
int Speech(const QString& setSpeech);           // "Set.Speech" -> 0 or 1
bool SelectHintShown(const QString& infoSelect);   // "Info.Select"
int RowSwitch(const QString& row);               // "Row.nn" -> 0 or 1

} // namespace SettingsRules
} // namespace sw
