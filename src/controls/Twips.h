#pragma once
#include <algorithm>
#include <cmath>

namespace sw {

// How many twips (1/1440 inch) one screen pixel spans, across and down.
struct ScreenMetrics {
    int perPixelX = 15;
    int perPixelY = 15;

    // From the screen's logical dots per inch; no reading gives 15.
    static ScreenMetrics ofDpi(double dpiX, double dpiY) { return {ofDpi(dpiX), ofDpi(dpiY)}; }

    int toPxX(double tw) const { return static_cast<int>(std::lround(tw / perPixelX)); }
    int toPxY(double tw) const { return static_cast<int>(std::lround(tw / perPixelY)); }

private:
    static int ofDpi(double dpi)
    {
        const long tpp = dpi > 0 ? std::lround(1440.0 / dpi) : 15;
        return static_cast<int>(std::max(1L, tpp));
    }
};

// Positions and sizes are given in twips. The window measures the screen
// once, before it builds its controls, and every control and every part of
// the window converts with that one value.
struct Twips {
    static const ScreenMetrics& screen() { return screen_; }
    // The window's measurement; returns the value everything now uses.
    static const ScreenMetrics& measured(const ScreenMetrics& m)
    {
        screen_ = m;
        return screen_;
    }

    static int toPxX(double tw) { return screen_.toPxX(tw); }
    static int toPxY(double tw) { return screen_.toPxY(tw); }

private:
    static inline ScreenMetrics screen_;
};

} // namespace sw
