/*
 * Decides whether a drawing counts as the asked kana, from two independent sources: the
 * recogniser's candidates and the stroke comparison. Either can pass it, but the stroke comparison
 * gives way when the drawing fits the template of the kana read better.
 */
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

QString SizePartner(const QString& kana)
{
    if (kana.size() != 1 || ScriptOf(kana) == KanaScript::Other)
        return {};
    const char16_t c = kana[0].unicode();
    const char16_t hira = ScriptOf(kana) == KanaScript::Katakana ? char16_t(c - 0x60) : c;
    // Small forms in hiragana; the full-size form is the next code point. Katakana is moved down
    // by 0x60 for the lookup and back after: ャ U+30E3 is looked up as U+3083 and returns U+30E4,
    // ヤ.
    static constexpr char16_t small[] = {0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E};
    const char16_t offset = c - hira;
    for (char16_t s : small) {
        if (hira == s)
            return QString(QChar(char16_t(s + 1 + offset)));
        if (hira == s + 1)
            return QString(QChar(char16_t(s + offset)));
    }
    return {};
}

WritingAnswer JudgeWriting(const KanaRecognizer& recognizer, const QString& asked, const Strokes& drawn)
{
    return JudgeWriting(recognizer.classify(drawn), asked, drawn);
}

WritingAnswer JudgeWriting(const QList<Candidate>& candidates, const QString& asked, const Strokes& drawn)
{
    WritingAnswer a;
    a.candidates = candidates;
    const KanaScript script = ScriptOf(asked);
    for (const Candidate& c : a.candidates) {
        if (ScriptOf(c.kana) == script) {
            a.recognised = c.kana;
            break;
        }
    }
    // Without a shipped template the counts differ for any non-empty drawing, so only the
    // recogniser can pass it.
    a.check = CheckStrokes(drawn, KanaStrokes(asked));
    const bool read = !a.recognised.isEmpty() && (a.recognised == asked || SizePartner(a.recognised) == asked);
    bool strokesPass = a.check.matches();
    if (strokesPass && !read && !a.recognised.isEmpty()) {
        // げ's strokes lie close to ば's; they pass only if no closer to the kana read.
        const StrokeCheck other = CheckStrokes(drawn, KanaStrokes(a.recognised));
        // At 0.06 from the asked kana and 0.04 from the one read, the strokes fail; a tie passes.
        strokesPass = !(other.orderRight() && other.distance < a.check.distance);
    }
    a.right = !drawn.isEmpty() && (read || strokesPass);
    return a;
}

} // namespace sw
