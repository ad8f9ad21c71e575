#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"
#include "receiver/SimCursorWindow.h"
#include "receiver/VirtualCursors.h"

using namespace vx;

namespace vx {
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace vx

namespace {

// A desktop of 1920x1080 with the pointer at (100, 100); the arrow's hotspot is (2, 3) so that
// window corners and hotspots differ.
struct Registry : ::testing::Test {
    SimPlatform sim;
    SimInputCapture capture;
    SimCursorWindowFactory factory{sim, &sim};
    RecordingPointerImages images;
    SharedState shared;
    std::vector<std::string> logLines;
    std::unique_ptr<TVirtualCursors> vc;

    void SetUp() override {
        sim.cursors[0].hotX = 2;
        sim.cursors[0].hotY = 3;
        sim.pointer = {100, 100};
        vc = std::make_unique<TVirtualCursors>(
            TVirtualCursors::Deps{sim, factory, images, &capture, capture.threadId, &shared,
                                  [this](const std::string& s) { logLines.push_back(s); }});
    }

    int add(const std::string& ip, Point corner, bool activate = true, const char* name = "A") {
        return vc->AddCursor(0, 0, corner.x, corner.y, msLeft, 3, 100, 0, ip, name, 255, 10, false,
                             false, activate);
    }
    SimCursorWindow* win(int slot) { return static_cast<SimCursorWindow*>(vc->CursorAt(slot)); }
    std::vector<SimEvent> ofKind(SimEvent::Kind k) {
        std::vector<SimEvent> out;
        for (auto& e : sim.events)
            if (e.kind == k)
                out.push_back(e);
        return out;
    }
    bool logged(const std::string& s) {
        return std::find(logLines.begin(), logLines.end(), s) != logLines.end();
    }
};

}  // namespace

TEST_F(Registry, StartsWithTheLocalCursorActiveAndHidden) {
    ASSERT_NE(vc->CursorAt(0), nullptr);
    EXPECT_EQ(vc->CursorAt(0)->CursorName(), "Local");
    EXPECT_TRUE(vc->CursorAt(0)->IsLocal());
    EXPECT_FALSE(vc->CursorAt(0)->isVisible());
    EXPECT_EQ(vc->CursorCount(), 1);
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
    EXPECT_FALSE(vc->LocalCursorVirtual());
    EXPECT_TRUE(sim.events.empty());
    EXPECT_TRUE(capture.received.empty());
    std::lock_guard lock(shared.mutex);
    ASSERT_GE(shared.slots.size(), 1u);
    EXPECT_TRUE(shared.slots[0].occupied);
}

TEST_F(Registry, ActivatingARemoteCursorCapturesTheLocalPointer) {
    const int slot = add("10.0.0.2", {500, 400});
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(vc->ActiveCursorIndex(), 1);
    EXPECT_TRUE(vc->LocalCursorVirtual());
    // The system pointer jumps to the new cursor's hotspot; its window is hidden.
    EXPECT_EQ(sim.pointer, (Point{502, 403}));
    EXPECT_EQ(vc->LastPointerPos, (Point{502, 403}));
    EXPECT_FALSE(win(1)->isVisible());
    // The input capture is told, in this order, and the local pointer became a window at the
    // place the pointer was.
    using M = SimInputCapture::ThreadMsg;
    EXPECT_EQ(capture.received,
              (std::vector<M>{{MSG_CAPTURE_RECEIVER_LOCAL, 1, 0}, {MSG_CAPTURE_REMOTE, 1, 0}}));
    EXPECT_TRUE(win(0)->isVisible());
    EXPECT_EQ(win(0)->cursorPos(), (Point{100, 100}));
    EXPECT_EQ(images.builtName, "A");
    EXPECT_TRUE(images.applied);
    EXPECT_TRUE(logged("Cursor created #1, X: 500, Y: 400"));
    // The return edge is opposite to the sender's exit edge.
    EXPECT_EQ(win(1)->MonitorSide(), msRight);
    EXPECT_EQ(win(1)->CursorFontSize(), 8);  // the receiver's size overrides by default
}

TEST_F(Registry, AnInactiveNewCursorIsShownAsAWindow) {
    add("10.0.0.2", {500, 400}, false);
    EXPECT_TRUE(win(1)->isVisible());
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
    EXPECT_TRUE(ofKind(SimEvent::Move).empty());
}

TEST_F(Registry, AButtonOfAnotherCursorMakesItActiveAndClicksThere) {
    add("10.0.0.2", {500, 400});  // A, active
    add("10.0.0.3", {800, 600});  // B, now active
    vc->SetActiveCursorIndex(1);  // A active again
    sim.clearEvents();
    const Point p = sim.pointer;
    vc->CursorButtonAction(2, mbLeft, true);
    EXPECT_EQ(vc->ActiveCursorIndex(), 2);
    EXPECT_EQ(sim.pointer, win(2)->cursorPos());
    // A is left behind as a window where the pointer was.
    EXPECT_TRUE(win(1)->isVisible());
    EXPECT_EQ(win(1)->cursorPos(), p);
    auto buttons = ofKind(SimEvent::Button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].pos, win(2)->cursorPos());
    EXPECT_TRUE(buttons[0].down);
    EXPECT_TRUE(logged("Mouse Button: #1, Down: 1"));
}

TEST_F(Registry, WhileOneCursorDragsOthersCannotClickOrTurnTheWheel) {
    add("10.0.0.2", {500, 400});         // A
    add("10.0.0.3", {800, 600}, false);  // B
    vc->CursorButtonAction(1, mbLeft, true);
    EXPECT_EQ(vc->LastButtonIndex(), 1);
    sim.clearEvents();
    vc->CursorButtonAction(2, mbLeft, true);
    vc->CursorWheelAction(2, kWheelVertical, 120);
    EXPECT_TRUE(sim.events.empty());
    EXPECT_EQ(vc->ActiveCursorIndex(), 1);

    // The local user's click first lets A's button go, then takes the pointer back.
    capture.received.clear();
    vc->HookButton(mbLeft, 1);
    auto buttons = ofKind(SimEvent::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[0].down);  // A's release
    EXPECT_TRUE(buttons[1].down);   // the local click, synthesised: it was held back
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
    EXPECT_TRUE(vc->LastSimulated);
    ASSERT_FALSE(capture.received.empty());
    EXPECT_EQ(capture.received.back(), (SimInputCapture::ThreadMsg{MSG_CAPTURE_REMOTE, 0, 0}));
    // Its release is synthesised as well, then local clicks pass through untouched.
    sim.clearEvents();
    vc->HookButton(mbLeft, 0);
    EXPECT_EQ(ofKind(SimEvent::Button).size(), 1u);
    vc->HookButton(mbLeft, 1);
    vc->HookButton(mbLeft, 0);
    EXPECT_EQ(ofKind(SimEvent::Button).size(), 1u);
}

TEST_F(Registry, ButtonNumbersOutsideOneToFourAndEmptySlotsAreIgnored) {
    add("10.0.0.2", {500, 400});
    sim.clearEvents();
    for (uint16_t b : {0, 5, 255})
        vc->CursorButtonAction(1, b, true);
    vc->CursorButtonAction(7, mbLeft, true);
    vc->CursorButtonAction(-1, mbLeft, true);
    EXPECT_TRUE(sim.events.empty());
    // Button 3 is stored but sends nothing and never counts as held.
    vc->CursorButtonAction(1, 3, true);
    EXPECT_TRUE(sim.events.empty());
    EXPECT_FALSE(vc->AnyButtonDown());
}

TEST_F(Registry, RemovingTheActiveCursorGivesThePointerBackToLocal) {
    add("10.0.0.2", {500, 400});
    add("10.0.0.3", {800, 600});
    const Point localHot = win(0)->cursorPos();
    images.calls.clear();
    vc->RemoveCursor(2);
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
    EXPECT_EQ(sim.pointer, localHot);
    EXPECT_TRUE(logged("Cursor removed #2"));
    EXPECT_EQ(images.calls.back(), "apply");  // two cursors remain
    vc->RemoveCursor(1);
    EXPECT_EQ(vc->CursorCount(), 1);
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
}

TEST_F(Registry, TheLastRemoteCursorRemovedRestoresTheSystemImages) {
    add("10.0.0.2", {500, 400});
    EXPECT_TRUE(images.applied);
    vc->RemoveCursor(1);
    EXPECT_FALSE(images.applied);
    EXPECT_EQ(images.calls.back(), "reset");
}

TEST_F(Registry, RemoveReportsPositionAndWhetherItLeftAtAnEdge) {
    struct Seen {
        std::string ip;
        Point pos;
        bool moveSwitch;
    };
    std::vector<Seen> seen;
    vc->SetOnCursorRemoved([&](const std::string& ip, Point p, bool ms) {
        seen.push_back({ip, p, ms});
    });
    add("10.0.0.2", {500, 400}, false);
    add("10.0.0.3", {700, 400}, false);
    win(2)->requestSwitch(msLeft, 37);
    vc->RemoveCursor(1);
    vc->RemoveCursor(2);
    vc->RemoveCursor(9);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].ip, "10.0.0.2");
    EXPECT_EQ(seen[0].pos, (Point{502, 403}));
    EXPECT_FALSE(seen[0].moveSwitch);
    EXPECT_TRUE(seen[1].moveSwitch);
    EXPECT_TRUE(logged("RemoveCursor -> Wrong cursor index: 9"));
    vc->SetOnCursorRemoved(nullptr);
}

TEST_F(Registry, AFreedSlotIsTheNextOneUsed) {
    EXPECT_EQ(add("a", {10, 10}, false), 1);
    EXPECT_EQ(add("b", {10, 10}, false), 2);
    EXPECT_EQ(add("c", {10, 10}, false), 3);
    vc->RemoveCursor(2);
    EXPECT_EQ(vc->FreeCursorSlot(), 2);
    EXPECT_EQ(add("d", {10, 10}, false), 2);
    EXPECT_EQ(vc->FreeCursorSlot(), 4);
    EXPECT_EQ(vc->SlotsCount(), 4);
}

TEST_F(Registry, AHandedOutSlotIsFilledExactly) {
    int r1, r2;
    {
        std::lock_guard lock(shared.mutex);
        r1 = shared.reserveSlotLocked(98, "a");
        r2 = shared.reserveSlotLocked(98, "b");
    }
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r2, 2);
    EXPECT_EQ(vc->AddCursor(0, 0, 5, 5, 0, 3, 100, 0, "b", "B", 1, 8, false, false, false, r2), 2);
    EXPECT_EQ(vc->CursorAt(1), nullptr);
    EXPECT_EQ(vc->AddCursor(0, 0, 5, 5, 0, 3, 100, 0, "a", "A", 1, 8, false, false, false, r1), 1);
    std::lock_guard lock(shared.mutex);
    EXPECT_TRUE(shared.slots[1].occupied && !shared.slots[1].reserved);
    EXPECT_EQ(shared.slots[2].ip, "b");
}

TEST_F(Registry, MultiKeysDecidesWhetherInactiveCursorsType) {
    struct Case {
        bool multiKeys;
        int slot;
        bool typed;
    };
    for (const Case& c :
         {Case{true, 1, true}, Case{true, 2, true}, Case{false, 1, false}, Case{false, 2, true}}) {
        SetUp();
        add("a", {10, 10});
        add("b", {20, 20});  // active
        vc->SetMultiKeys(c.multiKeys);
        sim.clearEvents();
        vc->KeyAction(c.slot, 'A', 30, true, false);
        auto keys = ofKind(SimEvent::Key);
        EXPECT_EQ(keys.size(), c.typed ? 1u : 0u) << c.multiKeys << " " << c.slot;
        if (!keys.empty()) {
            EXPECT_EQ(keys[0].vk, 'A');
            EXPECT_EQ(keys[0].scan, 0);  // the sender's scan code is not passed on
        }
        EXPECT_EQ(vc->ActiveCursorIndex(), 2);  // keys never change the active cursor
    }
}

TEST_F(Registry, MovesFollowTheSenderAndMoveThePointerOfTheActiveCursor) {
    add("a", {500, 400});
    const Point start = win(1)->cursorPos();
    vc->MoveCursorRelative(1, 10, 0);
    EXPECT_EQ(win(1)->cursorPos(), (start + Point{10, 0}));
    EXPECT_EQ(sim.pointer, win(1)->cursorPos());
    sim.clearEvents();
    vc->MoveCursorRelative(1, 10, 0);  // same point: nothing
    EXPECT_TRUE(sim.events.empty());
    vc->UpdateLocal(1, 500, 500);
    EXPECT_TRUE(sim.events.empty());
    vc->MoveCursorRelative(1, 510, 500);
    EXPECT_EQ(win(1)->cursorPos(), (start + Point{20, 0}));
    vc->MoveCursorDelta(1, -5, 7);
    EXPECT_EQ(win(1)->cursorPos(), (start + Point{15, 7}));
    EXPECT_EQ(sim.pointer, (start + Point{15, 7}));
    sim.clearEvents();
    vc->MoveCursorDelta(1, 0, 0);
    vc->MoveCursorDelta(4, 5, 5);
    vc->UpdateLocal(40, 1, 1);
    EXPECT_TRUE(sim.events.empty());
    // Clamped to the desktop.
    vc->MoveCursorDelta(1, -5000, -5000);
    EXPECT_EQ(win(1)->cursorPos(), (Point{0, 0}));
}

TEST_F(Registry, AnInactiveCursorMovesWithoutThePointer) {
    add("a", {500, 400}, false);
    sim.clearEvents();
    vc->MoveCursorDelta(1, 10, 10);
    EXPECT_TRUE(ofKind(SimEvent::Move).empty());
}

TEST_F(Registry, TheLocalMouseMovesTheLocalWindowWhileARemoteCursorIsActive) {
    vc->HookPointer(300, 300);  // local cursor active: nothing to do
    EXPECT_EQ(win(0)->cursorPos(), (Point{100 + 2, 100 + 3}));
    add("a", {500, 400});
    const Point local = win(0)->cursorPos();
    const Point last = vc->LastPointerPos;
    vc->HookPointer(last.x + 4, last.y - 6);
    EXPECT_EQ(win(0)->cursorPos(), (local + Point{4, -6}));
    EXPECT_EQ(vc->LastPointerPos, sim.pointer);
}

TEST_F(Registry, WheelActivatesAndIsSynthesisedUnlessTheLocalCursorIsAlreadyActive) {
    vc->HookWheel(120);
    EXPECT_TRUE(sim.events.empty());
    add("a", {500, 400}, false);
    vc->CursorWheelAction(1, kWheelVertical, -120);
    EXPECT_EQ(vc->ActiveCursorIndex(), 1);
    auto wheels = ofKind(SimEvent::Wheel);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].delta, -120);
    EXPECT_EQ(wheels[0].pos, win(1)->cursorPos());
    EXPECT_TRUE(logged("Mouse Wheel: #1, Delta: -120"));
    // The local wheel while the remote cursor is active takes the pointer back and turns.
    vc->HookWheel(240);
    EXPECT_EQ(vc->ActiveCursorIndex(), 0);
    wheels = ofKind(SimEvent::Wheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[1].flags, kWheelVertical);
    EXPECT_EQ(wheels[1].delta, 240);
}

TEST_F(Registry, ACursorRemovedInTheMiddleOfADragLetsItsButtonGo) {
    add("a", {500, 400});
    vc->CursorButtonAction(1, mbLeft, true);
    vc->CursorButtonAction(1, mbRight, true);
    sim.clearEvents();
    vc->RemoveCursor(1);
    auto buttons = ofKind(SimEvent::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].button, mbLeft);
    EXPECT_FALSE(buttons[0].down);
    EXPECT_EQ(buttons[1].button, mbRight);
    EXPECT_FALSE(buttons[1].down);
    EXPECT_FALSE(vc->AnyButtonDown());
    EXPECT_EQ(vc->LastButtonIndex(), -1);
    // Other cursors can click again.
    add("b", {800, 600}, false);
    sim.clearEvents();
    vc->CursorButtonAction(1, mbLeft, true);
    EXPECT_EQ(ofKind(SimEvent::Button).size(), 1u);
}

TEST_F(Registry, ADraggingCursorThatIsNoLongerActiveReleasesWithoutFreeingTheLocalPointer) {
    add("a", {500, 400});
    vc->CursorButtonAction(1, mbLeft, true);
    add("b", {800, 600});  // a new cursor takes over while A still holds the button
    ASSERT_EQ(vc->ActiveCursorIndex(), 2);
    capture.received.clear();
    sim.clearEvents();
    vc->RemoveCursor(1);
    auto buttons = ofKind(SimEvent::Button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_FALSE(buttons[0].down);
    EXPECT_TRUE(capture.received.empty());  // B is still active: local input stays captured
    EXPECT_EQ(vc->ActiveCursorIndex(), 2);
}

TEST_F(Registry, ARemovedCursorReleasesTheKeysItHolds) {
    add("a", {500, 400});
    vc->KeyAction(1, 0xA0, 0, true, false);  // left Shift
    vc->KeyAction(1, 'B', 0, true, false);
    vc->KeyAction(1, 'B', 0, false, false);
    sim.clearEvents();
    vc->RemoveCursor(1);
    auto keys = ofKind(SimEvent::Key);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].vk, 0xA0);
    EXPECT_FALSE(keys[0].down);
}

TEST_F(Registry, TheActiveCursorHoldingAButtonIsNotMarkedForReturn) {
    add("a", {500, 400});
    vc->CursorButtonAction(1, mbLeft, true);
    EXPECT_FALSE(win(1)->requestSwitch(msLeft, 40));
    {
        std::lock_guard lock(shared.mutex);
        EXPECT_FALSE(shared.slots[1].hidePending);
    }
    vc->CursorButtonAction(1, mbLeft, false);
    EXPECT_TRUE(win(1)->requestSwitch(msLeft, 40));
    std::lock_guard lock(shared.mutex);
    EXPECT_TRUE(shared.slots[1].hidePending);
    EXPECT_EQ(shared.slots[1].sideRelation, 40);
    EXPECT_EQ(shared.slots[1].monitorSide, msLeft);
}

TEST_F(Registry, FontSizeOverrideAndLabelChanges) {
    add("a", {500, 400}, false);
    vc->SetOverrideFontSize(false);
    vc->ChangeCursorProps(1, "New", 0x00FF00, 14);
    EXPECT_EQ(win(1)->CursorName(), "New");
    EXPECT_EQ(win(1)->CursorFontSize(), 14);
    EXPECT_GT(win(1)->repaints, 0);
    vc->SetOverrideFontSize(true);
    vc->SetFontSize(11);
    EXPECT_EQ(win(1)->CursorFontSize(), 11);
    EXPECT_EQ(win(0)->CursorFontSize(), 11);
    EXPECT_EQ(images.builtFontSize, 11);
    vc->ChangeCursorProps(5, "x", 1, 1);  // empty slot: nothing
    vc->RemoveCursor(std::string("NEW"));
    EXPECT_EQ(vc->CursorAt(1), nullptr);
}

TEST_F(Registry, DestroyRemovesEveryCursorAndTheirSlots) {
    add("a", {500, 400});
    add("b", {600, 400}, false);
    vc.reset();
    std::lock_guard lock(shared.mutex);
    for (const auto& s : shared.slots)
        EXPECT_FALSE(s.occupied);
    EXPECT_TRUE(shared.cursorWindows.empty());
    EXPECT_EQ(sim.windows.size(), 0u);
}
