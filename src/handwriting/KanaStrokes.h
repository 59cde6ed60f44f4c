#pragma once
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

#include <string_view>

namespace sw {

// A stroke as the pen went, a character as its strokes in writing order.
// Coordinates are normalised to the writing box: 0,0 top left, 1,1 bottom right.
using Stroke = QList<QPointF>;
using Strokes = QList<Stroke>;

// An SVG path's "d" data as one polyline in the path's own units; curves are
// flattened into short chords. Malformed data ends the polyline where it breaks.
Stroke ParsePathData(std::string_view d);

// The strokes of a KanjiVG file ("kvg:XXXXX-sN" paths, in N order), scaled
// from its 109 box into the unit box.
Strokes ParseKanjiVg(const QByteArray& svg);

// Where a KanjiVG file puts its stroke numbers (the number N's place at
// index N-1, unit box; a stroke without one gets none), for a stroke-order picture.
QList<QPointF> ParseKanjiVgNumbers(const QByteArray& svg);

// The shipped KanjiVG strokes of one kana (U+3041..U+30FF), and where their
// numbers go; empty when none are shipped.
Strokes KanaStrokes(const QString& kana);
QList<QPointF> KanaStrokeNumbers(const QString& kana);

// Every kana with shipped strokes, in code point order.
QStringList KanaWithStrokes();

} // namespace sw
