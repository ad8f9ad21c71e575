// The four edge tests on three desktops: one monitor with a taskbar, two equal monitors side by
// side, and a shorter monitor left of a taller one.
#include <gtest/gtest.h>

#include "shared/EdgeTests.h"

using namespace vx;

namespace {

enum Side { L, R, T, B };

struct Desk {
    EdgeDesktop edges;
    std::vector<Rect> workAreas;  // parallel to edges.monitors
    // The work area of the monitor the point is on (the caller's "nearest monitor").
    Rect workAreaAt(Point p) const {
        for (size_t i = 0; i < edges.monitors.size(); ++i)
            if (edges.monitors[i].contains(p) ||
                (p.x == edges.monitors[i].right && edges.monitors[i].contains({p.x - 1, p.y})) ||
                (p.y == edges.monitors[i].bottom && edges.monitors[i].contains({p.x, p.y - 1})))
                return workAreas[i];
        return workAreas.front();
    }
};

bool AtEdge(const Desk& d, Side s, Point p, int distance) {
    const Rect wa = d.workAreaAt(p);
    switch (s) {
        case L:
            return IsNearLeftEdge(d.edges, p.x, p.y, wa, distance);
        case R:
            return IsNearRightEdge(d.edges, p.x, p.y, wa, distance);
        case T:
            return IsNearTopEdge(d.edges, p.x, p.y, wa, distance);
        case B:
            return IsNearBottomEdge(d.edges, p.x, p.y, wa, distance);
    }
    return false;
}

}  // namespace

TEST(EdgeTests, Table) {
    // 1920x1080 with a 40-pixel taskbar at the bottom.
    const Desk single{{{0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}}, {{0, 0, 1920, 1040}}};
    // Two 1920x1080 monitors side by side.
    const Desk pair{{{0, 0, 3840, 1080}, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}},
                    {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}};
    // 1280x720 left of 1920x1080, tops aligned.
    const Desk shorter{{{0, 0, 3200, 1080}, {{0, 0, 1280, 720}, {1280, 0, 3200, 1080}}},
                       {{0, 0, 1280, 720}, {1280, 0, 3200, 1080}}};
    struct Case {
        const char* name;
        const Desk& desk;
        Side side;
        Point p;
        int distance;
        bool expected;
    } cases[] = {
        {"single: 3 px from the left, distance 5", single, L, {3, 500}, 5, true},
        {"single: 6 px from the left, distance 5", single, L, {6, 500}, 5, false},
        {"single: on the left edge, distance 0", single, L, {0, 500}, 0, true},
        {"single: right edge is Right, not Right - 1", single, R, {1919, 500}, 0, false},
        {"single: on Right", single, R, {1920, 500}, 0, true},
        {"single: 3 px from the right, distance 3", single, R, {1917, 500}, 3, true},
        {"single: top", single, T, {900, 2}, 5, true},
        {"single: below the top zone", single, T, {900, 6}, 5, false},
        {"single: taskbar top is no edge", single, B, {900, 1038}, 5, false},
        {"single: desktop bottom under the taskbar", single, B, {900, 1078}, 5, true},
        {"pair: 3 px into the right monitor is no edge", pair, L, {1923, 500}, 5, false},
        {"pair: 3 px before the inner border is no edge", pair, R, {1917, 500}, 5, false},
        {"pair: outer right edge", pair, R, {3837, 500}, 5, true},
        {"pair: outer left edge", pair, L, {2, 500}, 5, true},
        {"pair: top of the right monitor", pair, T, {2500, 0}, 0, true},
        {"shorter: tall monitor's left border below the short one",
         shorter,
         L,
         {1282, 900},
         5,
         true},
        {"shorter: tall monitor's left border beside the short one",
         shorter,
         L,
         {1282, 500},
         5,
         false},
        {"shorter: bottom of the short monitor", shorter, B, {600, 718}, 5, true},
        {"shorter: above the short monitor's bottom zone", shorter, B, {600, 714}, 5, false},
        {"shorter: short monitor's right border", shorter, R, {1278, 500}, 5, false},
        {"shorter: bottom of the tall monitor", shorter, B, {2000, 1078}, 5, true},
        {"shorter: top of both", shorter, T, {600, 3}, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtEdge(c.desk, c.side, c.p, c.distance), c.expected) << c.name;
}
