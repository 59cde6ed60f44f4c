// Start and stop of a drill through ckStart, and the question count tMax.
#include "Drill.h"

#include "controls/Palette.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

namespace sw {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString rangeHintText()
{
    return QStringList{
        QStringLiteral("  Sie können den Lernbereich vor dem Start festlegen, indem Sie  "),
        QStringLiteral("  die Zeilen de-/aktivieren. So können Sie zum Beginn z.B. klein  "),
        QStringLiteral("  anfangen um nicht überfordert zu sein.  "),
        QStringLiteral("  "),
        QStringLiteral("  Möchten Sie vor dem Start den Lernbereich festlegen?  "),
    }.join(kCrLf);
}

QString romajiHintText()
{
    return QStringList{
        QStringLiteral("  Zum lernen sollte die Tabelle auf Romaji eingestell sein.  "),
        QStringLiteral("  Dabei werden Hiragana bzw. Katakana Zeichen abgefragt  "),
        QStringLiteral("  und Sie müssen die richtige Silbe als Romaji in der Tabelle  "),
        QStringLiteral("  finden. Ansonsten werden Silben abgefragt und Sie müssen  "),
        QStringLiteral("  das passende Zeichen finden. Zum schnelleren Lernen  "),
        QStringLiteral("  empfiehlt sich die erstere Methode. "),
        QStringLiteral(" "),
        QStringLiteral("  Soll die Tabelle nun umgestellt werden?  "),
    }.join(kCrLf);
}

} // namespace

bool Drill::running() const
{
    return state_ == DrillState::SettingUp || state_ == DrillState::Asking;
}

int Drill::N() const
{
    int n = 0;
    for (const QChar ch : t_.tMax->Text()) {
        if (ch < u'0' || ch > u'9')
            break;
        n = n * 10 + (ch.unicode() - u'0');
        if (n > 1000000)
            break;
    }
    return n;
}

void Drill::ckStart_Click()
{
    CheckBox* ck = t_.ckStart;
    // Setting the value below raises this handler again: the disabled
    // button swallows that nested click.
    if (!ck->Enabled())
        return;
    ck->setEnabled(false);
    chart_.SetChar(QString());

    if (!chart_.shownTableHasRowOn()) {
        state_ = DrillState::Idle;
        ck->setValue(0);
        dialogs_.MsgBox(QStringLiteral("  Es muß mindstens 1 Zeile aktiv sein!  "), QStringLiteral(" FEHLER:"),
                        MsgIcon::Exclamation, MsgButtons::Ok, MsgResult::Ok);
    } else if (ck->Value() == 1 && Heard(kind_.mode) && !chart_.speechOn()) {
        state_ = DrillState::Idle;
        ck->setValue(0);
        dialogs_.MsgBox(QStringLiteral("  Zum Hören muss die Sprachausgabe eingeschaltet sein.  \r\n"
                                       "  Bitte schalten Sie \"Sprachausgabe & Soundeffekte\" ein.  "),
                        QStringLiteral(" HINWEIS:"), MsgIcon::Exclamation, MsgButtons::Ok, MsgResult::Ok);
    } else if (ck->Value() == 1) {
        if (!startBranch())
            return;
    } else {
        stopBranch();
    }
    ck->setEnabled(true);
    ck->setFocus();
}

bool Drill::startBranch()
{
    CheckBox* ck = t_.ckStart;
    // A count restored from the settings is used as it is, but none at all
    // cannot make a drill, and one above 1000 (a stored 10^9) would build a
    // list that large: both get the field's own correction.
    int n = N();
    if (n == 0 || n > 1000) {
        tMax_Validate();
        n = N();
    }
    state_ = DrillState::SettingUp;

    ck->setCaption(QStringLiteral("&Stop"));
    ck->setForeColor(colours::kStopFore);
    ck->setBackColor(colours::kStopBack);

    if (!SelectHintShown) {
        SelectHintShown = true;
        if (dialogs_.MsgBox(rangeHintText(), QStringLiteral(" HINWEIS:"), MsgIcon::Information, MsgButtons::YesNo,
                            MsgResult::No) == MsgResult::Yes) {
            state_ = DrillState::Idle;
            ck->setValue(0);
            ck->setCaption(QStringLiteral("&Start"));
            ck->setForeColor(colours::kStartFore);
            ck->setBackColor(colours::kStartBack);
            ck->setEnabled(true);
            return false;
        }
    }

    if (kind_.mode != DrillMode::ShowClick) {
        // Heard or typed: the chart shows kana, and the hint does not apply.
        if (chart_.romajiView()) {
            chart_.switchToKana();
            kanaForMode_ = true;
        }
    } else if (RomajiHintSkip) {
        RomajiHintSkip = false;
    } else if (!chart_.romajiView() && kind_.mode != DrillMode::Write) {
        RomajiHintSkip = true;
        if (dialogs_.MsgBox(romajiHintText(), QStringLiteral(" HINWEIS:"), MsgIcon::Information, MsgButtons::YesNo,
                            MsgResult::Yes) == MsgResult::Yes) {
            chart_.switchToRomaji();
            sound_.Wait(0.5f);
        }
    }

    lockSettings(true);
    t_.lLernen->setBackColor(colours::kGreen);
    t_.lLernen->setForeColor(colours::kRunningFore);

    // The chart is locked from here on: what its cells show and the script
    // asked hold for the whole drill.
    const bool hiragana = chart_.hiraganaSelected();
    const ChartScript cells = CellScript(hiragana ? 0 : 1, chart_.romajiView());
    DrillKind kind = kind_;  // nothing due: a weak drill may take its place
    const QList<int> questions = buildQuestions(n, hiragana, cells, kind);
    chart_.showHint();
    platform_.processEvents();

    // The counters start anew, and the rest counts the list, whatever the
    // source gave.
    session.begin(questions, kind, cells, hiragana);
    typed_.clear();
    if (surface_)
        surface_->showStrokeOrder(QString(), {});
    t_.lErr->setCaption(QStringLiteral("0"));
    t_.lErrL->setForeColor(colours::kGreen);
    t_.lErr->setForeColor(colours::kGreen);

    // A spoken first question waits for the start sound to end.
    if (chart_.speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("PlasticPipe"),
                            session.questionsSpoken() ? SND_SYNC : SND_ASYNC);
    chart_.showHint(session.instruction());

    DrillInfo info;
    info.started = platform_.now();
    info.questions = session.questions();
    info.script = session.hiragana ? 0 : 1;
    // The pool is the shown table's.
    info.table = !session.QuestionList.isEmpty() && !InTable1(session.QuestionList.first()) ? 1 : 0;
    info.romajiView = session.cells == ChartScript::Romaji;
    info.kind = session.kind;
    if (!session.QuestionList.isEmpty())  // a drill of nothing due is none
        recorder_->drillStarted(info);

    state_ = DrillState::Asking;
    NZufall();
    session.StartTime = platform_.now();
    session.startMs = platform_.monotonicMs();
    return true;
}

void Drill::stopBranch()
{
    state_ = DrillState::Idle;
    CheckBox* ck = t_.ckStart;
    ck->setCaption(QStringLiteral("&Start"));
    ck->setForeColor(colours::kStartFore);
    ck->setBackColor(colours::kStartBack);
    chart_.ClearBut();
    if (surface_)
        surface_->stopWriting();
    lockSettings(false);
    // The view the learner chose comes back, and is what is stored.
    if (kanaForMode_) {
        kanaForMode_ = false;
        chart_.switchToRomaji();
    }
    if (chart_.speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("PlasticPipeSlow"), SND_ASYNC);
    chart_.hideHint();
    t_.lLernen->setBackColor(t_.lSystem->BackColor());
    t_.lLernen->setForeColor(t_.lSystem->ForeColor());
    t_.lLernen->setCaption(QStringLiteral(" Lernen"));
}

void Drill::lockSettings(bool locked)
{
    chart_.lockSelection(locked);
    t_.tMax->setEnabled(!locked);
    t_.lMax->setEnabled(!locked);
}

void Drill::tMax_KeyPress(int& KeyAscii)
{
    if (KeyAscii == 8 || (KeyAscii >= '0' && KeyAscii <= '9'))
        return;
    KeyAscii = 0;
    platform_.beep();
}

void Drill::tMax_GotFocus()
{
    t_.tMax->SelectAll();
}

void Drill::tMax_Change()
{
    t_.lRest->setCaption(QStringLiteral("0"));
}

void Drill::tMax_Validate()
{
    if (N() < 10)
        t_.tMax->setText(QStringLiteral("10"));
    if (N() > 1000)
        t_.tMax->setText(QStringLiteral("1000"));
}

} // namespace sw
