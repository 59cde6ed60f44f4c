#pragma once
#include "ChartControls.h"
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
// into enabled cells and SelList, and shows one character large.
class ChartView : public QObject {
    Q_OBJECT
public:
    // windowVisible tells whether the main window is shown (mode names are
    // spoken only then).
    ChartView(ChartControls& controls, const KanaChart& chart, Sound& sound, std::function<bool()> windowVisible);

    // Connects the option, switch and label events to their handlers.
    void connectControls();

    // Display modes.
    void SetHira();
    void SetKata();
    void SetRoma();
    void SetFont();
    void ClearBut();
    void uoSys_Click(int Index);
    void uoTab_Click(int Index);
    void uckRoma_Click();

    // Row and block selection.
    void ckSel_Click(int Index);
    void SetSel();

    // Character panel.
    void SetChar(const QString& Text);
    void ulChr_Change();

    bool hiraganaSelected() const { return c_.uoSys[0]->Value(); }
    bool table1Selected() const { return c_.uoTab[0]->Value(); }
    bool romajiView() const { return c_.uckRoma->Value() != 0; }
    bool speechOn() const { return c_.ckSnd->Value() != 0; }

    KanaFont kanaFont;
    QList<int> SelList;
    int LastSys = 0;
    int ChrOffsetY = 0;

private:
    enum class Fill { Hira, Kata, Roma };
    void fill(Fill mode);
    void setFrames(bool table1);
    void speak(const char* word);
    void hideHint();

    ChartControls& c_;
    const KanaChart& chart_;
    Sound& sound_;
    std::function<bool()> windowVisible_;
};

} // namespace sw
