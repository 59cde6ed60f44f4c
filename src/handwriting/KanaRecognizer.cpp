/*
 * Reads handwritten strokes as kana by means of Zinnia. open hands a model's bytes to the
 * recogniser, and classify turns strokes into a Zinnia character and its result into candidates;
 * until open has succeeded, classify gives none.
 */
#include "KanaRecognizer.h"

#include <zinnia.h>

#include <algorithm>
#include <cmath>

namespace sw {

namespace {
constexpr int kGrid = 1000;  // the unit box in Zinnia's integer coordinates
}

QString ModelLabel(const QString& kana)
{
    for (const char16_t* shared : {u"へヘ", u"べベ", u"ぺペ"}) {
        const QString both = QString::fromUtf16(shared);
        if (both.contains(kana) && kana.size() == 1)
            return both;
    }
    return kana;
}

KanaRecognizer::KanaRecognizer() : recognizer_(zinnia_recognizer_new()) {}

KanaRecognizer::~KanaRecognizer()
{
    zinnia_recognizer_destroy(recognizer_);
}

bool KanaRecognizer::open(const QByteArray& model)
{
    if (open_)
        zinnia_recognizer_close(recognizer_);
    // The old model is closed above before its bytes are replaced here, since Zinnia still reads
    // them until then.
    model_ = model;
    open_ = !model_.isEmpty() && zinnia_recognizer_open_from_ptr(recognizer_, model_.constData(), size_t(model_.size()));
    error_ = open_ ? QString() : QString::fromUtf8(model_.isEmpty() ? "empty model" : zinnia_recognizer_strerror(recognizer_));
    return open_;
}

QList<Candidate> KanaRecognizer::classify(const Strokes& strokes, int count) const
{
    QList<Candidate> out;
    if (!open_ || strokes.isEmpty() || count <= 0)
        return out;
    zinnia_character_t* c = zinnia_character_new();
    zinnia_character_set_width(c, kGrid);
    zinnia_character_set_height(c, kGrid);
    size_t id = 0;
    for (const Stroke& s : strokes) {
        if (s.isEmpty())
            continue;
        for (const QPointF& p : s) {
            // Points outside the unit box are pulled to its edge: 0.5 becomes 500, 1.2 becomes
            // 1000.
            const int x = std::clamp(int(std::lround(p.x() * kGrid)), 0, kGrid);
            const int y = std::clamp(int(std::lround(p.y() * kGrid)), 0, kGrid);
            zinnia_character_add(c, id, x, y);
        }
        // Counted only for strokes with points, so the ids given to Zinnia have no gaps; 0 after
        // the loop means there is nothing to classify.
        ++id;
    }
    if (id > 0) {
        if (zinnia_result_t* r = zinnia_recognizer_classify(recognizer_, c, size_t(count))) {
            for (size_t i = 0; i < zinnia_result_size(r); ++i) {
                const QString label = QString::fromUtf8(zinnia_result_value(r, i));
                // A shared label such as "へヘ" gives two candidates of equal score, so out can hold
                // more than count entries.
                for (QChar k : label)
                    out.append({QString(k), zinnia_result_score(r, i)});
            }
            zinnia_result_destroy(r);
        }
    }
    zinnia_character_destroy(c);
    return out;
}

} // namespace sw
