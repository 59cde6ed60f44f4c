// The reading rules of the stored settings texts, on any text.
#include "FuzzSupport.h"
#include "window/SettingsRules.h"

#include <QString>

#include <cmath>
#include <cstdint>

namespace R = sw::SettingsRules;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The same bytes as UTF-8 and as UTF-16: the store hands over either.
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), static_cast<qsizetype>(size / 2));

    for (const QString& text : {utf8, utf16}) {
        SW_FUZZ_CHECK(std::isfinite(R::LeadingNumber(text)));
        if (const auto pos = R::WindowPosition(text))
            SW_FUZZ_CHECK(std::isfinite(*pos));
        const int romaji = R::RomajiView(text);
        const int speech = R::Speech(text);
        const int row = R::RowSwitch(text);
        SW_FUZZ_CHECK(romaji == 0 || romaji == 1);
        SW_FUZZ_CHECK(speech == 0 || speech == 1);
        SW_FUZZ_CHECK(row == 0 || row == 1);
        R::Katakana(text);
        R::Table2(text);
        R::SelectHintShown(text);
    }
    return 0;
}
