#include "WritingAnswer.h"

namespace sw {

KanaScript ScriptOf(const QString& kana)
{
    if (kana.isEmpty())
        return KanaScript::Other;
    const char16_t c = kana[0].unicode();
    if (c >= 0x3041 && c <= 0x309F)
        return KanaScript::Hiragana;
    if (c >= 0x30A0 && c <= 0x30FF)
        return KanaScript::Katakana;
    return KanaScript::Other;
}

WritingAnswer JudgeWriting(const KanaRecognizer& recognizer, const QString& asked, const Strokes& drawn)
{
    WritingAnswer a;
    a.candidates = recognizer.classify(drawn);
    const KanaScript script = ScriptOf(asked);
    for (const Candidate& c : a.candidates) {
        if (ScriptOf(c.kana) == script) {
            a.recognised = c.kana;
            break;
        }
    }
    a.check = CheckStrokes(drawn, KanaStrokes(asked));
    a.right = !drawn.isEmpty() && (a.recognised == asked || a.check.matches());
    return a;
}

} // namespace sw
