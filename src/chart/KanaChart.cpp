#include "KanaChart.h"

#include "platform/ResourceStore.h"

#include <algorithm>

namespace sw {

std::string ResourceText(const ResourceStore& store, const QString& type, const QString& name)
{
    const QByteArray bytes = store.load(type, name);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

namespace {

void removeAll(std::string& s, char c)
{
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Two bytes per code unit, high byte first; 1 or 2 code units, else "".
// A code unit of U+8000 or above does not fit the chart's signed 16-bit
// arithmetic; such a field is dropped instead of wrapping to garbage.
QString rebuildKana(const std::string& bytes)
{
    if (bytes.size() != 2 && bytes.size() != 4)
        return {};
    QString out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[i]);
        const auto lo = static_cast<unsigned char>(bytes[i + 1]);
        if (hi >= 0x80)
            return {};
        out.append(QChar(static_cast<char16_t>(hi * 256 + lo)));
    }
    return out;
}

} // namespace

KanaChart ParseChart(std::string_view input)
{
    std::string t(input);
    if (t.size() >= 2 && static_cast<unsigned char>(t[0]) == 254 && static_cast<unsigned char>(t[1]) == 255)
        t.erase(0, 2);
    removeAll(t, '\r');
    const std::vector<std::string> pieces = split(t, '\n');
    const int n = static_cast<int>(pieces.size()) - 1;  // number of LF characters

    KanaChart chart;
    for (int i = 0; i <= n; ++i) {
        chart.Hira.append(QString());
        chart.Kata.append(QString());
        chart.Roma.append(QString());
    }
    chart.LastEntry = n - 1;

    for (int i = 0; i <= chart.LastEntry; ++i) {
        std::string p = pieces[static_cast<size_t>(i)];
        removeAll(p, '\0');
        std::vector<std::string> f = split(p, ' ');
        f.resize(std::max<size_t>(f.size(), 3));  // a short line leaves its missing fields empty
        for (auto& field : f)
            removeAll(field, '.');
        chart.Hira[i] = rebuildKana(f[0]);
        chart.Kata[i] = rebuildKana(f[1]);
        chart.Roma[i] = QString::fromLatin1(f[2]);  // already plain ASCII
    }
    return chart;
}

KanaChart LoadData(const ResourceStore& store)
{
    return ParseChart(ResourceText(store, QStringLiteral("DATA"), QStringLiteral("Kana-Table")));
}

QList<QStringList> Homophones()
{
    // Alike in today's Japanese, or said by the voice only as another (it
    // has no y before i, no w before u, no h before u, no ry before i).
    return {
        {"WAV-TAB1/O", "WAV-TAB1/(W)O"},
        {"WAV-TAB1/I", "WAV-TAB1/(W)I", "WAV-TAB2/YI"},
        {"WAV-TAB1/E", "WAV-TAB1/(W)E"},
        {"WAV-TAB1/U", "WAV-TAB2/(WU)"},
        {"WAV-TAB1/ZU", "WAV-TAB1/(D)ZU", "WAV-TAB2/ZWU"},
        {"WAV-TAB1/(Z)JI", "WAV-TAB1/(D)JI"},
        {"WAV-TAB1/(Z)JA", "WAV-TAB1/(D)JA"},
        {"WAV-TAB1/(Z)JU", "WAV-TAB1/(D)JU"},
        {"WAV-TAB1/(Z)JO", "WAV-TAB1/(D)JO"},
        {"WAV-TAB1/WA", "WAV-TAB2/(WA)"},
        {"WAV-TAB1/SU", "WAV-TAB2/SWU"},
        {"WAV-TAB1/KU", "WAV-TAB2/KWU"},
        {"WAV-TAB1/GU", "WAV-TAB2/GWU"},
        {"WAV-TAB1/MU", "WAV-TAB2/MWU"},
        {"WAV-TAB1/(H)FU", "WAV-TAB2/HU"},
        {"WAV-TAB1/RI", "WAV-TAB2/RYI"},
    };
}

QString SoundName(const KanaChart& chart, int k)
{
    return QStringLiteral("WAV-TAB") + TableDigit(k) + u'/' + chart.roma(k - 1).toUpper();
}

} // namespace sw
