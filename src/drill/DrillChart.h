#pragma once
#include "chart/KanaChart.h"

#include <QList>
#include <QString>

namespace sw {

// What a drill sees of the chart view and may do with it. The drill knows
// nothing of the chart's widgets; the view implements this.
class DrillChart {
public:
    virtual ~DrillChart() = default;

    // The display mode and the speech switch.
    virtual bool romajiView() const = 0;
    virtual bool hiraganaSelected() const = 0;
    virtual bool speechOn() const = 0;
    // The chart's three string arrays.
    virtual const KanaChart& kana() const = 0;

    // True if a row switch of the shown table is on; the block switches do
    // not count.
    virtual bool shownTableHasRowOn() const = 0;
    // The entries of the enabled cells of the shown table (SelList). A drill
    // shuffles it in place, and the next drill starts from that order.
    virtual QList<int>& pool() = 0;

    // Script, table and Romaji options and every row and block switch are
    // disabled while a drill runs; unlocked, the table options follow the
    // script.
    virtual void lockSelection(bool locked) = 0;
    // Turns the Romaji view on, through the switch's own click handling.
    virtual void switchToRomaji() = 0;
    // Turns it off again: a drill that asks what is heard or typed shows kana.
    virtual void switchToKana() = 0;

    // Plain colour for every enabled cell again.
    virtual void ClearBut() = 0;
    // Shows the right cell of entry number k (1 to 272) after a wrong answer.
    virtual void markRightCell(int k) = 0;

    // What a screen reader reads for the panel: the question being asked.
    virtual void describeQuestion(const QString& text) = 0;
    // The character panel; "" clears it.
    virtual void SetChar(const QString& Text) = 0;
    // The panel's loudspeaker for a question only heard, drawn, as no font
    // is sure to have its glyph; name is what a screen reader reads.
    virtual void showListenSign(const QString& name) = 0;
    // The hint line of the panel: a new text, shown; shown again with the
    // text it has; hidden.
    virtual void showHint(const QString& text) = 0;
    virtual void showHint() = 0;
    virtual void hideHint() = 0;
};

} // namespace sw
