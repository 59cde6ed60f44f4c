#pragma once
#include <cmath>

namespace sw {

// Positions and sizes are given in twips (1/1440 inch). The window measures
// the screen's twips per pixel once at start-up; controls convert with it.
struct Twips {
    static inline int perPixelX = 15;
    static inline int perPixelY = 15;

    static int toPxX(double tw) { return static_cast<int>(std::lround(tw / perPixelX)); }
    static int toPxY(double tw) { return static_cast<int>(std::lround(tw / perPixelY)); }
};

} // namespace sw
