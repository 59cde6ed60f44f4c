#pragma once
#include "CharPanel.h"
#include "ChartControls.h"
#include "drill/DrillChart.h"
#include "chart/KanaChart.h"

#include <QList>
#include <QObject>

#include <functional>

namespace sw {

class Sound;

// The kana font of the cells and the character panel.
struct KanaFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 19;
    bool Bold = false;
};

// Chart display modes, row and block selection and the character panel:
// fills the 272 cells for script, table and Romaji view, turns the switches
// into enabled cells and SelList, and shows one character large. A drill
// reaches it only as a DrillChart.
class ChartView : public QObject, public DrillChart {
    Q_OBJECT
public:
    // windowVisible tells whether the main window is shown (mode names are
    // spoken only then).
    ChartView(ChartControls& controls, const KanaChart& chart, Sound& sound, std::function<bool()> windowVisible);

    // Connects the option, switch and label events to their handlers, and
    // the cells to CellClick.
    void connectControls();

    // Display modes.
    void SetHira();
    void SetKata();
    void SetRoma();
    void SetFont();
    void ClearBut() override;
    void uoSys_Click(int Index);
    void uoTab_Click(int Index);
    void uckRoma_Click();

    // Row and block selection.
    void ckSel_Click(int Index);
    void SetSel();

    // Character panel.
    void SetChar(const QString& Text) override;
    void showListenSign(const QString& name) override;
    CharPanel& panel() { return panel_; }

    bool hiraganaSelected() const override { return c_.uoSys[0]->Value(); }
    bool table1Selected() const { return c_.uoTab[0]->Value(); }
    bool romajiView() const override { return c_.uckRoma->Value() != 0; }
    bool speechOn() const override { return c_.ckSnd->Value() != 0; }

    // For the drill.
    const KanaChart& kana() const override { return chart_; }
    bool shownTableHasRowOn() const override;
    QList<int>& pool() override { return SelList; }
    void lockSelection(bool locked) override;
    void switchToRomaji() override;
    void switchToKana() override;
    void describeQuestion(const QString& text) override;
    void markRightCell(int k) override;
    void showHint(const QString& text) override { panel_.showHint(text); }
    void showHint() override { panel_.showHint(); }
    void hideHint() override { panel_.hideHint(); }

    KanaFont kanaFont;
    QList<int> SelList;
    int LastSys = 0;

signals:
    // A click on the enabled cell of entry number k.
    void CellClick(int k);

private:
    enum class Fill { Hira, Kata, Roma };
    void fill(Fill mode);
    void setFrames(bool table1);
    void speak(const char* word);

    ChartControls& c_;
    const KanaChart& chart_;
    Sound& sound_;
    std::function<bool()> windowVisible_;
    CharPanel panel_;
};

} // namespace sw
