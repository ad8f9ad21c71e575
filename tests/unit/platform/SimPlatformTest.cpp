#include <gtest/gtest.h>

#include "platform/KeyTables.h"
#include "platform/sim/SimPlatform.h"

using namespace vx;

TEST(SimPlatform, MonitorNearestPicksContainingOrClosest) {
    SimPlatform p;
    Monitor left{{0, 0, 1280, 1024}, {0, 0, 1280, 984}, true};
    Monitor right{{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}, false};
    p.setMonitors({left, right});
    EXPECT_EQ(p.virtualDesktop(), (Rect{0, 0, 3200, 1080}));
    struct Case {
        Point at;
        Rect expected;
    } cases[] = {
        {{10, 10}, left.bounds},      {{1280, 10}, right.bounds},
        {{1279, 1050}, right.bounds},  // below the shorter left monitor: the right one is nearer
        {{-50, 500}, left.bounds},    {{5000, 500}, right.bounds},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.monitorNearest(c.at).bounds, c.expected) << c.at.x << "," << c.at.y;
}

TEST(SimPlatform, SynthesisIsLoggedAndPointerStaysOnTheDesktop) {
    SimPlatform p;
    EXPECT_TRUE(p.movePointer({5000, -3}));
    EXPECT_EQ(p.pointerPos(), (Point{1919, 0}));
    EXPECT_TRUE(p.sendButton(mbLeft, true));
    EXPECT_TRUE(p.sendKey(0x14, 0x3A, true, false));
    EXPECT_TRUE(p.sendKey(0x14, 0x3A, false, false));
    EXPECT_TRUE(p.isKeyToggled(0x14));
    ASSERT_EQ(p.events.size(), 4u);
    EXPECT_EQ(p.events[1].kind, SimEvent::Button);
    EXPECT_EQ(p.events[1].pos, (Point{1919, 0}));
    p.acceptInput = false;
    EXPECT_FALSE(p.sendWheel(kWheelVertical, 120));
}

TEST(SimPlatform, WindowAtFindsTopmostVisibleWindowWithItsProgram) {
    SimPlatform p;
    const auto below = p.addWindow({0, 0, 500, 500}, 10, "/usr/bin/gedit");
    const auto top = p.addWindow({100, 100, 200, 200}, 11, "/usr/bin/xterm");
    std::swap(p.windows[0], p.windows[1]);  // top of the z-order first
    EXPECT_EQ(p.windowAt({150, 150}).id, top);
    p.windows[0].visible = false;
    EXPECT_EQ(p.windowAt({150, 150}).id, below);
    EXPECT_EQ(p.programOfProcess(p.windowAt({150, 150}).pid), "/usr/bin/gedit");
    EXPECT_EQ(p.windowAt({900, 900}).id, 0u);
}

TEST(KeyTables, EveryScanCodeMapsBackToItsKey) {
    for (uint16_t vk = 1; vk < 256; ++vk) {
        const uint16_t scan = vkToScanCode(vk);
        if (scan == 0)
            continue;
        const uint16_t back = scanCodeToVk(scan);
        // Generic modifiers come back as their left-hand forms.
        if (vk == 0x10)
            EXPECT_EQ(back, 0xA0);
        else if (vk == 0x11)
            EXPECT_EQ(back, 0xA2);
        else if (vk == 0x12)
            EXPECT_EQ(back, 0xA4);
        else
            EXPECT_EQ(back, vk) << std::hex << vk;
    }
}
