#include "platform/Platform.h"

#include <climits>
#include <cstdlib>

namespace vx {

const int kSystemCursorIds[kSystemCursorCount] = {32512, 32513, 32514, 32515, 32516, 32640,
                                                  32641, 32642, 32643, 32644, 32645, 32646,
                                                  32647, 32648, 32649, 32650};

namespace {
long long distanceSquared(const Rect& r, Point p) {
    long long dx = 0, dy = 0;
    if (p.x < r.left)
        dx = r.left - p.x;
    else if (p.x >= r.right)
        dx = p.x - (r.right - 1);
    if (p.y < r.top)
        dy = r.top - p.y;
    else if (p.y >= r.bottom)
        dy = p.y - (r.bottom - 1);
    return dx * dx + dy * dy;
}
}  // namespace

Monitor Platform::monitorNearest(Point p) const {
    const auto mons = monitors();
    if (mons.empty()) {
        Monitor m;
        m.bounds = m.workArea = virtualDesktop();
        m.primary = true;
        return m;
    }
    const Monitor* best = &mons.front();
    long long bestD = LLONG_MAX;
    for (const auto& m : mons) {
        const long long d = distanceSquared(m.bounds, p);
        if (d < bestD) {
            bestD = d;
            best = &m;
        }
    }
    return *best;
}

}  // namespace vx
