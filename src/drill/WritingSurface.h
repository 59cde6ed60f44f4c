#pragma once
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

namespace sw {

// The character panel as a drawing surface, for a drill that asks the learner
// to write. The drill knows nothing of its widget; the window wires one in.
class WritingSurface {
public:
    // Strokes in writing order, each as the pen went, in the unit box
    // (0,0 top left, 1,1 bottom right).
    using Strokes = QList<QList<QPointF>>;

    virtual ~WritingSurface() = default;

    // Takes the strokes of a new kana. A stroke-order picture shown stays
    // until the first stroke begins.
    virtual void startWriting() = 0;
    // Takes no strokes and shows nothing: the drill is over.
    virtual void stopWriting() = 0;
    // The kana's stroke order with the strokes numbered, and below it what
    // was off; "" shows nothing.
    virtual void showStrokeOrder(const QString& kana, const QStringList& notes) = 0;

    // Called with the strokes when the learner sends them: after a pause or
    // with Enter.
    std::function<void(const Strokes&)> onWritten;
};

} // namespace sw
