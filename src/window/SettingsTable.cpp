/*
 * Moves the program's settings between a text store and the live controls, driven by one constant
 * table. Each entry carries its key, its default and the functions that read and write it, so the
 * two loops at the end need no knowledge of single settings. RestoreSettings walks the table from
 * top to bottom, while SaveSettings first sorts the chosen group by saveStep. Both work on the
 * SettingsTarget the caller passes in, and an entry may depend on what an earlier one left there.
 */
#include "SettingsTable.h"

#include "SettingsRules.h"
#include "platform/SettingsStore.h"
#include "controls/TextBox.h"
#include "controls/Twips.h"
#include "view/ChartControls.h"
#include "view/ChartView.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <vector>

namespace sw {

namespace {

constexpr const char* kApp = "Silbenwerker";
constexpr const char* kSelect = "Silbenwerker\\Select";

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Uses the fewest digits that read back as the same double, so 32.0 is stored as "32".
QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A text no position can be read from keeps the default place.
double position(const QString& text, const QString& def)
{
    // The default text goes through the same check as the stored one; 0 is left only if both fail.
    return SettingsRules::WindowPosition(text).value_or(SettingsRules::WindowPosition(def).value_or(0));
}

using T = SettingsTarget;
using G = SettingsGroup;

// clang-format off
const std::array<Setting, 9> kTable = {{
    {G::Position, kApp, "Win.Left", 1,
     [](int) { return QStringLiteral("32"); }, nullptr,
     [](T& t, int, const QString& text, const QString& def) {
         // The number as read stays in storedValue; storedPosition gets the whole pixels made from
         // it.
         t.storedValue.setX(position(text, def));
         t.storedPosition.setX(t.metrics.toPxX(t.storedValue.x() * t.metrics.perPixelX));
     },
     [](const T& t, int) { return shortest(t.framePosition.x()); }, 2},
    {G::Position, kApp, "Win.Top", 1,
     [](int) { return QStringLiteral("32"); }, nullptr,
     [](T& t, int, const QString& text, const QString& def) {
         t.storedValue.setY(position(text, def));
         t.storedPosition.setY(t.metrics.toPxY(t.storedValue.y() * t.metrics.perPixelY));
     },
     [](const T& t, int) { return shortest(t.framePosition.y()); }, 1},
    // Setting a switch runs its click handling, as a user's click would.
    {G::Options, kSelect, "Row.%1", 36,
     // On: the plain rows of both tables; off: the voiced rows 11-15 and the block switches.
     [](int i) { return flag(i <= 10 || (i >= 16 && i <= 33)); }, nullptr,
     [](T& t, int i, const QString& text, const QString&) { t.chart.ckSel[i]->setValue(SettingsRules::RowSwitch(text)); },
     [](const T& t, int i) { return flag(t.chart.ckSel[i]->Value() != 0); }, 9},
    {G::Options, kApp, "Set.System", 1,
     [](int) { return QStringLiteral("0"); }, nullptr,
     [](T& t, int, const QString& text, const QString&) {
         // Set here for the readIf of "Set.Table", which is why that entry has to stand below this
         // one.
         t.katakana = SettingsRules::Katakana(text);
         const int index = t.katakana ? 1 : 0;
         t.chart.uoSys[index]->setValue(true);
         t.view.uoSys_Click(index);
     },
     [](const T& t, int) { return flag(!t.chart.uoSys[0]->Value()); }, 5},
    {G::Options, kApp, "Set.Table", 1,
     [](int) { return QStringLiteral("0"); },
     [](const T& t) { return t.katakana; },
     [](T& t, int, const QString& text, const QString&) {
         // Any number but 1 leaves the table choice untouched.
         if (SettingsRules::Table2(text)) {
             t.chart.uoTab[1]->setValue(true);
             t.view.uoTab_Click(1);
         }
     },
     [](const T& t, int) { return flag(!t.chart.uoTab[0]->Value()); }, 6},
    {G::Options, kApp, "Set.Romaji", 1,
     [](int) { return QStringLiteral("0"); }, nullptr,
     [](T& t, int, const QString& text, const QString&) { t.chart.uckRoma->setValue(SettingsRules::RomajiView(text)); },
     [](const T& t, int) { return flag(t.chart.uckRoma->Value() != 0); }, 3},
    {G::Options, kApp, "Set.Speech", 1,
     [](int) { return QStringLiteral("1"); }, nullptr,
     [](T& t, int, const QString& text, const QString&) { t.chart.ckSnd->setValue(SettingsRules::Speech(text)); },
     [](const T& t, int) { return flag(t.chart.ckSnd->Value() != 0); }, 4},
    // Copied as it is; the drill start guards what it reads from it.
    {G::Options, kApp, "Set.NumOfQuest", 1,
     [](int) { return QStringLiteral("100"); }, nullptr,
     [](T& t, int, const QString& text, const QString&) { t.tMax.setText(text); },
     [](const T& t, int) { return t.tMax.Text(); }, 7},
    {G::Options, kApp, "Info.Select", 1,
     [](int) { return QStringLiteral("0"); }, nullptr,
     [](T& t, int, const QString& text, const QString&) { t.selectHintShown = SettingsRules::SelectHintShown(text); },
     [](const T& t, int) { return flag(t.selectHintShown); }, 8},
}};
// clang-format on

} // namespace

std::span<const Setting> SettingsTable()
{
    return kTable;
}

// Index 7 turns "Row.%1" into "Row.07"; the key of a single setting is returned as it stands and
// the index is ignored.
QString SettingKey(const Setting& s, int index)
{
    const QString key = QLatin1String(s.key);
    return s.count > 1 ? key.arg(index, 2, 10, QLatin1Char('0')) : key;
}

void RestoreSettings(SettingsStore& store, SettingsGroup group, SettingsTarget& target)
{
    for (const Setting& s : kTable) {
        // readIf is asked when its entry is reached, after the entries above have been applied. A
        // skipped entry leaves the target as it was.
        if (s.group != group || (s.readIf && !s.readIf(target)))
            continue;
        for (int i = 0; i < s.count; ++i) {
            // Serves twice: the store returns it for an absent key, and read can fall back on it
            // when the text is unusable.
            const QString def = s.defaultText(i);
            s.read(target, i, store.GetSetting(QLatin1String(s.section), SettingKey(s, i), def), def);
        }
    }
}

// readIf plays no part in saving, so "Set.Table" is written even when the start-up did not read
// it.
void SaveSettings(SettingsStore& store, SettingsGroup group, const SettingsTarget& target)
{
    std::vector<const Setting*> order;
    for (const Setting& s : kTable)
        if (s.group == group)
            order.push_back(&s);
    // "Win.Top" with step 1 is thus written before "Win.Left" with step 2, the reverse of the
    // table; equal steps would keep table order.
    std::stable_sort(order.begin(), order.end(), [](const Setting* a, const Setting* b) { return a->saveStep < b->saveStep; });
    for (const Setting* s : order)
        for (int i = 0; i < s->count; ++i)
            store.SaveSetting(QLatin1String(s->section), SettingKey(*s, i), s->write(target, i));
}

} // namespace sw
