#include "ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw {

namespace {

constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 600;
constexpr int kWindowWidth = 965;
constexpr int kWindowHeight = 615;
// Room for a window manager's title bar and borders, in window pixels at the
// desktop's scale: the frame is not known before the window is shown, and
// desktops scale their frames with themselves (openbox draws 34 pixels).
constexpr double kFrameHeight = 40;
constexpr double kFrameWidth = 8;

bool fitsNormally(QSize device, double scale)
{
    return device.width() / scale >= kMinWidth && device.height() / scale >= kWindowHeight;
}

bool fitsWithFrame(QSize available, double scale, double desktopScale)
{
    return kWindowWidth * scale + kFrameWidth * desktopScale <= available.width() &&
           kWindowHeight * scale + kFrameHeight * desktopScale <= available.height();
}

// Distance between two rectangles, zero when they touch or overlap.
qint64 gap(const QRect& a, const QRect& b)
{
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

ScreenFit FitScreen(QSize device, double desktopScale, QSize available)
{
    if (available.isEmpty())
        available = device;
    const auto fits = [&](double scale) {
        return fitsNormally(device, scale) && fitsWithFrame(available, scale, desktopScale);
    };
    ScreenFit fit;
    if (device.width() < kMinWidth || device.height() < kMinHeight) {
        fit.tooSmall = true;
        return fit;
    }
    // A desktop below 1 would shrink the window out of proportion to its fonts.
    if (desktopScale > 1.0 && fits(desktopScale)) {
        fit.scale = desktopScale;
        return fit;
    }
    // Quarter steps below the desktop's scale: 1.75, 1.5, 1.25, then 1.
    for (int quarters = static_cast<int>(std::ceil(desktopScale * 4 - 1e-9)) - 1; quarters > 4; --quarters) {
        if (fits(quarters / 4.0)) {
            fit.scale = quarters / 4.0;
            return fit;
        }
    }
    fit.netbook = !fitsNormally(device, 1.0);
    return fit;
}

QPoint OntoArea(const QRect& frame, const QRect& area)
{
    if (area.isEmpty())
        return frame.topLeft();
    return {std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())),
            std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()))};
}

QPoint KeepOnScreen(QPoint stored, QSize size, const QList<QRect>& screens)
{
    const QRect window(stored, size);
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& s : screens) {
        if (s.isEmpty())
            continue;
        if (s.intersects(window))
            return stored;
        const qint64 d = gap(window, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (nearest == nullptr)
        return stored;
    const QRect& s = *nearest;
    return {std::clamp(stored.x(), s.left(), std::max(s.left(), s.right() + 1 - size.width())),
            std::clamp(stored.y(), s.top(), std::max(s.top(), s.bottom() + 1 - size.height()))};
}

} // namespace sw
