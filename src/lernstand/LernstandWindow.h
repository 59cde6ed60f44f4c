#pragma once
#include "platform/FileChooser.h"
#include "platform/PracticeMenu.h"
#include "record/RecordStore.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;

namespace sw {

class Dialogs;
class HeatMap;
class HistoryChart;
class ResourceStore;
class SettingsStore;
struct KanaChart;

// The modes a drill asks in, by their names in the window.
QList<std::pair<DrillMode, QString>> ModeNames();

// The record window "Lernstand": the chart as a heat map, the confusions,
// the history, the exports and the reset.
class LernstandWindow final : public QMainWindow {
    Q_OBJECT
public:
    // `state` keeps the window's own choices (the folder of the last export);
    // it opens on `script` and `table`, both views.
    LernstandWindow(RecordStore& store, const KanaChart& chart, Dialogs& dialogs, FileChooser& files,
                    SettingsStore& state, QWidget* parent = nullptr, int script = 0, int table = 0);
    ~LernstandWindow() override;

    // Where the menu "Üben" starts the program; by default the program itself.
    void setStarter(ProgramStarter& starter) { starter_ = &starter; }
    QMenu* practiceMenu() const { return practice_; }

    // Reads the record again.
    void refresh();
    // The drills shown: those that asked the kana of `script` (0 Hiragana,
    // 1 Katakana), in one view or both; the heat map shows `table`.
    void setView(int script, std::optional<bool> romajiView, int table);
    int script() const;
    std::optional<bool> romajiView() const;
    DrillFilter filter() const { return {script(), romajiView(), mode()}; }
    // The mode chosen for the heat map and the confusions; none: every mode.
    std::optional<DrillMode> mode() const;
    void setMode(std::optional<DrillMode> mode);
    int table() const;

    // The menu commands; false when cancelled or failed.
    bool exportAnswers();
    bool exportSummary();
    bool resetRecord();

    HeatMap* heatMap() const { return heat_; }
    HistoryChart* historyChart() const { return history_; }
    QTabWidget* tabs() const { return tabs_; }
    QLabel* statusLabel() const { return status_; }
    // "3 abgeschlossene Übungen · 12 Fragen in dieser Schrift"
    QString totalsLine() const;
    // "Letzte Übung: …", "" without a drill.
    QString lastDrillLine() const;
    // "ぬ → め 7×": every kana's wrong clicks, the most confused kana first.
    QStringList confusionLines() const;
    // "ぬ ↔ め 9×": both directions together, most frequent first.
    QStringList pairLines() const;
    QTreeWidget* confusionList() const { return confusions_; }
    QTreeWidget* pairList() const { return pairs_; }

    // The clock the reviews are counted on (UTC ms); the system's by default.
    void setClock(std::function<qint64()> utcMs);
    // The tab "Wiederholungen" of the shown script: "Heute fällig: 5", the
    // next 14 days ("Mo 21.12.: 3", today with the overdue), "Tage in Folge
    // geübt: 4".
    QString dueLine() const;
    QStringList forecastLines() const;
    QString streakLine() const;
    // The heat map's colouring: 0 errors and speed, 1 recall now.
    QComboBox* colourBox() const { return colourBox_; }
    QDoubleSpinBox* retentionBox() const { return retention_; }
    QSpinBox* newCardsBox() const { return newCards_; }

private:
    QString label(int entry) const;
    bool exportTo(const QString& caption, const QString& name, bool summary);
    // The folder the save dialog starts in: the last export's, else the
    // documents, else home, the first of them that is there.
    QString exportFolder() const;
    QWidget* reviewsPage();
    void refreshReviews();
    void saveReviewSettings();

    RecordStore& store_;
    const KanaChart& chart_;
    Dialogs& dialogs_;
    FileChooser& files_;
    SettingsStore& state_;

    QLabel* status_ = nullptr;
    QComboBox* scriptBox_ = nullptr;
    QComboBox* viewBox_ = nullptr;
    QComboBox* tableBox_ = nullptr;
    QComboBox* modeBox_ = nullptr;
    QLabel* totals_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    HeatMap* heat_ = nullptr;
    QTreeWidget* confusions_ = nullptr;
    QTreeWidget* pairs_ = nullptr;
    HistoryChart* history_ = nullptr;
    QLabel* historyNote_ = nullptr;
    QList<QAction*> recordActions_;
    std::function<qint64()> utcMs_;
    QComboBox* colourBox_ = nullptr;
    QLabel* due_ = nullptr;
    QLabel* streak_ = nullptr;
    QTreeWidget* forecast_ = nullptr;
    QDoubleSpinBox* retention_ = nullptr;
    QSpinBox* newCards_ = nullptr;
    QStringList past_;  // earlier runs' failures, as sentences
    QtProgramStarter ownStarter_;
    ProgramStarter* starter_ = &ownStarter_;
    QMenu* practice_ = nullptr;
};

// The reviews' settings, kept with the record window's choices beside the
// record: the desired retention (0.80 to 0.95) and the new cards a day.
struct ReviewSettings {
    double retention = 0.90;
    int newPerDay = 20;
};
ReviewSettings ReadReviewSettings(SettingsStore& state);
void SaveReviewSettings(SettingsStore& state, const ReviewSettings& settings);
// The store of those choices beside the record at `recordPath`.
QString LernstandStateFolder(const QString& recordPath);

// Opens the record of this user in a window and runs until it closes.
// Needs the QApplication of main().
int RunLernstand(Dialogs& dialogs, const ResourceStore& resources);

} // namespace sw
