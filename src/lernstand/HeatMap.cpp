/*
 * Draws the kana chart as a grid of coloured cells and explains a cell on hover. setView chooses
 * script, table and statistics; setRecall can lay recall probabilities over them, which then
 * decide the colours until it is called with nullopt. Painting and hovering both go through
 * shownEntries and cellRect, so the cell under the mouse is the one drawn there. Entries count
 * from 1, which leaves 0 to mean no cell.
 */
#include "HeatMap.h"

#include "chart/KanaChart.h"
#include "record/RecordCsv.h"
#include "record/WeightedQuestions.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace sw {

namespace {

constexpr int kGap = 4;        // between cells
constexpr int kBlockGap = 14;  // between the vowel columns and ya/yu/yo
constexpr int kFirstTable2Row = kLastTable1Entry / kColumns;

QString Seconds(qint64 ms)
{
    return QLocale(QLocale::German).toString(ms / 1000.0, 'f', 1) + QStringLiteral(" s");
}

} // namespace

QColor HeatColour(const EntryStats& s)
{
    if (s.questions == 0)
        return kUnpractisedColour;
    // Half the answers wrong is already full red. An error rate of 0.25 gives hue 60, yellow; no
    // errors give 120, green.
    const double bad = std::min(1.0, s.errorRate() / 0.5);
    const int hue = int(120.0 * (1.0 - bad) + 0.5);
    // Slower answers darken the cell: a slowness of 0.5 gives 195. Below 170 paintEvent changes to
    // white text.
    const int value = int(245.0 - 100.0 * Slowness(s.medianMs) + 0.5);
    return QColor::fromHsv(hue, 150, value);
}

QColor RecallColour(double recall)
{
    // Recall of 0.5 or less is red and 0.95 or more green; 0.725 lies halfway, at yellow. The
    // fixed brightness of 235 keeps the text dark.
    const double good = std::clamp((recall - 0.5) / 0.45, 0.0, 1.0);
    return QColor::fromHsv(int(120.0 * good + 0.5), 150, 235);
}

void HeatMap::setRecall(std::optional<QHash<int, double>> recall)
{
    recall_ = std::move(recall);
    update();
}

HeatMap::HeatMap(const KanaChart& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent fills only the cells, so Qt has to clear the background, or old pixels would stay
    // in the gaps.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void HeatMap::setView(ChartScript script, int table, const QList<EntryStats>& stats)
{
    script_ = script;
    // Hiragana is shown on the first table only, whatever table the caller passes.
    table_ = script == ChartScript::Hiragana ? 0 : table;
    stats_.clear();
    for (const EntryStats& s : stats)
        stats_.insert(s.entry, s);
    update();
}

int HeatMap::firstRow() const { return table_ == 0 ? 0 : kFirstTable2Row; }
int HeatMap::rowCount() const { return table_ == 0 ? kFirstTable2Row : kRows - kFirstTable2Row; }

// Entries without text in the current script are left out, so they are neither painted nor found
// by the mouse.
QList<int> HeatMap::shownEntries() const
{
    QList<int> out;
    for (int r = firstRow(); r < firstRow() + rowCount(); ++r)
        for (int c = 1; c <= kColumns; ++c)
            if (!CellText(chart_, script_, EntryAt(r, c)).isEmpty())
                out.append(EntryAt(r, c));
    return out;
}

// An entry of the table not shown gets a null rectangle, which contains no point.
QRect HeatMap::cellRect(int entry) const
{
    const int row = RowOf(entry) - firstRow();
    if (row < 0 || row >= rowCount())
        return QRect();
    const int col = ColumnOf(entry) - 1;
    const int w = std::max(8, (width() - kBlockGap - kGap * (kColumns - 1)) / kColumns);
    const int h = std::max(8, (height() - kGap * (rowCount() - 1)) / rowCount());
    // The extra gap moves the sixth column and those after it. With cells 50 wide, the fifth ends
    // at 266 and the sixth starts at 284, 18 further on.
    const int x = col * (w + kGap) + (col >= 5 ? kBlockGap : 0);
    return QRect(x, row * (h + kGap), w, h);
}

QColor HeatMap::cellColour(int entry) const
{
    // Once recall is set, an entry missing from it is grey even if it has statistics; the two
    // colourings don't mix.
    if (recall_) {
        const auto r = recall_->constFind(entry);
        return r == recall_->constEnd() ? kUnpractisedColour : RecallColour(*r);
    }
    const auto it = stats_.constFind(entry);
    return it == stats_.constEnd() ? kUnpractisedColour : HeatColour(*it);
}

QString HeatMap::cellToolTip(int entry) const
{
    const QString text = CellText(chart_, script_, entry);
    if (text.isEmpty())
        return QString();
    QString head = text;
    // In the romaji view the cell's text is already the reading, so it isn't added again.
    if (script_ != ChartScript::Romaji && !chart_.roma(entry - 1).isEmpty())
        head += QStringLiteral("  ") + chart_.roma(entry - 1);
    const QLocale de(QLocale::German);
    if (recall_) {
        const auto r = recall_->constFind(entry);
        if (r != recall_->constEnd())
            head += QStringLiteral("\nAbrufwahrscheinlichkeit jetzt %1 %").arg(de.toString(100.0 * *r, 'f', 0));
    }
    // The statistics follow even when recall sets the colour, so the tip can carry both.
    const auto it = stats_.constFind(entry);
    if (it == stats_.constEnd() || it->questions == 0)
        return head + QStringLiteral("\nNoch nicht geübt");
    return head
           + QStringLiteral("\n%1 Fragen, davon %2 falsch (%3 %)")
                 .arg(it->questions)
                 .arg(it->wrong)
                 .arg(de.toString(100.0 * it->errorRate(), 'f', 0))
           + QStringLiteral("\n%1 Klicks, Median bis richtig %2").arg(it->clicks).arg(Seconds(it->medianMs));
}

int HeatMap::entryAt(const QPoint& pos) const
{
    for (int entry : shownEntries())
        if (cellRect(entry).contains(pos))
            return entry;
    return 0;
}

QSize HeatMap::sizeHint() const { return QSize(8 * 64 + kBlockGap, 18 * 34); }
QSize HeatMap::minimumSizeHint() const { return QSize(8 * 30 + kBlockGap, 18 * 16); }

void HeatMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    const int cellH = cellRect(EntryAt(firstRow(), 1)).height();
    // The font follows the cell height, which is the same in every row: 34 pixels give a 20 pixel
    // font for kana and 15 for the wider romaji.
    f.setPixelSize(std::clamp(cellH * (script_ == ChartScript::Romaji ? 45 : 60) / 100, 8, 40));
    p.setFont(f);
    for (int entry : shownEntries()) {
        const QRect r = cellRect(entry);
        const QColor back = cellColour(entry);
        p.fillRect(r, back);
        // The chart's dark blue text, white where the cell is too dark for it.
        p.setPen(back.value() < 170 ? QColor(Qt::white) : QColor(0, 0, 127));
        p.drawText(r, Qt::AlignCenter, CellText(chart_, script_, entry));
    }
}

bool HeatMap::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int entry = entryAt(help->pos());
        // Passing the cell's rectangle makes Qt hide the tip once the mouse leaves that cell, so a
        // tip doesn't linger over its neighbour.
        if (entry)
            QToolTip::showText(help->globalPos(), cellToolTip(entry), this, cellRect(entry));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

} // namespace sw
