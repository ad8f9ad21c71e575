#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"
#include "receiver/InputRules.h"
#include "receiver/SimCursorWindow.h"
#include "shared/InputSynthesis.h"

using namespace vx;

namespace {

CursorButtonRec button(int slot, uint16_t b, bool down) {
    CursorButtonRec r;
    r.Index = slot;
    r.Button = b;
    r.Down = down;
    return r;
}

// Two programs side by side: an editor on the left half and a browser on the right half.
struct Rules : ::testing::Test {
    SimPlatform sim;
    SharedState shared;
    InputRules rules{sim, shared};
    WindowId editor = 0, browser = 0;

    void SetUp() override {
        editor = sim.addWindow({0, 0, 960, 1080}, 11, "/usr/bin/Editor");
        browser = sim.addWindow({960, 0, 1920, 1080}, 12, "/usr/lib/firefox/firefox-esr");
    }
    void lists(const std::string& blocked, const std::string& allowed) {
        std::lock_guard lock(shared.mutex);
        shared.blockedApps = AppList::parse(blocked);
        shared.allowedApps = AppList::parse(allowed);
    }
    void foreground(WindowId id, const std::string& app, bool tray = false) {
        std::lock_guard lock(shared.mutex);
        WindowInfo w;
        w.id = id;
        for (auto& s : sim.windows)
            if (s.id == id)
                w.ownInterface = s.ownInterface;
        shared.foreground = w;
        shared.activeAppName = app;
        shared.trayPopupVisible = tray;
    }
};

}  // namespace

TEST_F(Rules, ClickAllowedByApplicationLists) {
    struct Case {
        const char* blocked;
        const char* allowed;
        Point at;
        bool ok;
    };
    const Case cases[] = {
        {"", "", {500, 500}, true},
        {"editor", "", {500, 500}, false},  // names compare without case
        {"editor", "", {1500, 500}, true},
        {"", "firefox-esr", {500, 500}, false},  // only the allowed program
        {"", "firefox-esr", {1500, 500}, true},
        {"firefox-esr", "firefox-esr", {1500, 500}, false},  // in both lists: refused
        {"editor", "firefox-esr", {5000, 5000}, true},       // no window at all
        {"", "firefox-esr|Editor", {500, 500}, true},
    };
    for (const auto& c : cases) {
        lists(c.blocked, c.allowed);
        EXPECT_EQ(rules.ClickAllowedAt(c.at), c.ok)
            << c.blocked << " / " << c.allowed << " at " << c.at.x;
    }
}

TEST_F(Rules, ClickLooksOnePixelLeftOfTheHotspot) {
    lists("editor", "");
    EXPECT_FALSE(rules.ClickAllowedAt({960, 10}));  // x 959 is the editor's
    EXPECT_TRUE(rules.ClickAllowedAt({961, 10}));
}

TEST_F(Rules, ClickOnTheReceiversOwnInterfaceIsRefused) {
    sim.addWindow({100, 100, 400, 400}, 1, "/opt/vellox/Vellox_Receiver", true);
    std::rotate(sim.windows.begin(), sim.windows.end() - 1, sim.windows.end());
    EXPECT_FALSE(rules.ClickAllowedAt({200, 200}));
    EXPECT_TRUE(rules.ClickAllowedAt({600, 600}));
}

TEST_F(Rules, ForegroundInputByListsOwnWindowAndTrayMenu) {
    const WindowId own = sim.addWindow({0, 0, 10, 10}, 1, "/opt/vellox/Vellox_Receiver", true);
    struct Case {
        const char* blocked;
        const char* allowed;
        WindowId fg;
        const char* app;
        bool tray;
        bool ok;
    };
    const Case cases[] = {
        {"", "", browser, "firefox-esr", false, true},
        {"", "", browser, "firefox-esr", true, false},   // tray menu open
        {"", "", own, "Vellox_Receiver", false, false},  // settings dialog active
        {"FIREFOX-ESR", "", browser, "firefox-esr", false, false},
        {"", "editor", browser, "firefox-esr", false, false},
        {"", "editor", editor, "Editor", false, true},
        {"editor", "editor", editor, "Editor", false, false},
        {"", "", 0, "", false, true},
    };
    for (const auto& c : cases) {
        lists(c.blocked, c.allowed);
        foreground(c.fg, c.app, c.tray);
        EXPECT_EQ(rules.ForegroundInputAllowed(), c.ok) << c.app << " tray " << c.tray;
    }
}

TEST_F(Rules, ACursorWindowInTheForegroundIsNotTheOwnInterface) {
    SimCursorWindow cursor(sim, &sim);
    {
        std::lock_guard lock(shared.mutex);
        shared.cursorWindows.insert(cursor.windowId());
    }
    foreground(cursor.windowId(), "Vellox_Receiver");
    EXPECT_FALSE(rules.OwnWindowActive());
    EXPECT_TRUE(rules.ForegroundInputAllowed());
}

TEST_F(Rules, ARemoteClickIsRefusedOverTheControlPanelAndCarriedOutElsewhere) {
    SimCursorWindowFactory factory(sim, &sim);
    RecordingPointerImages images;
    SimInputCapture capture;
    TVirtualCursors vc({sim, factory, images, &capture, capture.threadId, &shared, {}});
    sim.addWindow({1000, 100, 1400, 500}, 1, "/opt/vellox/Vellox_Receiver", true);  // panel
    std::rotate(sim.windows.begin(), sim.windows.end() - 1, sim.windows.end());
    const int a =
        vc.AddCursor(0, 0, 1200, 300, msLeft, 3, 100, 0, "a", "A", 1, 8, false, false, false);
    const int b =
        vc.AddCursor(0, 0, 300, 300, msLeft, 3, 100, 0, "b", "B", 1, 8, false, false, false);
    sim.clearEvents();
    rules.HandleButton(vc, button(a, mbLeft, true));
    EXPECT_TRUE(sim.events.empty());
    EXPECT_TRUE(vc.CursorAt(a)->isVisible());  // shown again
    EXPECT_EQ(vc.ActiveCursorIndex(), 0);
    // Over the editor the click goes through, even though the cursor's own window lies there.
    rules.HandleButton(vc, button(b, mbLeft, true));
    ASSERT_EQ(sim.events.size(), 2u);  // the pointer jump, then the click
    EXPECT_EQ(sim.events[1].kind, SimEvent::Button);
    EXPECT_EQ(vc.ActiveCursorIndex(), b);
    EXPECT_FALSE(vc.CursorAt(b)->isVisible());
}

TEST(InputSynthesis, CodesWheelKeysAndPointer) {
    SimPlatform sim;
    EXPECT_EQ(SendInputCodes(sim, {1, 2, 4, 0, 3, 'A'}, true, false), 4);
    ASSERT_EQ(sim.events.size(), 4u);
    EXPECT_EQ(sim.events[0].button, mbLeft);
    EXPECT_EQ(sim.events[1].button, mbRight);
    EXPECT_EQ(sim.events[2].button, mbMiddle);
    EXPECT_EQ(sim.events[3].kind, SimEvent::Key);
    EXPECT_EQ(sim.events[3].scan, sim.vkToScan('A'));
    sim.clearEvents();
    EXPECT_TRUE(SendWheel(sim, kWheelHorizontal, -240));
    EXPECT_EQ(sim.events[0].flags, kWheelHorizontal);
    EXPECT_EQ(sim.events[0].delta, -240);
    EXPECT_TRUE(MovePointerTo(sim, 10, 20));
    EXPECT_EQ(sim.pointer, (Point{10, 20}));
    sim.acceptInput = false;
    EXPECT_EQ(SendInputCodes(sim, {1, 2}, true, false), 0);
    EXPECT_FALSE(MovePointerTo(sim, 1, 1));
}

TEST(InputSynthesis, KeyEventChoosesTheVirtualKey) {
    struct Case {
        uint16_t vk;
        uint16_t scan;
        uint16_t want;
    };
    SimPlatform sim;
    const uint16_t scanOfB = sim.vkToScan('B');
    for (const Case& c : {Case{'A', 0, 'A'}, Case{'A', 91, 91}, Case{0, 92, 92},
                          Case{0, scanOfB, 'B'}, Case{'C', scanOfB, 'C'}}) {
        sim.clearEvents();
        EXPECT_TRUE(SendKeyEvent(sim, c.vk, c.scan, true, true));
        ASSERT_EQ(sim.events.size(), 1u);
        EXPECT_EQ(sim.events[0].vk, c.want) << c.vk << "/" << c.scan;
        EXPECT_EQ(sim.events[0].scan, c.scan);
        EXPECT_TRUE(sim.events[0].extended);
    }
}

TEST(InputSynthesis, ModifierStateAndOppositeSide) {
    SimPlatform sim;
    EXPECT_EQ(GetModifierState(sim), 0);
    sim.keysDown = {0xA1, 0x12, 0xA3, 0x5C};
    sim.keysToggled = {0x14};
    EXPECT_EQ(GetModifierState(sim), modShift | modAlt | modCtrl | modWin | modCapsLock);
    sim.keysDown = {0x10};
    sim.keysToggled.clear();
    EXPECT_EQ(GetModifierState(sim), modShift);

    const int pairs[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}, {4, 5}, {5, 4}, {6, 6}};
    for (auto& p : pairs)
        EXPECT_EQ(OppositeSide(p[0]), p[1]);
    EXPECT_EQ(OppositeSide(msTop), msBottom);
}
