#pragma once
#include "KanaRecognizer.h"
#include "StrokeCheck.h"

namespace sw {

// A written answer judged. It is right when the asked kana is the
// recogniser's first candidate among the kana of the asked script (へ/ヘ,
// べ/ベ and the like share a shape: the script asked decides; a small kana
// and its full-size form count as one, as each is written in a box of its
// own), or when the strokes match the asked kana's template (count, order and
// directions right, close enough in shape) and lie no closer to the
// template of the kana read.
struct WritingAnswer {
    bool right = false;
    QString recognised;            // first candidate within the asked script, "" when none
    QList<Candidate> candidates;   // as the recogniser gave them, every script
    StrokeCheck check;             // against the asked kana's template
};

enum class KanaScript { Hiragana, Katakana, Other };
KanaScript ScriptOf(const QString& kana);
// The full-size form of a small kana and the small form of a full-size one (や, ゃ); "" when there is none.
QString SizePartner(const QString& kana);

WritingAnswer JudgeWriting(const KanaRecognizer& recognizer, const QString& asked, const Strokes& drawn);
// The same for candidates already read from the strokes.
WritingAnswer JudgeWriting(const QList<Candidate>& candidates, const QString& asked, const Strokes& drawn);

} // namespace sw
