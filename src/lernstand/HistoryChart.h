#pragma once
#include "record/RecordStore.h"

#include <QList>
#include <QPointF>
#include <QWidget>

namespace sw {

// Least-squares line y = intercept + slope * x; invalid below two distinct x.
struct Trend {
    bool valid = false;
    double slope = 0;
    double intercept = 0;
    double at(double x) const { return intercept + slope * x; }
};
Trend LinearTrend(const QList<QPointF>& points);

// % right and seconds per answer of each ended drill, oldest left, each
// series with its trend line. Painted by hand: two lines need no chart module.
class HistoryChart final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void setHistory(const QList<DrillRecord>& drills);

    // x: the drill's place in time order (0, 1, ...).
    const QList<QPointF>& percentPoints() const { return percent_; }
    const QList<QPointF>& secondsPoints() const { return seconds_; }
    double secondsScale() const { return secondsMax_; }
    // Where point i of a series is painted.
    QPointF percentPixel(int i) const;
    QPointF secondsPixel(int i) const;

    QSize sizeHint() const override { return QSize(640, 320); }
    QSize minimumSizeHint() const override { return QSize(320, 200); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF plot() const;
    double xPixel(double x) const;

    QList<DrillRecord> drills_;
    QList<QPointF> percent_;
    QList<QPointF> seconds_;
    double secondsMax_ = 1;
};

inline const QColor kPercentColour(30, 90, 200);
inline const QColor kSecondsColour(220, 110, 20);

} // namespace sw
