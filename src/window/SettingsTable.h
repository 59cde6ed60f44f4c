#pragma once
#include <QPoint>
#include <QPointF>
#include <QString>

#include <span>

namespace sw {

class ChartView;
struct ScreenMetrics;
class SettingsStore;
class TextBox;
struct ChartControls;

// What the settings are read into at start-up and taken from at shutdown.
struct SettingsTarget {
    ChartControls& chart;
    ChartView& view;
    TextBox& tMax;
    bool& selectHintShown;
    const ScreenMetrics& metrics;
    // Start-up: the stored place of the window's frame corner, in pixels,
    // and the numbers it was read from.
    QPoint storedPosition;
    QPointF storedValue;
    // Start-up: "Set.System" gave Katakana, so "Set.Table" counts.
    bool katakana = false;
    // Shutdown: the frame corner of the restored window, in pixels.
    QPointF framePosition;
};

// The window's place is read before the layout is finished and written
// before the window hides; the options come after.
enum class SettingsGroup { Position, Options };

// One stored key (or, with count 36, the row keys "Row.00" to "Row.35").
struct Setting {
    SettingsGroup group;
    const char* section;
    const char* key;  // "%1" is the two-digit index
    int count;
    QString (*defaultText)(int index);
    // nullptr: always read; else read only where it holds.
    bool (*readIf)(const SettingsTarget&);
    void (*read)(SettingsTarget&, int index, const QString& text, const QString& defaultText);
    QString (*write)(const SettingsTarget&, int index);
    int saveStep;  // the shutdown writes in this order
};

// Every key the program stores, in the order the start-up reads them.
std::span<const Setting> SettingsTable();

QString SettingKey(const Setting& s, int index);

// Reads the group's keys in table order and applies them.
void RestoreSettings(SettingsStore& store, SettingsGroup group, SettingsTarget& target);
// Writes the group's keys in save order; the caller flushes.
void SaveSettings(SettingsStore& store, SettingsGroup group, const SettingsTarget& target);

} // namespace sw
