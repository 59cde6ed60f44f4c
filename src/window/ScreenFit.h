#pragma once
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace sw {

// How the window meets the screen, decided from the screen's device pixels
// and the scale the desktop asks for (device pixels per window pixel).
struct ScreenFit {
    double scale = 1.0;     // the scale to run at
    bool tooSmall = false;  // below 1024 x 600 device pixels: the screen-size message
    bool netbook = false;   // 600 to 614 pixels high at scale 1: the borderless layout
};

// The desktop's own scale when the 965 x 615 window fits the screen at it,
// else the largest smaller quarter step at which it fits, down to 1. Above 1
// the window with a title bar and borders must fit the part of the screen
// the desktop's panels leave (`available`, device pixels; empty: all of it).
ScreenFit FitScreen(QSize devicePixels, double desktopScale, QSize available = {});

// Where a window whose frame spans `frame` goes to lie wholly on `area`:
// moved as little as it takes, its top-left corner kept on the area.
QPoint OntoArea(const QRect& frame, const QRect& area);

// Where a window of the given size goes when its stored top-left corner is
// `stored`: unchanged while any part of it lies on a screen, else moved onto
// the nearest screen, so that an unplugged monitor cannot hide it.
QPoint KeepOnScreen(QPoint stored, QSize size, const QList<QRect>& screens);

} // namespace sw
