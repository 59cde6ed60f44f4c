#pragma once
#include "ChartControls.h"

#include <QString>

namespace sw {

// The character panel: one character or syllable shown large in fChr,
// centred a little off the middle, and the hint line lHinweis above it,
// which is written nowhere else.
class CharPanel {
public:
    explicit CharPanel(ChartControls& controls);

    // Shows Text; kana (in kanaFontName) while the chart shows Romaji,
    // Romaji otherwise. "" clears the panel.
    void SetChar(const QString& Text, bool romajiView, const QString& kanaFontName);
    // Shows a drawn sign instead of text, as large as a single kana;
    // caption is what a screen reader reads for it.
    void SetSign(UniLabel::Sign sign, const QString& caption);
    // Centres the label after each change of its caption.
    void ulChr_Change();
    QString text() const { return c_.ulChr->Caption(); }
    // An empty panel gets sample at 128 pt, to show a new font with.
    void fillEmpty(const QString& sample);

    void showHint(const QString& text);
    void showHint();
    void hideHint();

    // Screen pixels below (+) or above (-) the frame's centre: kana sit
    // lower, Romaji higher.
    int ChrOffsetY = 0;

private:
    ChartControls& c_;
};

} // namespace sw
