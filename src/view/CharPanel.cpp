/*
 * Sets the text, font and position of the large character label and switches the hint line.
 * SetChar and SetSign choose the font and ChrOffsetY before they set the content, because
 * ulChr_Change reads that offset when it centres the label.
 */
#include "CharPanel.h"

namespace sw {

namespace {

const QString kRomajiFont = QStringLiteral("Comic Sans MS");

} // namespace

CharPanel::CharPanel(ChartControls& controls) : c_(controls) {}

// The label is hidden while its font changes, so the old text is not seen in the new size. Kana
// longer than two characters keep the size the label already has.
void CharPanel::SetChar(const QString& Text, bool romajiView, const QString& kanaFontName)
{
    UniLabel* l = c_.ulChr;
    l->setVisible(false);
    const auto len = Text.size();
    if (romajiView) {
        ChrOffsetY = 10;
        double size = l->FontSize();
        if (len == 1)
            size = 128;
        else if (len == 2)
            size = 96;
        l->setFontFace(kanaFontName, size, l->FontBold());
    } else {
        ChrOffsetY = -10;
        // Indexed by text length: "kya" gets 96 points. Empty text and more than six letters keep
        // the present size.
        static constexpr int sizes[] = {0, 128, 112, 96, 80, 72, 56};
        l->setFontFace(kRomajiFont, len >= 1 && len <= 6 ? sizes[len] : l->FontSize(), l->FontBold());
    }
    l->setVisible(true);
    l->setCaption(Text);
}

void CharPanel::SetSign(UniLabel::Sign sign, const QString& caption)
{
    UniLabel* l = c_.ulChr;
    l->setVisible(false);
    // The sign is drawn in the middle of its label: no glyph to lift or lower.
    ChrOffsetY = 0;
    l->setFontFace(kRomajiFont, 128, l->FontBold());
    l->setVisible(true);
    l->showSign(sign, caption);
}

void CharPanel::ulChr_Change()
{
    const double left = (c_.fChr->Width() - c_.ulChr->Width()) / 2.0;
    // The offset is in pixels but the frame is measured in twips: at 15 twips to a pixel, -10
    // lifts the label by 150.
    const double top = (c_.fChr->Height() - c_.ulChr->Height()) / 2.0 + ChrOffsetY * Twips::screen().perPixelY;
    c_.ulChr->move(Twips::toPxX(left), Twips::toPxY(top));
}

void CharPanel::fillEmpty(const QString& sample)
{
    if (!c_.ulChr->Caption().isEmpty())
        return;
    c_.ulChr->setFontSize(128);
    c_.ulChr->setCaption(sample);
}

void CharPanel::showHint(const QString& text)
{
    c_.lHinweis->setCaption(text);
    c_.lHinweis->setVisible(true);
}

void CharPanel::showHint()
{
    c_.lHinweis->setVisible(true);
}

void CharPanel::hideHint()
{
    if (c_.lHinweis->Visible())
        c_.lHinweis->setVisible(false);
}

} // namespace sw
