// The drawing surface: strokes from the mouse in the unit box, the keys and
// the right button that take strokes back, and what sends them.
#include "writing/WritingPad.h"

#include <QTest>

using namespace sw;

class WritingPadTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> panel;
    WritingPad* pad = nullptr;
    QList<WritingSurface::Strokes> sent;

    QPoint at(double x, double y) const
    {
        const QRectF b = pad->box();
        return QPointF(b.left() + x * b.width(), b.top() + y * b.height()).toPoint();
    }
    // A drag from one point of the unit box to another.
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(pad, Qt::LeftButton, {}, at(from.x(), from.y()));
        QMouseEvent move(QEvent::MouseMove, at(to.x(), to.y()), pad->mapToGlobal(at(to.x(), to.y())), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(pad, &move);
        QTest::mouseRelease(pad, Qt::LeftButton, {}, at(to.x(), to.y()));
    }

private slots:
    void init()
    {
        panel = std::make_unique<QWidget>();
        panel->resize(240, 260);
        pad = new WritingPad(panel.get(), nullptr);
        sent.clear();
        pad->onWritten = [this](const WritingSurface::Strokes& s) { sent << s; };
        panel->show();
        pad->startWriting();
    }
    void cleanup() { panel.reset(); }

    // A drag is one stroke in box units; the pause starts when the pen is
    // lifted; Enter sends and leaves the pad empty.
    void dragIsStrokeAndEnterSends()
    {
        QCOMPARE(pad->size(), panel->size());
        drag({0.2, 0.3}, {0.8, 0.3});
        QCOMPARE(pad->strokes().size(), 1);
        const auto& s = pad->strokes().first();
        QCOMPARE(s.size(), 2);
        QVERIFY(qAbs(s.first().x() - 0.2) < 0.01 && qAbs(s.first().y() - 0.3) < 0.01);
        QVERIFY(qAbs(s.last().x() - 0.8) < 0.01);
        QVERIFY(pad->pauseTimer().isActive());
        QTest::keyClick(pad, Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().size(), 1);
        QVERIFY(pad->strokes().isEmpty());
        // Nothing drawn, nothing sent.
        QTest::keyClick(pad, Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
    }

    // A finger writes as the mouse does.
    void touchIsStroke()
    {
        static QPointingDevice* finger = QTest::createTouchDevice();
        QTest::touchEvent(pad, finger).press(0, at(0.2, 0.5));
        QTest::touchEvent(pad, finger).move(0, at(0.5, 0.6));
        QTest::touchEvent(pad, finger).release(0, at(0.8, 0.5));
        QCOMPARE(pad->strokes().size(), 1);
        QCOMPARE(pad->strokes().first().size(), 3);
        QVERIFY(qAbs(pad->strokes().first().last().x() - 0.8) < 0.01);
        QVERIFY(pad->pauseTimer().isActive());
    }

    // Backspace and the right button take the last stroke back, Escape all.
    void undoAndClear()
    {
        drag({0.2, 0.2}, {0.8, 0.2});
        drag({0.5, 0.1}, {0.5, 0.9});
        drag({0.2, 0.8}, {0.8, 0.8});
        QTest::keyClick(pad, Qt::Key_Backspace);
        QCOMPARE(pad->strokes().size(), 2);
        QCOMPARE(pad->strokes().last().first().x(), 0.5);
        QTest::mouseClick(pad, Qt::RightButton, {}, at(0.5, 0.5));
        QCOMPARE(pad->strokes().size(), 1);
        drag({0.5, 0.1}, {0.5, 0.9});
        QTest::keyClick(pad, Qt::Key_Escape);
        QVERIFY(pad->strokes().isEmpty());
        QVERIFY(!pad->pauseTimer().isActive());
        QVERIFY(sent.isEmpty());
    }

    // The pause sends; a new stroke puts the last answer's picture away; a
    // stopped pad takes nothing and leaves the panel to the look-ups.
    void pauseSendsAndStopTakesNothing()
    {
        pad->showStrokeOrder(QStringLiteral("あ"), {QStringLiteral("2 Striche statt 3")});
        pad->pauseTimer().setInterval(0);
        drag({0.2, 0.2}, {0.8, 0.8});
        QVERIFY(pad->shownKana().isEmpty());
        QTRY_COMPARE(sent.size(), 1);
        pad->stopWriting();
        QVERIFY(!pad->isVisible());
        drag({0.2, 0.2}, {0.8, 0.8});
        QVERIFY(pad->strokes().isEmpty());
        pad->startWriting();
        QVERIFY(pad->isVisible());
    }
};

QTEST_MAIN(WritingPadTest)
#include "test_writing_pad.moc"
