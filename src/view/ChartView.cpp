/*
 * Runs the kana chart: it fills the cells with Hiragana, Katakana or Romaji, and reacts to the
 * writing system, table, Romaji and row switches. The click handlers choose what to show and call
 * fill, which writes the captions and ends in SetSel. SetSel applies the row switches to the cells
 * and rebuilds SelList from those left enabled. Text and signs for the large character go through
 * panel_, whose centring is driven by the label's Change signal connected here.
 */
#include "ChartView.h"

#include "controls/Palette.h"
#include "sound/Sound.h"

namespace sw {

namespace {

const QString kCheck = QString(QChar(0xFC));  // Wingdings check mark "ü"
const QString kCross = QString(QChar(0xFB));  // Wingdings cross "û"
const QString kRomajiFont = QStringLiteral("Comic Sans MS");
// Switch 34 governs the columns after the fifth in SetSel; 35 only repeats its state.
constexpr int kBlockSwitch = 34;
constexpr int kBlockSwitchMirror = 35;

// The caption is a sign in a symbol font; a screen reader says the words.
void nameSwitch(CheckBox* sw)
{
    SetAccessibleText(sw, sw->Value() != 0 ? QStringLiteral("Zeile an") : QStringLiteral("Zeile aus"));
}

} // namespace

ChartView::ChartView(ChartControls& controls, const KanaChart& chart, Sound& sound,
                     std::function<bool()> windowVisible)
    : c_(controls), chart_(chart), sound_(sound), windowVisible_(std::move(windowVisible)), panel_(controls)
{
}

// Needs the control pointers filled in, and is to be called once: a second call would connect each
// handler again and run it twice per click.
void ChartView::connectControls()
{
    for (int i = 0; i < 2; ++i) {
        connect(c_.uoSys[i], &ButtonBase::Click, this, [this, i] { uoSys_Click(i); });
        connect(c_.uoTab[i], &ButtonBase::Click, this, [this, i] { uoTab_Click(i); });
    }
    connect(c_.uckRoma, &ButtonBase::Click, this, &ChartView::uckRoma_Click);
    for (int i = 0; i < 36; ++i) {
        connect(c_.ckSel[i], &ButtonBase::Click, this, [this, i] { ckSel_Click(i); });
        nameSwitch(c_.ckSel[i]);  // the settings may keep the design's value: no click
    }
    connect(c_.ulChr, &UniLabel::Change, this, [this] { panel_.ulChr_Change(); });
    for (int k = 1; k <= kEntries; ++k)
        connect(c_.uc[k], &ButtonBase::Click, this, [this, k] { emit CellClick(k); });
}

void ChartView::speak(const char* word)
{
    if (windowVisible_() && speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-TEXT"), QString::fromLatin1(word), SND_ASYNC);
}

void ChartView::fill(Fill mode)
{
    // Chart entries count from 0 and cells from 1, so entry 0 goes into cell 1. The limit keeps i
    // + 1 within kEntries even if the chart holds more.
    const int last = std::min(chart_.LastEntry, kEntries - 1);
    for (int i = 0; i <= last; ++i) {
        UniButton* cell = c_.uc[i + 1];
        const bool table1 = InTable1(i + 1);
        QString text;
        QString name;
        int size = 0;
        bool bold = false;
        switch (mode) {
        case Fill::Hira:
            text = chart_.hira(i);
            name = kanaFont.Name;
            size = kanaFont.Size;
            bold = kanaFont.Bold;
            break;
        case Fill::Kata:
            text = chart_.kata(i);
            name = kanaFont.Name;
            // Katakana ignores the size and weight of kanaFont: 19 points regular in table 1, 15
            // points bold elsewhere.
            size = table1 ? 19 : 15;
            bold = !table1;
            break;
        case Fill::Roma:
            text = chart_.roma(i);
            name = kRomajiFont;
            size = table1 ? 14 : 13;
            // Hiragana has no such syllable: do not offer its romaji.
            if (table1 && hiraganaSelected() && chart_.hira(i).isEmpty())
                text.clear();
            break;
        }
        // The empty caption matters beyond the display: SetSel skips cells without one, so a row
        // switch cannot enable them again.
        if (text.isEmpty()) {
            cell->setEnabled(false);
            cell->setCaption(QString());
            continue;
        }
        cell->setEnabled(true);
        cell->setFontFace(name, size, bold);
        cell->setCaption(text);
        // Kana and romaji for a screen reader, whatever the cell shows.
        const QString kana = hiraganaSelected() ? chart_.hira(i) : chart_.kata(i);
        SetAccessibleText(cell, kana.isEmpty() ? chart_.roma(i).trimmed() : kana + u' ' + chart_.roma(i).trimmed());
    }
    // The loop enabled each cell that has text, whatever its row switch says; this puts the
    // switches back in force.
    SetSel();
}

void ChartView::SetHira() { fill(Fill::Hira); }
void ChartView::SetKata() { fill(Fill::Kata); }
void ChartView::SetRoma() { fill(Fill::Roma); }

// In the Romaji view the cells do not use the kana font, so only the panel can show it. Otherwise
// the visible writing system is filled again with the new font.
void ChartView::SetFont()
{
    if (romajiView()) {
        panel_.fillEmpty(hiraganaSelected() ? chart_.hira(65) : chart_.kata(65));
        // Setting the same text again applies the new font name and the size for its length.
        SetChar(panel_.text());
    } else if (hiraganaSelected()) {
        SetHira();
    } else {
        SetKata();
    }
    panel_.showHint(QStringLiteral("Schriftart:  ") + kanaFont.Name);
}

void ChartView::ClearBut()
{
    for (int k = 1; k <= kEntries; ++k)
        if (c_.uc[k]->Enabled())
            c_.uc[k]->setBackColor(colours::kCellBack);
}

// Frames 1 to 4 make up table 1, frames 5 and 6 the other: with table1 false, frame 5 compares
// false with false and is shown.
void ChartView::setFrames(bool table1)
{
    for (int f = 1; f <= 6; ++f)
        c_.fT[f]->setVisible(table1 == (f <= 4));
}

// LastSys still holds the previous choice until the end, so the word is spoken only on a real
// change and not when the handler is called to refresh the chart.
void ChartView::uoSys_Click(int Index)
{
    SetChar(QString());
    if (Index == 0) {
        if (LastSys == 1)
            speak("Hiragana");
        // Hiragana has table 1 only. Both options are disabled before their values change, so that
        // uoTab_Click would return at once if setting a value raised a click.
        c_.uoTab[1]->setEnabled(false);
        c_.uoTab[1]->setValue(false);
        c_.uoTab[0]->setEnabled(false);
        c_.uoTab[0]->setValue(true);
        setFrames(true);
        if (romajiView())
            SetRoma();
        else
            SetHira();
    } else {
        if (LastSys == 0)
            speak("Katakana");
        c_.uoTab[0]->setEnabled(true);
        c_.uoTab[1]->setEnabled(true);
        // Works only after the two lines above, since uoTab_Click ignores a disabled option.
        uoTab_Click(0);
    }
    ClearBut();
    LastSys = Index;
    hideHint();
}

void ChartView::uoTab_Click(int Index)
{
    if (!c_.uoTab[Index]->Enabled())
        return;
    setFrames(Index == 0);
    if (romajiView())
        SetRoma();
    else
        SetKata();
    ClearBut();
    hideHint();
}

void ChartView::uckRoma_Click()
{
    SetChar(QString());
    if (!romajiView()) {
        if (hiraganaSelected()) {
            // Spoken here because uoSys_Click(0) stays silent when Hiragana was already the last
            // system.
            speak("Hiragana");
            uoSys_Click(0);
        } else {
            speak("Katakana");
        }
        // For Katakana this refills the table that is selected. For Hiragana the options are
        // disabled by now, so the call does nothing and uoSys_Click has done the filling.
        if (c_.uoTab[0]->Value())
            uoTab_Click(0);
        if (c_.uoTab[1]->Value())
            uoTab_Click(1);
    } else {
        speak("Romaji");
        SetRoma();
    }
    ClearBut();
    hideHint();
}

void ChartView::ckSel_Click(int Index)
{
    CheckBox* sw = c_.ckSel[Index];
    const bool on = sw->Value() != 0;
    sw->setCaption(on ? kCheck : kCross);
    nameSwitch(sw);
    sw->setForeColor(on ? colours::kGreen : colours::kRed);
    // The two block switches mirror each other; a change runs the other's handler.
    if (Index == kBlockSwitch)
        c_.ckSel[kBlockSwitchMirror]->setValue(sw->Value());
    else if (Index == kBlockSwitchMirror)
        c_.ckSel[kBlockSwitch]->setValue(sw->Value());
    // Comes after the mirroring because SetSel reads switch 34 only; a click on 35 must have
    // reached it first.
    SetSel();
}

// Has to run after each change of captions or switches, since both decide which cells are enabled.
// SelList takes the one-based cell numbers of the selected table only.
void ChartView::SetSel()
{
    const bool blockOn = c_.ckSel[kBlockSwitch]->Value() != 0;
    for (int r = 0; r < kRows; ++r) {
        const bool rowOn = c_.ckSel[r]->Value() != 0;
        for (int col = 1; col <= kColumns; ++col) {
            UniButton* cell = c_.uc[EntryAt(r, col)];
            if (cell->Caption().isEmpty())
                continue;
            // With its row on and the block switch off, a row keeps columns 1 to 5 and loses the
            // rest.
            cell->setEnabled(rowOn && (col <= 5 || blockOn));
        }
    }
    const bool table1 = table1Selected();
    QList<int> list;
    for (int k = table1 ? 1 : kLastTable1Entry + 1; k <= (table1 ? kLastTable1Entry : kEntries); ++k)
        if (c_.uc[k]->Enabled())
            list.append(k);
    // With no cell enabled the former list stays, so SelList can name cells that are now disabled.
    if (!list.isEmpty())
        SelList = std::move(list);
}

void ChartView::SetChar(const QString& Text)
{
    panel_.SetChar(Text, romajiView(), kanaFont.Name);
}

void ChartView::showListenSign(const QString& name)
{
    panel_.SetSign(UniLabel::Sign::Loudspeaker, name);
}

// Asks the row switches themselves, since SelList keeps its old content when all rows are off. The
// block switch is not counted.
bool ChartView::shownTableHasRowOn() const
{
    constexpr int lastTable1Row = RowOf(kLastTable1Entry);
    const bool table1 = table1Selected();
    for (int r = table1 ? 0 : lastTable1Row + 1; r <= (table1 ? lastTable1Row : kRows - 1); ++r)
        if (c_.ckSel[r]->Value() != 0)
            return true;
    return false;
}

// Unlocking does not simply enable everything: under Hiragana the table options stay disabled. The
// cells themselves are left as they are.
void ChartView::lockSelection(bool locked)
{
    const bool on = !locked;
    c_.uoSys[0]->setEnabled(on);
    c_.uoSys[1]->setEnabled(on);
    // The table options are for Katakana only.
    const bool tables = on && !hiraganaSelected();
    c_.uoTab[0]->setEnabled(tables);
    c_.uoTab[1]->setEnabled(tables);
    c_.uckRoma->setEnabled(on);
    for (CheckBox* s : c_.ckSel)
        s->setEnabled(on);
}

void ChartView::switchToRomaji()
{
    c_.uckRoma->setValue(1);
}

void ChartView::describeQuestion(const QString& text)
{
    SetAccessibleText(c_.fChr, text);
    c_.ulChr->setAccessibleDescription(text);
}

void ChartView::switchToKana()
{
    c_.uckRoma->setValue(0);
}

// Takes a one-based cell number, as CellClick sends it; slot 0 holds no button. The colour stays
// until ClearBut resets it.
void ChartView::markRightCell(int k)
{
    c_.uc[k]->setBackColor(colours::kRightCell);
}

} // namespace sw
