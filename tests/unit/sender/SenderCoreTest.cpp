// The sender's switching, remote mode and key forwarding, driven through its message dispatch
// on the simulated desktop with a hand-driven clock. No connection runs: the queued command
// lines are read straight from the queue.
#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"
#include "sender/SenderCore.h"
#include "shared/Shortcut.h"
#include "unit/sender/SenderTestSupport.h"

namespace vx {
namespace {

using test::RecordingUi;
using test::SplitBatch;
using Lines = std::vector<std::string>;

class SenderCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat.setSingleMonitor(1920, 1080);
        cap.setHook(&queue);
        Make({});
    }
    void Make(SenderCoreSettings s) {
        core.reset();
        if (s.CursorName == "%USERNAME%")
            s.CursorName = "Ann";
        core = std::make_unique<SenderCore>(plat, cap, clock, queue, ui, s);
        core->SetHookThreadId(cap.threadId);
        queue.setHandler([this](const Message& m) { return core->handleMessage(m); });
    }
    void Post(uint32_t msg, intptr_t w = 0, intptr_t l = 0) {
        queue.postMessage(Message{msg, w, l, nullptr});
        queue.processPending();
    }
    void Report(int x, int y) { Post(MSG_HOOK_SENDER_POS, x, y); }
    Lines Take() { return SplitBatch(core->Channel().TakePendingCommands()); }
    void Registered() {
        Post(MSG_TCP_REGISTERED);
        Take();
    }
    // Edge-free activation by hotkey at the given pointer position, then the index arrives.
    void GoRemote(Point at, int index = 3) {
        plat.pointer = at;
        Report(at.x, at.y);
        Post(WM_HOTKEY, 0);
        Post(MSG_TCP_CURSOR_INDEX, index);
        Take();
        cap.received.clear();
    }

    SimPlatform plat;
    SimInputCapture cap;
    ManualClock clock;
    MessageQueue queue;
    RecordingUi ui;
    std::unique_ptr<SenderCore> core;
};

// ---- edge switching ----

TEST_F(SenderCoreTest, PushIntoLeftEdgeSwitchesAfterSwitchTime) {
    Registered();
    Report(100, 500);
    plat.pointer = {0, 500};
    Report(0, 500);
    EXPECT_TRUE(core->SwitchTimerActive());
    clock.advance(99);
    EXPECT_TRUE(Take().empty());
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"ADDCURSOR 0 500 1920 1080 1 2 3 100 0 Ann 15780518 8"});
    EXPECT_TRUE(core->CursorPending());
    EXPECT_FALSE(core->SwitchTimerActive());
}

TEST_F(SenderCoreTest, NoSwitchWithoutPushRestOrFreeButtons) {
    struct Case {
        const char* name;
        int fromX;     // previous report
        int leaveToX;  // report during SwitchTime (-1 none)
        bool buttonHeld;
        int status;
    } cases[] = {
        {"too slow (2 px per report)", 2, -1, false, csConnected},
        {"left the edge before the timer", 100, 300, false, csConnected},
        {"button held (drag)", 100, -1, true, csConnected},
        {"not connected", 100, -1, false, csNotConnected},
        {"cursors refused", 100, -1, false, csRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({});
        core->SetStatus(c.status);
        Report(c.fromX, 500);
        Post(MSG_HOOK_BUTTON, 1, c.buttonHeld ? 1 : 0);
        Report(0, 500);
        if (c.leaveToX >= 0)
            Report(c.leaveToX, 500);
        clock.advance(200);
        EXPECT_TRUE(Take().empty());
        EXPECT_FALSE(core->CursorPending());
    }
}

TEST_F(SenderCoreTest, DisabledSenderDoesNotSwitchByEdgeOrHotkey) {
    Registered();
    core->SetClientDisabled(true);
    Report(100, 500);
    Report(0, 500);
    clock.advance(100);
    Post(WM_HOTKEY);
    EXPECT_TRUE(Take().empty());
}

struct EdgeCase {
    const char* name;
    std::vector<Monitor> monitors;
    MonitorSide taskbar;
    MonitorSide side;
    int distance;
    Point p;
    bool expected;
    int lastSide;  // checked when expected
};

Monitor Mon(Rect b, Rect wa = {}) {
    return Monitor{b, wa.empty() ? b : wa, false};
}

TEST_F(SenderCoreTest, IsAtSwitchEdgeTable) {
    const Monitor one = Mon({0, 0, 1920, 1080});
    const Monitor oneBar = Mon({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    const std::vector<Monitor> pair = {Mon({0, 0, 1920, 1080}), Mon({1920, 0, 3840, 1080})};
    const std::vector<Monitor> unequal = {Mon({0, 0, 1280, 720}), Mon({1280, 0, 3200, 1080})};
    const EdgeCase cases[] = {
        {"left edge", {one}, msNone, msAny, 0, {0, 500}, true, msLeft},
        {"right edge at Right - 1 is not", {one}, msNone, msAny, 0, {1919, 500}, false, 0},
        {"right edge at Right", {one}, msNone, msAny, 0, {1920, 500}, true, msRight},
        {"top edge", {one}, msNone, msAny, 0, {900, 0}, true, msTop},
        {"bottom edge at Bottom", {one}, msNone, msAny, 0, {900, 1080}, true, msBottom},
        {"left, 10 px from the top is a corner", {one}, msNone, msAny, 0, {0, 10}, false, 0},
        {"left, 11 px from the top switches", {one}, msNone, msAny, 0, {0, 11}, true, msLeft},
        {"left, 10 px from the bottom is a corner", {one}, msNone, msAny, 0, {0, 1070}, false, 0},
        {"left, 11 px from the bottom switches", {one}, msNone, msAny, 0, {0, 1069}, true, msLeft},
        {"top, 10 px from the left is a corner", {one}, msNone, msAny, 0, {10, 0}, false, 0},
        {"top, 11 px from the left switches", {one}, msNone, msAny, 0, {11, 0}, true, msTop},
        {"taskbar side never switches (any)", {oneBar}, msBottom, msAny, 0, {900, 1080}, false, 0},
        {"other sides with the taskbar at the bottom",
         {oneBar},
         msBottom,
         msAny,
         0,
         {0, 500},
         true,
         msLeft},
        {"chosen side is the taskbar side", {oneBar}, msBottom, msBottom, 0, {900, 1080}, false, 0},
        {"only the chosen side", {one}, msNone, msLeft, 0, {1920, 500}, false, 0},
        {"chosen side", {one}, msNone, msRight, 0, {1920, 500}, true, msRight},
        {"no side", {one}, msNone, msNone, 0, {0, 500}, false, 0},
        {"edge zone of 5 px", {one}, msNone, msAny, 5, {5, 500}, true, msLeft},
        {"outside the edge zone", {one}, msNone, msAny, 5, {6, 500}, false, 0},
        {"shared border of equal monitors (left side)",
         pair,
         msNone,
         msAny,
         0,
         {1920, 500},
         false,
         0},
        {"shared border of equal monitors (right side)",
         pair,
         msNone,
         msAny,
         0,
         {1919, 500},
         false,
         0},
        {"outer right edge of the pair", pair, msNone, msAny, 0, {3840, 500}, true, msRight},
        {"right monitor's left border beside the shorter monitor",
         unequal,
         msNone,
         msAny,
         0,
         {1280, 900},
         true,
         msLeft},
        {"right monitor's left border beside the other monitor",
         unequal,
         msNone,
         msAny,
         0,
         {1280, 500},
         false,
         0},
        {"bottom of the shorter monitor", unequal, msNone, msAny, 0, {600, 720}, true, msBottom},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat.setMonitors(c.monitors);
        plat.taskbar = c.taskbar;
        SenderCoreSettings s;
        s.SwitchOnSide = c.side;
        s.SwitchDistance = c.distance;
        s.ConnectPauseMs = 0;
        Make(s);
        // The taskbar side is taken when a connection starts.
        core->ConnectToReceiver("127.0.0.1", 1);
        EXPECT_EQ(core->IsAtSwitchEdge(c.p.x, c.p.y), c.expected);
        if (c.expected) {
            EXPECT_EQ(core->LastSide(), c.lastSide);
        }
        core->DisconnectFromReceiver();
    }
}

// ---- remote mode ----

TEST_F(SenderCoreTest, CursorIndexEntersRemoteMode) {
    Registered();
    plat.pointer = {500, 400};
    Post(WM_HOTKEY);
    EXPECT_EQ(Take(), Lines{"ADDCURSOR 500 400 0 0 0 0 3 100 0 Ann 15780518 8"});
    Post(MSG_TCP_CURSOR_INDEX, 3);
    EXPECT_EQ(core->CurInd(), 3);
    EXPECT_EQ(core->Status(), csRemote);
    EXPECT_TRUE(core->Active());
    EXPECT_FALSE(core->CursorPending());
    EXPECT_EQ(ui.blanks, 1);
    EXPECT_EQ(ui.curInds.back(), 3);
    EXPECT_TRUE(core->MouseTimerActive());
    EXPECT_EQ(core->MouseTimerInterval(), 1);
    using M = SimInputCapture::ThreadMsg;
    EXPECT_EQ(cap.received,
              (std::vector<M>{{MSG_CAPTURE_REMOTE, 1, 0}, {MSG_CAPTURE_SENDER_LOCAL, 1, 0}}));
    EXPECT_TRUE(ui.logged("Activating cursor: "));
}

TEST_F(SenderCoreTest, MovesAreCoalescedPerMouseTimerTick) {
    Registered();
    GoRemote({960, 540});
    Report(962, 540);
    Report(965, 540);
    Report(964, 541);
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"MOVECURSORREL 3 4 1"});
    clock.advance(5);  // no movement, nothing to send
    EXPECT_TRUE(Take().empty());
}

TEST_F(SenderCoreTest, AbsolutePositionsSendMoveCursor) {
    Registered();
    GoRemote({960, 540});
    Report(970, 530);
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"MOVECURSORREL 3 10 -10"});
    core->SetAbsolutePos(true);
    EXPECT_EQ(Take(), Lines{"UPDATELOCAL 3 960 540"});
    Report(975, 530);
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"MOVECURSOR 3 975 530"});
}

TEST_F(SenderCoreTest, MouseSensitivitySetsTheTickInterval) {
    core->SetMouseSense(60);
    EXPECT_EQ(core->MouseTimerInterval(), 41);
    core->SetMouseSense(0);
    EXPECT_EQ(core->MouseTimerInterval(), 101);
}

TEST_F(SenderCoreTest, RecenteringBandMovesTheHiddenPointerBack) {
    Registered();
    GoRemote({960, 540});
    Report(1000, 540);
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"MOVECURSORREL 3 40 0"});
    // 1871 is inside the 50-pixel band of the right border: only X is re-centred.
    Report(1871, 700);
    EXPECT_EQ(plat.pointer, (Point{960, 700}));
    EXPECT_EQ(Take(), Lines{"UPDATELOCAL 3 960 700"});
    EXPECT_EQ(core->LastPt(), (Point{960, 700}));
    clock.advance(3);  // the move into the band is not sent
    EXPECT_TRUE(Take().empty());
    Report(960, 49);  // top band
    EXPECT_EQ(plat.pointer, (Point{960, 540}));
    EXPECT_EQ(Take(), Lines{"UPDATELOCAL 3 960 540"});
    Report(1870, 100);  // just outside the band
    clock.advance(1);
    EXPECT_EQ(Take(), Lines{"MOVECURSORREL 3 910 -440"});
}

TEST_F(SenderCoreTest, ButtonsAndWheelGoRemoteOnlyInRemoteMode) {
    Registered();
    Post(MSG_HOOK_BUTTON, 1, 1);
    Post(MSG_HOOK_WHEEL, 2048, -120);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(core->AnyMouseButtonDown());
    Post(MSG_HOOK_BUTTON, 1, 0);
    EXPECT_FALSE(core->AnyMouseButtonDown());
    GoRemote({960, 540});
    Post(MSG_HOOK_BUTTON, 1, 1);
    Post(MSG_HOOK_BUTTON, 1, 0);
    Post(MSG_HOOK_BUTTON, 4, 1);
    Post(MSG_HOOK_WHEEL, 2048, -120);
    EXPECT_EQ(Take(), (Lines{"MOUSEBUTTON 3 1 1", "MOUSEBUTTON 3 1 0", "MOUSEBUTTON 3 4 1",
                             "MOUSEWHEEL 3 2048 -120"}));
}

TEST_F(SenderCoreTest, HotkeyOutAndBackRestoresThePointer) {
    Registered();
    GoRemote({500, 400});
    Report(700, 450);  // the hidden pointer moved meanwhile
    Post(WM_HOTKEY);
    EXPECT_EQ(Take(), (Lines{"DELCURSOR 3", "CHECKREMOVED"}));
    EXPECT_EQ(plat.pointer, (Point{500, 400}));
    EXPECT_EQ(core->CurInd(), -1);
    EXPECT_EQ(core->Status(), csConnected);
    EXPECT_TRUE(core->CheckRemoved());
    EXPECT_FALSE(core->MouseTimerActive());
    EXPECT_EQ(ui.resets, 1);
    using M = SimInputCapture::ThreadMsg;
    EXPECT_EQ(cap.received,
              (std::vector<M>{{MSG_CAPTURE_REMOTE, 0, 0}, {MSG_CAPTURE_SENDER_LOCAL, 0, 0}}));
    // No new cursor until the receiver confirms the removal.
    Post(WM_HOTKEY);
    EXPECT_TRUE(Take().empty());
    Post(MSG_TCP_CURSOR_REMOVED, 0);
    EXPECT_EQ(Take(), Lines{"CHECKREMOVED"});
    Post(MSG_TCP_CURSOR_REMOVED, 1);
    EXPECT_FALSE(core->CheckRemoved());
    Post(WM_HOTKEY);
    EXPECT_EQ(Take().size(), 1u);
}

TEST_F(SenderCoreTest, EdgeActivationKeepsThePointerOnHotkeyReturn) {
    Registered();
    Report(100, 500);
    plat.pointer = {0, 500};
    Report(0, 500);
    clock.advance(100);
    Post(MSG_TCP_CURSOR_INDEX, 1);
    plat.pointer = {900, 500};
    Report(900, 500);
    Post(WM_HOTKEY);
    EXPECT_EQ(core->LastSide(), msLeft);
    EXPECT_EQ(plat.pointer, (Point{900, 500}));
}

struct ExitCase {
    int side;
    int percentage;
    Point expected;
};

TEST_F(SenderCoreTest, ExitReportPlacesThePointerOnTheOppositeEdge) {
    // Taskbar of 40 px at the bottom: the work area ends at 1040.
    plat.setSingleMonitor(1920, 1080, 40);
    const ExitCase cases[] = {
        {msLeft, 25, {1919, 270}},  // Desk.Right, clamped by the system to the last column
        {msRight, 50, {0, 540}},
        {msTop, 50, {960, 1040}},  // Desk.Bottom clamped into the work area
        {msBottom, 10, {192, 0}},
        {msNone, 30, {500, 400}},  // where control went remote
        {msAny, 30, {500, 400}},
        {9, 30, {50, 50}},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.side);
        Make({});
        Registered();
        GoRemote({500, 400});
        Post(MSG_TCP_POINTER_LEFT, c.side, c.percentage);
        EXPECT_EQ(plat.pointer, c.expected);
        EXPECT_EQ(core->CurInd(), -1);
        EXPECT_FALSE(core->CheckRemoved());
        EXPECT_TRUE(Take().empty());  // the receiver removed the cursor itself
        EXPECT_FALSE(core->MouseTimerActive());
    }
}

TEST_F(SenderCoreTest, ExitToTheLeftOfTwoMonitorsLandsOnTheRightMonitor) {
    plat.setMonitors({Mon({0, 0, 1920, 1080}), Mon({1920, 0, 3200, 1024})});
    Registered();
    GoRemote({500, 400});
    Post(MSG_TCP_POINTER_LEFT, msLeft, 50);
    EXPECT_EQ(plat.pointer, (Point{3199, 540}));
}

TEST_F(SenderCoreTest, CursorRefusedAndAllowed) {
    Registered();
    Post(MSG_TCP_CURSOR_REFUSED, 1);
    EXPECT_EQ(core->Status(), csRefused);
    Post(WM_HOTKEY);
    EXPECT_TRUE(Take().empty());
    Post(MSG_TCP_CURSOR_REFUSED, 0);
    EXPECT_EQ(core->Status(), csConnected);
    GoRemote({500, 400});
    Post(MSG_TCP_CURSOR_REFUSED, 0);
    EXPECT_EQ(core->Status(), csRemote);
    // Refused while remote: control comes back, the pointer returns (hotkey activation).
    Report(800, 300);
    Post(MSG_TCP_CURSOR_REFUSED, 1);
    EXPECT_EQ(core->CurInd(), -1);
    EXPECT_EQ(Take(), (Lines{"DELCURSOR 3", "CHECKREMOVED"}));
    EXPECT_EQ(plat.pointer, (Point{500, 400}));
    EXPECT_EQ(core->Status(), csConnected);
    Post(MSG_TCP_CURSOR_REFUSED, 1);
    EXPECT_EQ(core->Status(), csRefused);
}

TEST_F(SenderCoreTest, ForcedCursorOnAndOff) {
    Registered();
    core->SetClientDisabled(true);  // forcing activates a disabled sender too
    plat.pointer = {700, 300};
    Report(700, 300);
    Post(MSG_TCP_FORCED_CURSOR, 1);
    EXPECT_EQ(Take(), Lines{"ADDCURSOR 700 300 0 0 0 0 3 100 0 Ann 15780518 8"});
    EXPECT_TRUE(core->IsForcedCursor());
    Post(MSG_TCP_CURSOR_INDEX, 2);
    EXPECT_TRUE(ui.lastForced);
    Post(MSG_TCP_FORCED_CURSOR, 1);  // each poll repeats the flag
    EXPECT_TRUE(Take().empty());
    Post(WM_HOTKEY);  // the hotkey cannot end a forced cursor
    EXPECT_EQ(core->CurInd(), 2);
    Report(900, 500);
    Post(MSG_TCP_FORCED_CURSOR, 0);
    EXPECT_EQ(Take(), (Lines{"DELCURSOR 2", "CHECKREMOVED"}));
    EXPECT_EQ(plat.pointer, (Point{700, 300}));
    EXPECT_EQ(core->CurInd(), -1);
}

TEST_F(SenderCoreTest, ForcedWhileRemoteByHotkeyMarksTheCursorForced) {
    Registered();
    GoRemote({500, 400});
    EXPECT_FALSE(core->IsForcedCursor());
    Post(MSG_TCP_FORCED_CURSOR, 1);
    EXPECT_TRUE(core->IsForcedCursor());
    EXPECT_TRUE(Take().empty());
    Post(MSG_TCP_FORCED_CURSOR, 0);
    EXPECT_EQ(Take(), (Lines{"DELCURSOR 3", "CHECKREMOVED"}));
}

TEST_F(SenderCoreTest, ConnectionEndDuringRemoteModeReturnsControl) {
    Registered();
    GoRemote({500, 400});
    Report(800, 300);
    Post(MSG_TCP_CONNECTION_ENDED);
    EXPECT_EQ(core->CurInd(), -1);
    EXPECT_EQ(core->Status(), csNotConnected);
    EXPECT_FALSE(core->CheckRemoved());
    EXPECT_FALSE(core->CursorPending());
    EXPECT_FALSE(core->MouseTimerActive());
    EXPECT_EQ(plat.pointer, (Point{500, 400}));
    EXPECT_GE(ui.resets, 1);
    // The shell sees the message too.
    ASSERT_FALSE(ui.otherMessages().empty());
    EXPECT_EQ(ui.otherMessages().back().msg, MSG_TCP_CONNECTION_ENDED);
    // A new registration clears a request that never got its index.
    Registered();
    Post(WM_HOTKEY);
    Post(MSG_TCP_REGISTERED);
    EXPECT_FALSE(core->CursorPending());
}

TEST_F(SenderCoreTest, RegistrationSendsTheCursorSettings) {
    SenderCoreSettings s;
    s.CursorName = "Ann Lee;x\nDROP";
    Make(s);
    plat.user = "ann lee";
    plat.computer = "pc;1";
    Post(MSG_TCP_REGISTRATION_OK, 1);
    EXPECT_EQ(Take(), Lines{"CHANGECURSOR -1 15780518 Ann#32Lee,x#32DROP ann#32lee pc,1 8"});
}

TEST_F(SenderCoreTest, LabelIsCutTo32CharactersAndMadeAscii) {
    SenderCoreSettings s;
    s.CursorName = "Jürgen 0123456789012345678901234567890";
    Make(s);
    Registered();
    plat.pointer = {1, 1};
    Post(WM_HOTKEY);
    EXPECT_EQ(Take(),
              Lines{"ADDCURSOR 1 1 0 0 0 0 3 100 0 J?rgen#320123456789012345678901234 15780518 8"});
}

TEST_F(SenderCoreTest, NoLabelSendsNineParameters) {
    SenderCoreSettings s;
    s.CursorName = "";
    Make(s);
    core->SetCursorName("");
    Registered();
    plat.pointer = {1, 1};
    Post(WM_HOTKEY);
    EXPECT_EQ(Take(), Lines{"ADDCURSOR 1 1 0 0 0 0 3 100 0"});
}

// ---- keys ----

intptr_t KeyW(int vk, bool down) {
    return vk | (down ? 1 << 16 : 0);
}
intptr_t KeyL(int scan, bool ext) {
    return scan | (ext ? 1 << 16 : 0);
}

TEST_F(SenderCoreTest, KeyReportsAreForwardedInRemoteModeOnly) {
    Registered();
    Post(MSG_HOOK_KEY, KeyW(65, true), KeyL(30, false));
    EXPECT_TRUE(Take().empty());
    GoRemote({500, 400});
    Post(MSG_HOOK_KEY, KeyW(65, true), KeyL(30, false));
    Post(MSG_HOOK_KEY, KeyW(39, false), KeyL(77, true));
    EXPECT_EQ(Take(), (Lines{"KEYACT 3 65 30 1 0", "KEYACT 3 39 77 0 1"}));
    core->SetKeysDisabled(true);
    Post(MSG_HOOK_KEY, KeyW(65, true), KeyL(30, false));
    EXPECT_TRUE(Take().empty());
}

TEST_F(SenderCoreTest, SwitchKeyWithoutModifiersIsNeverForwarded) {
    struct Case {
        uint16_t switchKey;
        bool forwarded;
    } cases[] = {{0x007B, false}, {0x047B, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switchKey);
        Make({});
        core->SetSwitchKey(c.switchKey);
        Registered();
        GoRemote({500, 400});
        Post(MSG_HOOK_KEY, KeyW(0x7B, true), KeyL(88, false));
        EXPECT_EQ(Take().size(), c.forwarded ? 1u : 0u);
    }
}

TEST_F(SenderCoreTest, CtrlShiftEscTakesControlBack) {
    Registered();
    GoRemote({500, 400});
    plat.pointer = {800, 300};
    Report(800, 300);
    plat.keysDown = {0x10, 0x11};
    Post(MSG_HOOK_KEY, KeyW(27, true), KeyL(1, false));
    EXPECT_EQ(core->CurInd(), -1);
    EXPECT_EQ(Take(), (Lines{"DELCURSOR 3", "CHECKREMOVED", "KEYACT -1 27 1 1 0"}));
    EXPECT_EQ(plat.pointer, (Point{800, 300}));  // the pointer stays where it is
}

TEST_F(SenderCoreTest, CtrlShiftAltEscIsForwarded) {
    Registered();
    GoRemote({500, 400});
    plat.keysDown = {0x10, 0x11, 0x12};
    Post(MSG_HOOK_KEY, KeyW(27, true), KeyL(1, false));
    EXPECT_EQ(core->CurInd(), 3);
    EXPECT_EQ(Take(), Lines{"KEYACT 3 27 1 1 0"});
}

TEST_F(SenderCoreTest, KeyNoticesAreLogged) {
    Post(MSG_HOOK_KEYNOTICE, 10, 0x047B);
    Post(MSG_HOOK_KEYNOTICE, 11, 0x0A41);
    Post(MSG_HOOK_KEYNOTICE, 12, 0x007B);
    Post(MSG_HOOK_KEYNOTICE, 13, 0x007B);
    EXPECT_EQ(ui.log, (Lines{"Key allowed " + ShortcutToText(0x047B, &plat),
                             "Blocked with shift " + ShortcutToText(0x0A41, &plat),
                             "Exec key set to " + ShortcutToText(0x007B, &plat)}));
}

TEST_F(SenderCoreTest, SwitchKeyRegistersTheSystemHotkeyAndTellsTheCapture) {
    core->SetSwitchKey(0x047B);
    ASSERT_EQ(plat.hotkeys.count(0x047B), 1u);
    EXPECT_EQ(plat.hotkeys[0x047B], (std::pair<unsigned, uint16_t>{2u, 0x7B}));
    using M = SimInputCapture::ThreadMsg;
    EXPECT_EQ(cap.received.back(), (M{MSG_CAPTURE_SET_HOTKEY, 0x047B, 0}));
    EXPECT_EQ(ui.hints, 1);
    core->SetSwitchKey(0x047B);  // same code: nothing happens
    EXPECT_EQ(ui.hints, 1);
    core->SetSwitchKey(0);
    EXPECT_TRUE(plat.hotkeys.empty());
    EXPECT_EQ(cap.received.back(), (M{MSG_CAPTURE_SET_HOTKEY, 0, 0}));
}

TEST_F(SenderCoreTest, SystemHotkeyTogglesRemoteMode) {
    core->SetSwitchKey(0x047B);
    Registered();
    plat.pointer = {300, 300};
    plat.fireHotkey(0x047B);
    queue.processPending();
    EXPECT_EQ(Take().size(), 1u);
    EXPECT_TRUE(core->CursorPending());
}

}  // namespace
}  // namespace vx
