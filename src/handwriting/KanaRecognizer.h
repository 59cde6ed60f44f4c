#pragma once
#include "KanaStrokes.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct zinnia_recognizer_t;

namespace sw {

struct Candidate {
    QString kana;
    double score = 0;  // Zinnia's score: higher is likelier, comparable within one result
};

// The class a kana is trained as: the kana of one shape in both scripts
// (へ and ヘ, べ and ベ, ぺ and ペ) share one, named by both ("へヘ"), as
// no recogniser can tell them apart; every other kana is its own.
QString ModelLabel(const QString& kana);

// Zinnia's recogniser over a kana model (see KanaModel.h for the shipped one).
class KanaRecognizer {
public:
    KanaRecognizer();
    ~KanaRecognizer();
    KanaRecognizer(const KanaRecognizer&) = delete;
    KanaRecognizer& operator=(const KanaRecognizer&) = delete;

    // Opens a model from its bytes (kept: Zinnia reads them in place).
    bool open(const QByteArray& model);
    bool isOpen() const { return open_; }
    QString error() const { return error_; }

    // The best `count` classes' candidates for strokes in unit box
    // coordinates, best first (a shared class gives each of its kana with
    // the class's score); none for no strokes or no model.
    QList<Candidate> classify(const Strokes& strokes, int count = 10) const;

private:
    zinnia_recognizer_t* recognizer_;
    QByteArray model_;
    bool open_ = false;
    QString error_;
};

} // namespace sw
