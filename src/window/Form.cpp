/*
 * Builds the main window's controls in one constructor and keeps pointers to them. Small helpers
 * create a control under its parent, place it relative to that parent and set its font and
 * colours; the constructor calls them panel by panel. What the chart view works on goes into
 * `chart`, and the drill's controls are gathered into `training` at the end. Only start values are
 * set: MainWindow connects the signals afterwards, and must have the fonts and screen metrics
 * ready before this runs.
 */
#include "Form.h"

#include "chart/KanaChart.h"
#include "controls/Palette.h"

namespace sw {

namespace {

using namespace colours;

// The parent goes last to the constructor, so extra arguments such as a CheckBox::Style come
// before it. Coordinates count from the parent's top-left corner.
template <class T, class... Args>
T* place(QWidget* parent, int left, int top, int width, int height, Args&&... args)
{
    T* c = new T(std::forward<Args>(args)..., parent);
    c->Move(left, top, width, height);
    return c;
}

void style(auto* c, const QString& font, double size, bool bold, const QColor& fore, const QColor& back)
{
    c->setFontFace(font, size, bold);
    c->setForeColor(fore);
    c->setBackColor(back);
}

Frame* frame(QWidget* parent, int l, int t, int w, int h, const QColor& back)
{
    Frame* f = place<Frame>(parent, l, t, w, h);
    f->setBackColor(back);
    return f;
}

// The grey title strip at the top of a panel frame.
Label* title(Frame* parent, const QString& caption)
{
    Label* l = place<Label>(parent, 0, 0, 3810, 270);
    l->setCaption(caption);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    style(l, QStringLiteral("Tahoma"), 9.75, true, kWhite, kTitleBack);
    return l;
}

Label* plainLabel(QWidget* parent, int l, int t, int w, int h, const QString& caption)
{
    Label* lb = place<Label>(parent, l, t, w, h);
    lb->setCaption(caption);
    lb->setTransparent(true);
    return lb;
}

} // namespace

// The pointers in Form.h have no initial values, so each must be set here before it is read, and a
// frame must exist before controls are placed in it. Siblings made later lie above earlier ones,
// so the creation order is also the stacking order.
Form::Form(QWidget* window)
{
    // Below fMain in the stacking order: only their edges show.
    fShadow = frame(window, 300, 8700, 795, 315, kShadow);
    fLight = frame(window, 1110, 8700, 795, 315, kLight);
    fShadow->hide();
    fLight->hide();

    fMain = frame(window, 30, 0, 14370, 8805, kChartFrame);

    // Script system, table and speech.
    fSys = frame(fMain, 90, 90, 3825, 2145, kPanelBack);
    lSystem = title(fSys, QStringLiteral(" Schriftsystem"));
    const QString sysCaption[2] = {QStringLiteral("&Hiragana     ひらがな"), QStringLiteral("&Katakana     カタカナ ")};
    for (int i = 0; i < 2; ++i) {
        UniOption* o = place<UniOption>(fSys, 120, i == 0 ? 360 : 885, 3585, 465);
        o->setCaption(sysCaption[i]);
        style(o, QStringLiteral("Comic Sans MS"), 14.25, false, kBlack, kOptionBack);
        chart.uoSys[i] = o;
    }
    chart.uoSys[0]->setValue(true);
    fTab = frame(fSys, 120, 1410, 3585, 330, kPanelBack);
    for (int i = 0; i < 2; ++i) {
        UniOption* o = place<UniOption>(fTab, i == 0 ? 0 : 1815, 0, 1770, 330);
        o->setCaption(i == 0 ? QStringLiteral("Tabelle &1") : QStringLiteral("Tabelle &2"));
        style(o, QStringLiteral("Tahoma"), 9.75, true, kBlack, kOptionBack);
        chart.uoTab[i] = o;
    }
    // Tabelle 1 starts selected, which must agree with the grid frames below: fT[1] to fT[4] stay
    // visible while fT[5] and fT[6] are hidden.
    chart.uoTab[0]->setValue(true);
    chart.ckSnd = place<CheckBox>(fSys, 120, 1800, 2625, 255, CheckBox::Style::Standard);
    chart.ckSnd->setCaption(QStringLiteral("Sprach&ausgabe && Soundeffekte"));
    style(chart.ckSnd, QStringLiteral("Tahoma"), 8.25, false, kBlack, kPanelBack);
    chart.ckSnd->setValue(1);

    // Chart view switch.
    fView = frame(fMain, 90, 2340, 3825, 945, kPanelBack);
    lTabelle = title(fView, QStringLiteral(" Zeichensatz der Tabelle"));
    chart.uckRoma = place<UniCheck>(fView, 120, 360, 3585, 465);
    chart.uckRoma->setCaption(QStringLiteral("&Romaji       ローマ字"));
    style(chart.uckRoma, QStringLiteral("Comic Sans MS"), 14.25, false, kBlack, kOptionBack);

    // Training.
    fTraining = frame(fMain, 90, 3390, 3825, 1515, kPanelBack);
    lLernen = title(fTraining, QStringLiteral(" Lernen"));
    lMax = plainLabel(fTraining, 150, 390, 2100, 210, QStringLiteral("Abzufragende Zeichen:"));
    style(lMax, QStringLiteral("Tahoma"), 9, true, kBlack, kPanelBack);
    tMax = place<TextBox>(fTraining, 2805, 360, 915, 315);
    tMax->setText(QStringLiteral("100"));
    tMax->setAlignment(Qt::AlignCenter);
    tMax->setMaxLength(4);  // up to 1000
    style(tMax, QStringLiteral("Tahoma"), 9, true, kBlack, kLight);
    tMax->setToolTipText(QStringLiteral(" Anzahl der abzufragenden Zeichen (10-1000) "));
    const QColor counterFore(0, 0, 128);
    // Caption and figure share one size: a caption at 150 ends at 1150, before the figure at 1230,
    // and the rows at 720 and 1050 touch because each is 330 high.
    auto counter = [&](int l, int t, const QString& caption) {
        Label* lb = plainLabel(fTraining, l, t, 1000, 330, caption);
        style(lb, QStringLiteral("Comic Sans MS"), 12.75, false, counterFore, kPanelBack);
        return lb;
    };
    lRestL = counter(150, 720, QStringLiteral("Rest:"));
    lRest = counter(1230, 720, QStringLiteral("0"));
    lErrL = counter(150, 1050, QStringLiteral("Fehler:"));
    lErr = counter(1230, 1050, QStringLiteral("0"));
    ckStart = place<CheckBox>(fTraining, 2790, 750, 915, 615, CheckBox::Style::Graphical);
    ckStart->setCaption(QStringLiteral("&Start"));
    style(ckStart, QStringLiteral("Comic Sans MS"), 12, false, kStartFore, kStartBack);
    ckStart->setToolTipText(QStringLiteral(" Lernen starten / beenden ... "));

    // Character panel.
    chart.fChr = frame(fMain, 90, 4920, 3825, 3795, kCharBack);
    // fChr starts only 15 twips below the training frame, which ends at 4905. This strip, 90 high
    // and in the chart's frame colour, widens that to 105, the gap between the panels above.
    lChrB = place<Label>(chart.fChr, 0, 0, 3825, 90);
    lChrB->setBackColor(kChartFrame);
    chart.ulChr = place<UniLabel>(chart.fChr, 1620, 480, 435, 1560);
    style(chart.ulChr, QStringLiteral("Tahoma"), 63.75, false, kCharFore, kCharBack);
    chart.ulChr->setCaption(QStringLiteral("."));
    chart.lHinweis = place<Label>(chart.fChr, 30, 120, 3750, 270);
    chart.lHinweis->setCaption(QStringLiteral("Hinweis ..."));
    chart.lHinweis->setAlignment(Qt::AlignCenter);
    style(chart.lHinweis, QStringLiteral("Tahoma"), 9.75, true, kHintFore, kHintBack);
    chart.lHinweis->hide();

    // The chart grid: Tabelle 1 in fT1..fT4, Tabelle 2 in fT5, fT6.
    chart.fT[1] = frame(fMain, 4020, 0, 6390, 5970, kChartFrame);
    // Neighbouring frames overlap slightly: fT[1] ends at 10410 but fT[2] starts at 10380. The
    // later frame covers that edge, so cells must keep clear of it.
    chart.fT[2] = frame(fMain, 10380, 0, 3930, 5970, kChartFrame);
    chart.fT[3] = frame(fMain, 4020, 5850, 6390, 2865, kChartFrame);
    chart.fT[4] = frame(fMain, 10380, 5850, 3930, 2865, kChartFrame);
    chart.fT[5] = frame(fMain, 4020, 0, 6390, 8715, kChartFrame);
    chart.fT[6] = frame(fMain, 10380, 0, 3930, 8715, kSwitchBack);
    chart.fT[5]->hide();
    chart.fT[6]->hide();

    static constexpr int vowelX[5] = {690, 1800, 2910, 4020, 5130};
    static constexpr int blockX[3] = {120, 1350, 2580};
    for (int r = 0; r < kRows; ++r) {
        const bool table1 = r < 16;
        // Rows 0 to 10 go to the upper frames, 11 to 15 to the lower ones and the rest to the
        // second table. Row 12 is row 1 of fT[3] and fT[4], so y is 210 + 1 * 510 = 720, and its
        // column 7 lands in fT[4] at x 1350.
        Frame* vowels = table1 ? chart.fT[r <= 10 ? 1 : 3] : chart.fT[5];
        Frame* block = table1 ? chart.fT[r <= 10 ? 2 : 4] : chart.fT[6];
        const int rowInFrame = table1 ? (r <= 10 ? r : r - 11) : r - 16;
        const int pitch = table1 ? 510 : 465;
        // Staying 15 below the pitch leaves a thin line between rows; the last row of the second
        // table takes the full 465.
        const int height = table1 ? 495 : (r == kRows - 1 ? 465 : 450);
        const int y = 210 + rowInFrame * pitch;
        for (int col = 1; col <= kColumns; ++col) {
            const bool vowel = col <= 5;
            UniButton* cell = place<UniButton>(vowel ? vowels : block, vowel ? vowelX[col - 1] : blockX[col - 6], y,
                                               vowel ? 1110 : 1215, height);
            chart.uc[EntryAt(r, col)] = cell;
            cell->setFontFace(QStringLiteral("Tahoma"), 20.25, false);
        }
        CheckBox* rowSwitch = place<CheckBox>(vowels, 120, y, 495, height, CheckBox::Style::Graphical);
        rowSwitch->setToolTipText(r == 0 ? QStringLiteral(" Spalte de-/aktivieren ") : QStringLiteral(" Zeile de-/aktivieren "));
        chart.ckSel[r] = rowSwitch;
    }
    // The cells under the block switches are never shown.
    for (int k : {6, 7, 8, 134, 135, 136})
        chart.uc[k]->hide();
    // Takes the place of the three hidden cells: from 120 it runs to 3795, where the third block
    // column ends (2580 + 1215). Those cells stay in chart.uc, since MainWindow::Init recolours
    // every entry.
    chart.ckSel[34] = place<CheckBox>(chart.fT[2], 120, 210, 3675, 495, CheckBox::Style::Graphical);
    chart.ckSel[35] = place<CheckBox>(chart.fT[6], 120, 210, 3675, 465, CheckBox::Style::Graphical);
    // Slots 34 and 35 are the block switches just made; the row loop must have filled 0 to 33, as
    // this loop uses each pointer.
    for (int i = 0; i < 36; ++i) {
        CheckBox* s = chart.ckSel[i];
        if (i >= 34)
            s->setToolTipText(QStringLiteral(" Block de-/aktivieren "));
        s->setFontFace(QStringLiteral("Wingdings"), 20.25, false);
        // Wingdings draws character 0xFC as a check mark, so caption and font must change
        // together.
        s->setCaption(QString(QChar(0xFC)));
        s->setValue(1);  // on in the design; no handler is connected yet
    }

    // Chrome of the netbook layout, on the window itself.
    cClose = place<CommandButton>(window, 10320, 30, 255, 240);
    cClose->setCaption(QStringLiteral("r"));
    cClose->setBackColor(kChromeButtonBack);
    cMin = place<CommandButton>(window, 10080, 30, 255, 240);
    cMin->setCaption(QStringLiteral("0"));
    cMin->setBackColor(kChromeButtonBack);
    pCap = place<PictureBox>(window, 0, 7890, 315, 1155);
    pCap->setFontFace(QStringLiteral("Tahoma"), 9, true);
    // The system's colours of an active title bar.
    pCap->setBackColor(window->palette().color(QPalette::Active, QPalette::Highlight));
    pCap->setForeColor(window->palette().color(QPalette::Active, QPalette::HighlightedText));
    for (QWidget* w : std::initializer_list<QWidget*>{cClose, cMin, pCap})
        w->hide();

    Timer1 = new QTimer(window);
    Timer1->setInterval(250);

    // Filled by position, so the order must match the members of TrainingControls. The pointers
    // are copied, so this has to stay after the last of them is created.
    training = {ckStart, tMax, lMax, lRestL, lRest, lErrL, lErr, lLernen, lSystem, Timer1};
}

} // namespace sw
