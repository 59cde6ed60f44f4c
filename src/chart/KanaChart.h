#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace sw {

class ResourceStore;

constexpr int kEntries = 272;      // 34 rows of 8 columns
constexpr int kRows = 34;
constexpr int kColumns = 8;
constexpr int kLastTable1Entry = 128;  // "Tabelle 1" is entries 1..128

// Geometry of chart entry k (1..272).
constexpr int RowOf(int k) { return (k - 1) / kColumns; }
constexpr int ColumnOf(int k) { return (k - 1) % kColumns + 1; }
constexpr int EntryAt(int row, int column) { return row * kColumns + column; }
constexpr bool InTable1(int k) { return k <= kLastTable1Entry; }
// "1" or "2": the digit of the sound type "WAV-TAB1" / "WAV-TAB2".
inline QString TableDigit(int k) { return InTable1(k) ? QStringLiteral("1") : QStringLiteral("2"); }

// The chart as three parallel arrays indexed from 0; entry k is index k-1.
// Each array has one slot more than the resource has lines; that slot reads "".
struct KanaChart {
    QStringList Hira;
    QStringList Kata;
    QStringList Roma;
    int LastEntry = -1;  // highest index loaded

    // Index-safe access: anything outside the arrays reads as "".
    QString hira(int i) const { return at(Hira, i); }
    QString kata(int i) const { return at(Kata, i); }
    QString roma(int i) const { return at(Roma, i); }

private:
    static QString at(const QStringList& a, int i) { return i >= 0 && i < a.size() ? a[i] : QString(); }
};

// Pairs of recordings ("WAV-TAB1/O") of syllables that sound the same in
// today's Japanese (o and (w)o, zu and (d)zu ...): one may be the other's copy.
QList<QStringList> Homophones();
// The name of entry k's recording (1..272): "WAV-TAB1/O".
QString SoundName(const KanaChart& chart, int k);

// The resource's bytes as text, one char per byte, no decoding; "" on failure.
std::string ResourceText(const ResourceStore& store, const QString& type, const QString& name);

// Parses chart bytes (UTF-16BE lines "hira kata roma", "." for a missing field).
KanaChart ParseChart(std::string_view text);

// Reads resource DATA/Kana-Table and parses it.
KanaChart LoadData(const ResourceStore& store);

} // namespace sw
