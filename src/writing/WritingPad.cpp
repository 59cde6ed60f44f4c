/*
 * Takes handwriting from mouse, pen tablet or finger on a square box and hands the finished
 * strokes to onWritten. The input handlers lead to penDown, penMove and penUp, which collect
 * points in ink_; penUp starts a pause timer, and send delivers the ink when it runs out or Enter
 * is pressed. penDown ignores input unless startWriting has opened the pad, and stopWriting closes
 * it again. Strokes are kept as fractions of the box, so paintEvent can redraw them at another
 * size. The same box shows a stroke-order picture until the next stroke begins.
 */
#include "WritingPad.h"

#include "handwriting/KanaStrokes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>

namespace sw {

WritingPad::WritingPad(QWidget* panel, QWidget* above) : QWidget(panel), above_(above)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    pause_.setSingleShot(true);
    // The pad waits 1.2 seconds after the last stroke before it sends, which leaves time to begin
    // another.
    pause_.setInterval(1200);
    connect(&pause_, &QTimer::timeout, this, &WritingPad::send);
    // A child widget gets no resize of its own when its parent changes size, so the pad watches
    // the panel's events.
    panel->installEventFilter(this);
    follow();
    if (above_)
        above_->raise();
    // Outside a drill the panel shows the cells' look-ups as always.
    hide();
}

void WritingPad::follow()
{
    // Qt's bottom() is the last row inside the rectangle, hence the + 1: a strip 30 high at 0 has
    // bottom 29, and the pad starts at 30.
    const int top = above_ ? above_->geometry().bottom() + 1 : 0;
    setGeometry(0, top, parentWidget()->width(), std::max(0, parentWidget()->height() - top));
}

bool WritingPad::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        follow();
    return QWidget::eventFilter(watched, e);
}

// On a 500 by 400 pad the side is the smaller of 400 and 312, so the box is 312 wide and starts at
// x 94, y 8. The lower limit of 1 keeps unit from dividing by zero.
QRectF WritingPad::box() const
{
    // Room below for the notes of a stroke-order picture.
    const double side = std::max(1.0, std::min(width() * 0.8, height() * 0.78));
    return {(width() - side) / 2.0, height() * 0.02, side, side};
}

// Maps the box to 0..1 in steps of a thousandth: with the box at x 94 and 312 wide, x 250 gives
// 0.5. Points outside are not clamped, so they fall below 0 or above 1.
QPointF WritingPad::unit(QPointF at) const
{
    const QRectF b = box();
    return {std::round((at.x() - b.left()) / b.width() * 1000) / 1000,
            std::round((at.y() - b.top()) / b.height() * 1000) / 1000};
}

// kana_ and notes_ are left alone, so the last answer's picture stays in view until penDown clears
// it.
void WritingPad::startWriting()
{
    pause_.stop();
    ink_.clear();
    drawing_ = false;
    taking_ = true;
    show();
    update();
}

void WritingPad::stopWriting()
{
    pause_.stop();
    ink_.clear();
    drawing_ = false;
    taking_ = false;
    kana_.clear();
    notes_.clear();
    hide();
}

void WritingPad::showStrokeOrder(const QString& kana, const QStringList& notes)
{
    kana_ = kana;
    notes_ = notes;
    update();
}

void WritingPad::send()
{
    pause_.stop();
    if (!taking_ || ink_.isEmpty())
        return;
    drawing_ = false;
    // Copied and cleared before the callback, so onWritten finds the pad empty and may itself
    // start or stop the writing.
    const Strokes sent = ink_;
    ink_.clear();
    update();
    if (onWritten)
        onWritten(sent);
}

void WritingPad::undo()
{
    if (!taking_ || ink_.isEmpty())
        return;
    ink_.removeLast();
    // Ends a stroke still under way; otherwise further moves would be added to the stroke before
    // it.
    drawing_ = false;
    if (ink_.isEmpty())
        pause_.stop();
    else
        pause_.start();
    update();
}

void WritingPad::clear()
{
    pause_.stop();
    ink_.clear();
    drawing_ = false;
    update();
}

void WritingPad::penDown(QPointF at)
{
    if (!taking_)
        return;
    // Without this the timer could send the character in the middle of its next stroke.
    pause_.stop();
    // The first stroke puts the last answer's picture away.
    kana_.clear();
    notes_.clear();
    // A stroke begins with one point, which penMove relies on when it looks at the last one.
    ink_.append({unit(at)});
    drawing_ = true;
    update();
}

void WritingPad::penMove(QPointF at)
{
    if (!drawing_ || ink_.isEmpty())
        return;
    const QPointF p = unit(at);
    // A point that rounds to the same thousandths as the one before adds nothing and is dropped.
    if (ink_.last().last() != p)
        ink_.last().append(p);
    update();
}

void WritingPad::penUp()
{
    if (!drawing_)
        return;
    drawing_ = false;
    pause_.start();
}

void WritingPad::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton)
        undo();
    else if (e->button() == Qt::LeftButton)
        penDown(e->position());
    e->accept();
}

void WritingPad::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        penMove(e->position());
    e->accept();
}

void WritingPad::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        penUp();
    e->accept();
}

void WritingPad::tabletEvent(QTabletEvent* e)
{
    // Taken here, so no mouse events are made of it.
    switch (e->type()) {
    case QEvent::TabletPress:
        setFocus(Qt::MouseFocusReason);
        penDown(e->position());
        break;
    case QEvent::TabletMove:
        penMove(e->position());
        break;
    case QEvent::TabletRelease:
        penUp();
        break;
    default:
        break;
    }
    e->accept();
}

bool WritingPad::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // One finger writes.
        auto* t = static_cast<QTouchEvent*>(e);
        if (t->points().isEmpty())
            return true;
        const QEventPoint& p = t->points().first();
        if (e->type() == QEvent::TouchBegin)
            penDown(p.position());
        else if (e->type() == QEvent::TouchUpdate)
            penMove(p.position());
        else {
            // The finger may lift at a new place, so that point is added before the stroke ends.
            penMove(p.position());
            penUp();
        }
        e->accept();
        return true;
    }
    case QEvent::TouchCancel:
        if (drawing_ && !ink_.isEmpty())
            ink_.removeLast();
        drawing_ = false;
        update();
        return true;
    default:
        return QWidget::event(e);
    }
}

void WritingPad::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        send();
        break;
    case Qt::Key_Backspace:
        undo();
        break;
    case Qt::Key_Escape:
        clear();
        break;
    default:
        // Other keys are left to the base class, so that parent widgets can still handle them.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

namespace {

void DrawPolyline(QPainter& p, const QList<QPointF>& points, const QRectF& b)
{
    QPainterPath path;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF at(b.left() + points[i].x() * b.width(), b.top() + points[i].y() * b.height());
        if (i == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    // A path of one point has no line to draw, so a mere tap is drawn as a dot.
    if (points.size() == 1)
        p.drawPoint(path.currentPosition());
    else
        p.drawPath(path);
}

} // namespace

void WritingPad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF b = box();

    // The box with its centre cross, as on writing paper.
    p.fillRect(b, Qt::white);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.drawRect(b);
    p.setPen(QPen(QColor(210, 210, 210), 1, Qt::DashLine));
    p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom()));
    p.drawLine(QPointF(b.left(), b.center().y()), QPointF(b.right(), b.center().y()));

    if (!kana_.isEmpty()) {
        // The stroke order: each kana of the syllable in its share of the box,
        // its strokes darker as they come later, numbered where KanjiVG puts
        // the numbers.
        const qsizetype parts = kana_.size();
        for (qsizetype i = 0; i < parts; ++i) {
            const QString k = kana_.mid(i, 1);
            const double w = b.width() / parts;
            // Two kana in a box 312 wide get 156 each and are centred in height, 78 below its top.
            const QRectF part(b.left() + i * w, b.top() + (b.height() - w) / 2, w, w);
            const Strokes strokes = KanaStrokes(k);
            const QList<QPointF> numbers = KanaStrokeNumbers(k);
            QFont f = font();
            f.setPixelSize(std::max(8, int(part.width() * 0.075)));
            f.setBold(true);
            p.setFont(f);
            for (qsizetype s = 0; s < strokes.size(); ++s) {
                // Three strokes get 150, 90 and 30; a single one gets 30, which also avoids
                // dividing by zero.
                const int shade = strokes.size() > 1 ? int(150 - 120.0 * s / (strokes.size() - 1)) : 30;
                p.setPen(QPen(QColor(shade, shade, shade + 40), std::max(2.0, part.width() * 0.03), Qt::SolidLine,
                              Qt::RoundCap, Qt::RoundJoin));
                DrawPolyline(p, strokes[s], part);
                // The start of each stroke, where the pen goes down.
                if (!strokes[s].isEmpty()) {
                    const QPointF start(part.left() + strokes[s].first().x() * part.width(),
                                        part.top() + strokes[s].first().y() * part.height());
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(200, 40, 40));
                    p.drawEllipse(start, part.width() * 0.022, part.width() * 0.022);
                    // drawPath fills with the current brush, so the red must not stay set for the
                    // next stroke.
                    p.setBrush(Qt::NoBrush);
                }
                if (s < numbers.size()) {
                    const QPointF at(part.left() + numbers[s].x() * part.width(),
                                     part.top() + numbers[s].y() * part.height());
                    p.setPen(QColor(200, 40, 40));
                    p.drawText(at, QString::number(s + 1));
                }
            }
        }
        if (!notes_.isEmpty()) {
            QFont f = font();
            f.setPixelSize(std::max(9, int(height() * 0.055)));
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(127, 0, 0));
            const QRectF text(0, b.bottom() + 2, width(), height() - b.bottom() - 2);
            p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, notes_.join(QStringLiteral("; ")));
        }
    }

    // The ink comes last and so lies on top; its pen grows with the box but is never under 2
    // pixels.
    p.setPen(QPen(Qt::black, std::max(2.0, b.width() * 0.035), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto& stroke : ink_)
        DrawPolyline(p, stroke, b);
}

} // namespace sw
