// Written answers: the strokes of each kana of the syllable asked, judged by
// the recogniser and the stroke check.
#include "Drill.h"

#include "chart/KanaChart.h"
#include "controls/Palette.h"
#include "handwriting/WritingAnswer.h"
#include "platform/Platform.h"
#include "sound/Sound.h"
#include "drill/DrillChart.h"

namespace sw {

namespace {

// What the recogniser read, for the record: the first three candidates with
// their scores, the strokes drawn against the template's, and whether count,
// order and directions were right: "め:0.812,ぬ:0.420,ね:0.120;2/2;ok".
QString Detail(const WritingAnswer& w)
{
    QStringList candidates;
    for (qsizetype i = 0; i < w.candidates.size() && i < 3; ++i)
        candidates << w.candidates[i].kana + u':' + QString::number(w.candidates[i].score, 'f', 3);
    return candidates.join(u',') + u';' + QString::number(w.check.drawn) + u'/' + QString::number(w.check.expected) +
           u';' + (w.check.orderRight() ? QStringLiteral("ok") : QStringLiteral("off"));
}

// The entry whose kana in the asked script is kana; 0 none.
int EntryOf(const KanaChart& kana, const QString& written, bool hiragana)
{
    for (int k = 1; k <= kEntries; ++k)
        if ((hiragana ? kana.hira(k - 1) : kana.kata(k - 1)) == written)
            return k;
    return 0;
}

} // namespace

void Drill::setWriting(WritingSurface& surface, const KanaRecognizer& recognizer)
{
    surface_ = &surface;
    recognizer_ = &recognizer;
    surface_->onWritten = [this](const WritingSurface::Strokes& strokes) { written(strokes); };
}

void Drill::written(const WritingSurface::Strokes& strokes)
{
    if (state_ != DrillState::Asking || kind_.mode != DrillMode::Write || !recognizer_ || strokes.isEmpty())
        return;
    const int e = session.CurEntry;
    const QString asked = session.hiragana ? kana_.hira(e) : kana_.kata(e);
    const QString part = asked.mid(session.written.size(), 1);
    if (part.isEmpty())
        return;
    const WritingAnswer w = JudgeWriting(*recognizer_, part, strokes);
    session.written += w.right ? part : (w.recognised.isEmpty() ? QStringLiteral("?") : w.recognised);
    session.writtenDetails << Detail(w);
    if (w.right && session.written.size() < asked.size()) {
        // The syllable's next kana.
        chart_.showHint(kana_.roma(e) + QStringLiteral("  ") + session.written + QStringLiteral(" …"));
        surface_->startWriting();
        return;
    }

    Answer drawn = given(AnswerKind::Drawing);
    drawn.text = session.written + u' ' + session.writtenDetails.join(u' ');
    drawn.clicked = EntryOf(kana_, session.written, session.hiragana);
    session.written.clear();
    session.writtenDetails.clear();
    const Answer a = session.answer(drawn, check_);
    recorder_->answered(a);

    QStringList notes = w.check.notes();
    if (!w.right)
        notes.prepend(QStringLiteral("erkannt: ") + (w.recognised.isEmpty() ? QStringLiteral("nichts") : w.recognised));
    surface_->showStrokeOrder(asked, notes);
    if (a.right) {
        NZufall();
        return;
    }
    if (chart_.speechOn())
        sound_.PlayResSound(QStringLiteral("WAV-SND"), QStringLiteral("Spica"), SND_ASYNC);
    t_.lErrL->setForeColor(colours::kRed);
    t_.lErr->setForeColor(colours::kRed);
    t_.lErr->setCaption(QString::number(session.ErrCount));
    chart_.showHint(kana_.roma(e));
    surface_->startWriting();
}

} // namespace sw
