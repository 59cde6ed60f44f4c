#pragma once
#include "drill/WritingSurface.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace sw {

// The drawing surface laid over a panel, below a widget of it (the hint
// line). The learner writes with the mouse, a pen or a finger in the square
// box in its middle; a pause after the last stroke or Enter sends, Backspace
// or the right button takes the last stroke back, Escape clears.
class WritingPad final : public QWidget, public WritingSurface {
    Q_OBJECT
public:
    WritingPad(QWidget* panel, QWidget* above);

    void startWriting() override;
    // Hidden as well: the panel below shows the cells' look-ups again.
    void stopWriting() override;
    void showStrokeOrder(const QString& kana, const QStringList& notes) override;

    // The pause after the last stroke that sends (1.2 s).
    QTimer& pauseTimer() { return pause_; }
    // The writing box in the pad's pixels: the unit box of the strokes.
    QRectF box() const;
    bool taking() const { return taking_; }
    const Strokes& strokes() const { return ink_; }
    QString shownKana() const { return kana_; }
    QStringList shownNotes() const { return notes_; }

    // Sends the strokes drawn, if any.
    void send();
    void undo();
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void tabletEvent(QTabletEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void follow();
    void penDown(QPointF at);
    void penMove(QPointF at);
    void penUp();
    QPointF unit(QPointF at) const;

    QPointer<QWidget> above_;
    QTimer pause_;
    bool taking_ = false;
    bool drawing_ = false;
    Strokes ink_;
    QString kana_;
    QStringList notes_;
};

} // namespace sw
