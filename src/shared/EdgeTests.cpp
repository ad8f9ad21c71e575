#include "shared/EdgeTests.h"

namespace vx {

namespace {
bool anyMonitorContains(const EdgeDesktop& d, Point p) {
    for (const Rect& m : d.monitors) {
        if (m.contains(p))
            return true;
    }
    return false;
}
}  // namespace

bool IsNearLeftEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance) {
    if (x - d.desktop.left <= distance)
        return true;
    if (x - workArea.left > distance)
        return false;
    return !anyMonitorContains(d, {d.desktop.left + distance, y});
}

bool IsNearRightEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance) {
    if (d.desktop.right - x <= distance)
        return true;
    if (workArea.right - x > distance)
        return false;
    return !anyMonitorContains(d, {d.desktop.right - distance, y});
}

bool IsNearTopEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance) {
    if (y - d.desktop.top <= distance)
        return true;
    if (y - workArea.top > distance)
        return false;
    return !anyMonitorContains(d, {x, d.desktop.top + distance});
}

bool IsNearBottomEdge(const EdgeDesktop& d, int x, int y, const Rect& workArea, int distance) {
    if (d.desktop.bottom - y <= distance)
        return true;
    if (workArea.bottom - y > distance)
        return false;
    return !anyMonitorContains(d, {x, d.desktop.bottom - distance});
}

}  // namespace vx
