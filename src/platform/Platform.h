#pragma once
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QObject;

namespace sw {

// Everything the program asks of the operating system besides sound, dialogs
// and resources. One subclass per system; tests use a fake that they steer.
class Platform {
public:
    virtual ~Platform() = default;

    // Local date and time with milliseconds: for dating things. The user or
    // a time service may set it forward or back at any moment.
    virtual QDateTime now() const = 0;
    // Milliseconds since the epoch in UTC; cheaper than now() where only a
    // changing number is wanted (no time-zone lookup).
    virtual qint64 utcMs() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds from an arbitrary origin on a clock that only runs
    // forward and that setting the date does not move: for durations.
    virtual qint64 monotonicMs() const = 0;
    // Blocks the thread; the user interface is not serviced meanwhile.
    virtual void sleepMs(int ms) = 0;
    // Lets pending window events run once.
    virtual void processEvents() = 0;
    // Runs f from the event loop once the event being handled has returned;
    // not at all if context is destroyed first.
    virtual void post(QObject* context, std::function<void()> f) = 0;
    virtual void beep() = 0;
    // Size of the primary screen in the window's pixels and its logical dots
    // per inch.
    virtual QSize screenSize() const = 0;
    // Device pixels per window pixel on the primary screen (1 unscaled).
    virtual double screenScale() const { return 1.0; }
    // The primary screen in device pixels, what the screen check measures.
    virtual QSize screenDevicePixels() const { return screenSize() * screenScale(); }
    // Every screen's area in the window's pixels, for placing the window.
    virtual QList<QRect> screenAreas() const { return {QRect(QPoint(0, 0), screenSize())}; }
    // The same areas less the desktop's panels, in the same order.
    virtual QList<QRect> availableAreas() const { return screenAreas(); }
    // The primary screen's area less the panels, in device pixels.
    virtual QSize availableDevicePixels() const { return screenDevicePixels(); }
    virtual double logicalDpiX() const = 0;
    virtual double logicalDpiY() const = 0;
    // Folder of the per-user settings store.
    virtual QString settingsDir() const = 0;
};

} // namespace sw
