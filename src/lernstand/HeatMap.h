#pragma once
#include "record/RecordStore.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <optional>

namespace sw {

struct KanaChart;

// Cells never asked keep the chart's plain colour.
inline const QColor kUnpractisedColour(208, 208, 208);

// Hue from green (no errors) to red (half or more wrong); the slower the
// median answer, the darker.
QColor HeatColour(const EntryStats& stats);

// The cells of one table as the chart lays them out, coloured by the record.
class HeatMap final : public QWidget {
    Q_OBJECT
public:
    explicit HeatMap(const KanaChart& chart, QWidget* parent = nullptr);

    void setView(ChartScript script, int table, const QList<EntryStats>& stats);
    // Colours by each kana's probability of recall now instead (entry ->
    // 0..1; a kana without one is not reviewed yet); none: by the stats again.
    void setRecall(std::optional<QHash<int, double>> recall);
    bool showsRecall() const { return recall_.has_value(); }

    // Entries shown: the table's entries whose cell has a text.
    QList<int> shownEntries() const;
    QRect cellRect(int entry) const;
    QColor cellColour(int entry) const;
    QString cellToolTip(int entry) const;
    int entryAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    int firstRow() const;
    int rowCount() const;

    const KanaChart& chart_;
    ChartScript script_ = ChartScript::Hiragana;
    int table_ = 0;
    QHash<int, EntryStats> stats_;
    std::optional<QHash<int, double>> recall_;
};

// Red at 50 % recall and below, green at 95 % and above.
QColor RecallColour(double recall);

} // namespace sw
