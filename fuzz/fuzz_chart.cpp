// The chart resource's parsing, on any bytes.
#include "FuzzSupport.h"
#include "chart/KanaChart.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

// Parses the input as a chart and checks that its sizes follow from the newlines alone and that
// its cells hold only characters the chart allows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const sw::KanaChart chart = sw::ParseChart(bytes);

    const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    // Text after the last newline makes no entry: for "a\nb" there is one line, LastEntry is 0,
    // each list has two elements and element 1 is empty. Without a newline LastEntry is -1.
    SW_FUZZ_CHECK(chart.LastEntry == lines - 1);
    SW_FUZZ_CHECK(chart.Hira.size() == lines + 1);
    SW_FUZZ_CHECK(chart.Kata.size() == lines + 1);
    SW_FUZZ_CHECK(chart.Roma.size() == lines + 1);
    SW_FUZZ_CHECK(chart.hira(lines).isEmpty() && chart.kata(lines).isEmpty() && chart.roma(lines).isEmpty());

    for (int i = 0; i <= chart.LastEntry; ++i) {
        for (const QString& kana : {chart.Hira[i], chart.Kata[i]}) {
            SW_FUZZ_CHECK(kana.size() <= 2);
            for (const QChar c : kana)
                SW_FUZZ_CHECK(c.unicode() < 0x8000);
        }
        for (const QChar c : chart.Roma[i])
            SW_FUZZ_CHECK(c != u'.' && c != u' ' && c != u'\0' && c != u'\r' && c != u'\n');
    }
    return 0;
}
