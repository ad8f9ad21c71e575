// Whether a point stands at an outer edge of the virtual desktop. Used by the sender to decide
// when a push against the screen border switches control, and by the receiver's cursor window to
// decide when a remote pointer leaves the screen.
//
// A point counts as at an edge when it is within `distance` of the desktop's border, or when it
// is within `distance` of its own monitor's work area border and the desktop has no monitor at
// the same height (left, right) or width (top, bottom) just inside the desktop border. Inner
// borders between monitors that sit side by side therefore never count. Right and bottom are
// measured to Right and Bottom, which lie one past the last pixel.
#pragma once

#include <vector>

#include "platform/Types.h"

namespace vx {

struct EdgeDesktop {
    Rect desktop;                // the virtual desktop (all monitors)
    std::vector<Rect> monitors;  // bounds of every monitor
};

// workArea: the work area of the monitor nearest to (x, y).
bool IsNearLeftEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance);
bool IsNearRightEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance);
bool IsNearTopEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance);
bool IsNearBottomEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance);

}  // namespace vx
