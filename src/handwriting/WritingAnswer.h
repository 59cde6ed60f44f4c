#pragma once
#include "KanaRecognizer.h"
#include "StrokeCheck.h"

namespace sw {

// A written answer judged. It is right when the asked kana is the
// recogniser's first candidate among the kana of the asked script (へ/ヘ,
// り/リ, カ/か and the like share a shape: the script asked decides), or when
// the strokes match the kana's template (count and directions right, close
// enough in shape).
struct WritingAnswer {
    bool right = false;
    QString recognised;            // first candidate within the asked script, "" when none
    QList<Candidate> candidates;   // as the recogniser gave them, every script
    StrokeCheck check;             // against the asked kana's template
};

enum class KanaScript { Hiragana, Katakana, Other };
KanaScript ScriptOf(const QString& kana);

WritingAnswer JudgeWriting(const KanaRecognizer& recognizer, const QString& asked, const Strokes& drawn);

} // namespace sw
