#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/SimPlatform.h"
#include "protocol/Replies.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"

using namespace vx;

namespace vx {
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace vx

namespace {

struct RecordingHooks : ReceiverHooks {
    std::vector<int> statuses;
    std::vector<int> rows;
    int hints = 0;
    std::vector<std::string> lines;
    std::mutex m;
    void StatusChanged(int s) override { statuses.push_back(s); }
    void UpdateTrayHint() override { ++hints; }
    void SyncClientRow(int i) override { rows.push_back(i); }
    void Log(const std::string& l) override {
        std::lock_guard lock(m);
        lines.push_back(l);
    }
    bool logged(const std::string& s) {
        std::lock_guard lock(m);
        return std::find(lines.begin(), lines.end(), s) != lines.end();
    }
};

// The receiver's core on a simulated 1920x1080 desktop with a 40-pixel taskbar at the bottom,
// driven line by line without sockets (the socket shell is tested over loopback elsewhere).
struct Core : ::testing::Test {
    SimPlatform sim;
    SimInputCapture capture;
    SimCursorWindowFactory factory{sim, &sim};
    RecordingPointerImages images;
    ManualClock clock;
    RecordingHooks hooks;
    std::unique_ptr<ReceiverCore> core;
    PeerConnection peerA{1, "10.0.0.2", "10.0.0.1"};
    PeerConnection peerB{2, "10.0.0.3", "10.0.0.1"};
    std::filesystem::path temp;

    void SetUp() override {
        sim.setSingleMonitor(1920, 1080, 40);
        sim.pointer = {960, 540};
        temp =
            std::filesystem::temp_directory_path() / ("vx_core_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(temp);
        make({});
    }
    void TearDown() override {
        core.reset();
        std::filesystem::remove_all(temp);
    }
    void make(ReceiverSettings s) {
        core.reset();
        s.TempDir = temp.string();
        core =
            std::make_unique<ReceiverCore>(ReceiverCore::Deps{sim, capture, factory, images, clock,
                                                              &hooks, [this] { clock.advance(1); }},
                                           s);
    }
    std::string send(const PeerConnection& p, const std::string& line) {
        std::string r = core->Handler().handleLine(p, line).reply;
        core->queue().processPending();
        return r;
    }
    void registerPeer(const PeerConnection& p) {
        ASSERT_EQ(send(p, "CHANGECURSOR -1 255 Ann#32B ann host 10"), "400\r\n");
    }
    int addCursor(const PeerConnection& p, const std::string& params = "50 50 0 0 0 0 3 100 0") {
        const std::string r = send(p, "ADDCURSOR " + params);
        return std::stoi(r.substr(0, 3)) - 901;
    }
    TClientData entry(const std::string& ip) {
        return core->withClients([&](ClientTable& t) { return *t.find(ip); });
    }
};

}  // namespace

TEST_F(Core, DecisionsWithoutSlotsOrRights) {
    struct Case {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"", ""},
        {"HELLO there", "400-Unknown Command\r\n400 HELLO there\r\n"},
        {"DELCURSOR -1", "400\r\n"},
        {"DELCURSOR x", "400\r\n"},
        {"DELCURSOR 0", "200\r\n"},
        {"DELCURSOR 5", "200\r\n"},
        {"MOVECURSOR 1 2", "401\r\n"},
        {"MOVECURSOR -1 2 3", "400\r\n"},
        {"MOVECURSOR 0 2 3", "200\r\n"},
        {"KEYACT 1 65 0 1", "401\r\n"},
        {"KEYACT -1 65 0 1 0", "400\r\n"},
        {"CHECKMOUSEEXIT", "401\r\n"},
        {"CHECKMOUSEEXIT -1", "402\r\n"},
        {"CHECKMOUSEEXIT 3", "200\r\n"},
        {"CHECKREMOVED", "206\r\n"},
        {"CANSHOWCURSOR", "201\r\n"},
        {"CANCHANGECURSOR", "201\r\n"},
        {"FORCECURSOR", "202\r\n"},
        {"GETCURSORNAME", "202\r\n"},
        {"REGISTER", "200\r\n"},
        {"ADDCURSOR 1 2 3 4 5 6 7 8", "401\r\n"},
        {"CHANGECURSOR 1 2 3", "401\r\n"},
        {"VERSION", "202\r\n"},
        {"VERSION 1.0.32", "210\r\n"},
        {"VERSION 1.0.33", "201\r\n1.0.41\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(send(peerA, c.line), c.reply) << c.line;
}

TEST_F(Core, AHandlerThatReadsAMissingParameterFailsAsAWhole) {
    registerPeer(peerA);
    for (const char* line : {"CHANGECURSOR 1 2 3 4", "CHANGECURSOR -1 2 Bob user", "DELCURSOR",
                             "CHANGECURSOR -1 2 Bob user comp"}) {
        const std::string r = send(peerA, line);
        EXPECT_EQ(r.substr(0, 28), "500-Unknown Internal Error\r\n") << line;
        EXPECT_EQ(r.substr(r.size() - 2), "\r\n");
    }
    EXPECT_EQ(entry("10.0.0.2").Name, "Ann B");  // nothing of the failed commands was stored
}

TEST_F(Core, RegistrationCreatesTheEntryAndStoresNames) {
    registerPeer(peerA);
    const TClientData e = entry("10.0.0.2");
    EXPECT_TRUE(e.Connected);
    EXPECT_EQ(e.Name, "Ann B");
    EXPECT_EQ(e.UsrName, "ann");
    EXPECT_EQ(e.CompName, "host");
    EXPECT_EQ(e.Context, 1u);
    EXPECT_EQ(core->ClientsCount(), 1);
    EXPECT_EQ(core->Status(), ssRegistered);
    EXPECT_TRUE(hooks.logged("Client added IP: 10.0.0.2, Context: 1"));
    EXPECT_EQ(core->MsgWaitCount(), 0);
    // A second CHANGECURSOR of a connected entry does not register again.
    registerPeer(peerA);
    EXPECT_EQ(core->ClientsCount(), 1);
}

TEST_F(Core, AddCursorEntersAtTheEdgeFacingTheSender) {
    registerPeer(peerA);
    // The sender left by its left edge at y = 270 of 1080: the cursor enters on the right.
    const int slot = addCursor(peerA, "0 270 1920 1080 1 2 3 100 0 Ann#32B 255 12");
    EXPECT_EQ(slot, 1);
    CursorWindow* w = core->VC().CursorAt(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->position(), (Point{1919, 270}));
    EXPECT_EQ(w->CursorName(), "Ann B");
    EXPECT_EQ(w->CursorColor(), 255);
    EXPECT_FALSE(w->IsForced());
    EXPECT_EQ(core->VC().ActiveCursorIndex(), 1);
    EXPECT_TRUE(entry("10.0.0.2").Active);
    EXPECT_EQ(core->Status(), ssCursorsShown);
    EXPECT_TRUE(images.applied);
    EXPECT_EQ(send(peerA, "CHECKREMOVED"), "207\r\n");
    EXPECT_EQ(send(peerB, "CHECKREMOVED"), "206\r\n");
}

TEST_F(Core, SideEntryPointTable) {
    struct Case {
        int side, x, y, w, h, dist;
        Point want;
    };
    // Work area 0..1919 x 0..1039 (taskbar at the bottom).
    const Case cases[] = {
        {2, 0, 540, 1920, 1080, 0, {1919, 540}},
        {3, 1919, 540, 1920, 1080, 5, {6, 540}},
        {4, 960, 0, 1920, 1080, 0, {960, 1039}},
        {5, 480, 1079, 1920, 1080, 0, {480, 1}},
        {2, 0, 540, 1920, 0, 0, {50, 50}},  // sender height unknown
        {4, 960, 0, 0, 1080, 0, {50, 50}},
        {1, 10, 10, 1920, 1080, 0, {50, 50}},
        {2, 0, 1000, 1280, 1024, 0, {1919, 1039}},        // 1000*100/1024 = 97 % of 1080, clamped
        {2, 0, 2000000000, 1920, 1080, 0, {1919, 1039}},  // no overflow
    };
    for (const auto& c : cases) {
        TMouseAddRec r;
        r.AData = c.side;
        r.X = c.x;
        r.Y = c.y;
        r.DesktopWidth = c.w;
        r.DesktopHeight = c.h;
        r.SwitchDistance = c.dist;
        EXPECT_EQ(core->SideEntryPoint(r), c.want) << c.side << " " << c.x << "," << c.y;
    }
}

TEST_F(Core, TheNextCursorWithoutSideStartsWhereTheLastOneWasRemoved) {
    registerPeer(peerA);
    // First cursor of an address: (50, 50).
    int slot = addCursor(peerA);
    EXPECT_EQ(core->VC().CursorAt(slot)->position(), (Point{50, 50}));
    send(peerA, "MOVECURSORREL " + std::to_string(slot) + " -50 200");
    const Point where = core->VC().CursorAt(slot)->cursorPos();
    EXPECT_EQ(where, (Point{0, 250}));
    EXPECT_EQ(send(peerA, "DELCURSOR " + std::to_string(slot)), "200\r\n");
    EXPECT_EQ(core->VC().CursorAt(slot), nullptr);
    EXPECT_EQ(entry("10.0.0.2").LastPos, where);
    EXPECT_FALSE(entry("10.0.0.2").Active);
    // On the left border of the work area: moved one pixel inside.
    slot = addCursor(peerA);
    EXPECT_EQ(core->VC().CursorAt(slot)->position(), (Point{1, 250}));
}

TEST_F(Core, TheLastRemoteCursorGoneGivesBackTheSystemImagesAndStatus) {
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    EXPECT_EQ(core->Status(), ssCursorsShown);
    send(peerA, "DELCURSOR " + std::to_string(slot));
    EXPECT_EQ(core->Status(), ssRegistered);
    EXPECT_FALSE(images.applied);
    EXPECT_TRUE(hooks.logged("SetStatus: 1"));
}

TEST_F(Core, SlotOwnershipKeepsPeersApart) {
    registerPeer(peerA);
    registerPeer(peerB);
    const int a = addCursor(peerA);
    const int b = addCursor(peerB);
    const Point before = core->VC().CursorAt(a)->cursorPos();
    sim.clearEvents();
    const std::string sa = std::to_string(a);
    for (const std::string& line : std::vector<std::string>{
             "MOVECURSORREL " + sa + " 100 100", "MOVECURSOR " + sa + " 900 900",
             "KEYACT " + sa + " 65 0 1 0", "MOUSEBUTTON " + sa + " 1 1",
             "MOUSEWHEEL " + sa + " 2048 120", "CHANGECURSOR " + sa + " 1 X u c 8",
             "CHECKMOUSEEXIT " + sa, "DELCURSOR " + sa, "KEYACT 0 65 0 1 0", "MOUSEBUTTON 0 1 1",
             "DELCURSOR 0"})
        EXPECT_EQ(send(peerB, line), "200\r\n") << line;
    EXPECT_NE(core->VC().CursorAt(a), nullptr);
    EXPECT_EQ(core->VC().CursorAt(a)->cursorPos(), before);
    EXPECT_EQ(core->VC().CursorAt(a)->CursorName(), "");
    EXPECT_TRUE(sim.events.empty());
    EXPECT_EQ(core->VC().ActiveCursorIndex(), b);
}

TEST_F(Core, RightsAndTheDisabledServer) {
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    const std::string s = std::to_string(slot);
    core->withClients([](ClientTable& t) {
        t[0].CanClick = false;
        t[0].CanKeys = false;
        t[0].CanActivate = false;
        t[0].CanChange = false;
        t[0].ForceActive = true;
    });
    sim.clearEvents();
    EXPECT_EQ(send(peerA, "MOUSEBUTTON " + s + " 1 1"), "200\r\n");
    EXPECT_EQ(send(peerA, "MOUSEWHEEL " + s + " 2048 120"), "200\r\n");
    EXPECT_EQ(send(peerA, "KEYACT " + s + " 65 0 1 0"), "200\r\n");
    EXPECT_TRUE(sim.events.empty());
    EXPECT_EQ(send(peerA, "CANSHOWCURSOR"), "202\r\n");
    EXPECT_EQ(send(peerA, "CANCHANGECURSOR"), "202\r\n");
    EXPECT_EQ(send(peerA, "FORCECURSOR"), "201\r\n");

    core->SetServerDisabled(true);
    EXPECT_TRUE(hooks.logged("SetStatus: 3"));
    for (const char* line : {"ADDCURSOR 1 2 3 4 5 6 7 8 9", "MOVECURSOR 1 2 3", "MOUSEBUTTON 1 1 1",
                             "KEYACT 1 1 1 1 1", "CHECKMOUSEEXIT 1", "CHANGECURSOR 1 2 3 4 5 6"})
        EXPECT_EQ(send(peerB, line), "402\r\n") << line;
    EXPECT_EQ(send(peerB, "CANSHOWCURSOR"), "202\r\n");
    EXPECT_EQ(send(peerB, "REGISTER"), "200\r\n");
    EXPECT_EQ(send(peerB, "VERSION 1.0.41"), "201\r\n1.0.41\r\n");
    // CHANGECURSOR still registers the peer even when disabled.
    EXPECT_EQ(core->ClientsCount(), 2);
    EXPECT_EQ(core->Status(), ssDisabled);
    core->SetServerDisabled(false);
    EXPECT_EQ(core->Status(), ssRegistered);
    core->RefreshStatus();
    EXPECT_EQ(core->Status(), ssCursorsShown);

    for (auto setter : {&ReceiverCore::SetTmpDisabled, &ReceiverCore::SetScrDisabled,
                        &ReceiverCore::SetAppDisabled}) {
        (core.get()->*setter)(true);
        EXPECT_EQ(send(peerB, "CANSHOWCURSOR"), "202\r\n");
        EXPECT_EQ(send(peerB, "MOVECURSOR 1 2 3"), "200\r\n");  // only status 3 refuses these
        (core.get()->*setter)(false);
        EXPECT_EQ(send(peerB, "CANSHOWCURSOR"), "201\r\n");
    }
}

TEST_F(Core, NewEntriesTakeTheDefaultRights) {
    ReceiverSettings s;
    s.doForce = true;
    s.doBlockSettings = true;
    s.doCanClick = false;
    s.doCanKeys = false;
    make(s);
    EXPECT_EQ(send(peerA, "CANCHANGECURSOR"), "202\r\n");  // no entry: doBlockSettings
    registerPeer(peerA);
    const TClientData e = entry("10.0.0.2");
    EXPECT_TRUE(e.ForceActive);
    EXPECT_FALSE(e.CanChange);
    EXPECT_FALSE(e.CanClick);
    EXPECT_FALSE(e.CanKeys);
    EXPECT_TRUE(e.CanActivate);
    EXPECT_EQ(send(peerA, "FORCECURSOR"), "201\r\n");
    const int slot = addCursor(peerA);
    EXPECT_TRUE(core->VC().CursorAt(slot)->IsForced());
    // A peer that never registered has no entry: its cursor is not forced.
    EXPECT_EQ(send(peerB, "FORCECURSOR"), "202\r\n");
    EXPECT_FALSE(core->VC().CursorAt(addCursor(peerB))->IsForced());
}

TEST_F(Core, CheckMouseExitReportsTheMarkOnceAndRemovesTheCursor) {
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    const std::string s = std::to_string(slot);
    EXPECT_EQ(send(peerA, "CHECKMOUSEEXIT " + s), "200\r\n");
    static_cast<SimCursorWindow*>(core->VC().CursorAt(slot))->requestSwitch(msLeft, 27);
    clock.advance(10000);
    EXPECT_EQ(core->Handler().handleLine(peerA, "CHECKMOUSEEXIT " + s).reply, "205\r\n27\r\n2\r\n");
    // Until the main thread has removed it, a second poll does not report it again.
    EXPECT_EQ(core->Handler().handleLine(peerA, "CHECKMOUSEEXIT " + s).reply, "200\r\n");
    EXPECT_EQ(entry("10.0.0.2").LastUpdate, 10000);
    core->queue().processPending();
    EXPECT_EQ(core->VC().CursorAt(slot), nullptr);
    // Left at an edge: the entry keeps its last position.
    EXPECT_EQ(entry("10.0.0.2").LastPos, (Point{50, 50}));
}

TEST_F(Core, GetCursorNameReportsTheOperatorsNewLabelOnce) {
    registerPeer(peerA);
    core->withClients([](ClientTable& t) {
        t[0].Name = "Kl\xc3\xa4re Sicht";
        t[0].NewName = true;
    });
    EXPECT_EQ(send(peerA, "GETCURSORNAME"), "201\r\nKl?re Sicht\r\n");
    EXPECT_EQ(send(peerA, "GETCURSORNAME"), "202\r\n");
}

TEST_F(Core, VersionAndUpdateFile) {
    ReceiverSettings s;
    s.InstallSenderVersion = 1000050;
    make(s);
    EXPECT_EQ(send(peerA, "VERSION 1.0.33"), "201\r\n1.0.41\r\n");
    EXPECT_EQ(core->Handler().handleLine(peerA, "GETUPDATE").close, true);
    {
        std::ofstream f(temp / "VXSetup.exe", std::ios::binary);
        f << std::string(1000, 'x');
    }
    EXPECT_EQ(send(peerA, "VERSION 1.0.32"), "202\r\n");
    EXPECT_EQ(send(peerA, "VERSION 1.0.33"), "209\r\n1.0.41\r\n");
    EXPECT_EQ(send(peerA, "VERSION 1.0.50"), "201\r\n1.0.41\r\n");
    EXPECT_EQ(send(peerA, "VERSION 2.0.0"), "201\r\n1.0.41\r\n");
    EXPECT_EQ(core->Settings().MaxSenderVersion, 2000000);
    auto r = core->Handler().handleLine(peerA, "GETUPDATE");
    EXPECT_FALSE(r.close);
    ASSERT_EQ(r.reply.size(), 5u + 4u + 1000u);
    EXPECT_EQ(r.reply.substr(0, 9), std::string("200\r\n\0\0\x03\xe8", 9));
}

TEST_F(Core, OwnAddressIsRefusedAndClosed) {
    PeerConnection self{9, "127.0.0.1", "127.0.0.1"};
    for (const char* line : {"REGISTER", "ADDCURSOR 1 2 3 4 5 6 7 8 9"}) {
        auto r = core->Handler().handleLine(self, line);
        EXPECT_EQ(r.reply, "402\r\n");
        EXPECT_TRUE(r.close);
    }
}

TEST_F(Core, CommandsRightAfterTheAddCursorReplyAreNotLost) {
    registerPeer(peerA);
    // The sender moves and clicks before the main thread has created its cursor.
    auto& h = core->Handler();
    EXPECT_EQ(h.handleLine(peerA, "ADDCURSOR 10 10 0 0 0 0 3 100 0").reply, "902\r\n");
    EXPECT_EQ(h.handleLine(peerA, "CHECKREMOVED").reply, "207\r\n");
    EXPECT_EQ(h.handleLine(peerB, "MOVECURSORREL 1 5 5").reply, "200\r\n");  // not B's
    EXPECT_EQ(h.handleLine(peerA, "MOVECURSORREL 1 5 0").reply, "200\r\n");
    EXPECT_EQ(h.handleLine(peerA, "MOUSEBUTTON 1 1 1").reply, "200\r\n");
    sim.clearEvents();
    core->queue().processPending();
    EXPECT_EQ(core->VC().CursorAt(1)->cursorPos(), (Point{55, 50}));
    EXPECT_TRUE(core->VC().AnyButtonDown());
}

TEST_F(Core, ButtonsAndKeysOutsideTheirRangeAreNotCarriedOut) {
    registerPeer(peerA);
    const std::string s = std::to_string(addCursor(peerA));
    sim.clearEvents();
    for (const std::string& line :
         {"MOUSEBUTTON " + s + " 65537 1", "MOUSEBUTTON " + s + " 0 1", "MOUSEBUTTON " + s + " 5 1",
          "KEYACT " + s + " 321 0 1 0", "KEYACT " + s + " 0 30 1 0", "KEYACT " + s + " -65 0 1 0"})
        EXPECT_EQ(send(peerA, line), "200\r\n") << line;
    EXPECT_TRUE(sim.events.empty());
    EXPECT_EQ(send(peerA, "KEYACT " + s + " 255 0 1 0"), "200\r\n");
    EXPECT_EQ(send(peerA, "MOUSEBUTTON " + s + " 4 1"), "200\r\n");
    EXPECT_EQ(sim.events.size(), 2u);
}

TEST_F(Core, SlotsEndAtNinetyEight) {
    registerPeer(peerA);
    for (int i = 1; i <= 98; ++i)
        ASSERT_EQ(core->Handler().handleLine(peerA, "ADDCURSOR 1 1 0 0 0 0 3 100 0").reply,
                  protocol::replyLine(901 + i));
    // Handed out but not yet created: still taken.
    EXPECT_EQ(core->Handler().handleLine(peerA, "ADDCURSOR 1 1 0 0 0 0 3 100 0").reply.substr(0, 4),
              "500-");
    core->queue().processPending();
    EXPECT_EQ(core->VC().CursorCount(), 99);
    EXPECT_EQ(send(peerA, "ADDCURSOR 1 1 0 0 0 0 3 100 0").substr(0, 4), "500-");
    send(peerA, "DELCURSOR 40");
    EXPECT_EQ(send(peerA, "ADDCURSOR 1 1 0 0 0 0 3 100 0"), "941\r\n");
}

TEST_F(Core, DisconnectMarksTheEntryAndRemovesOneCursor) {
    registerPeer(peerA);
    addCursor(peerA);
    addCursor(peerA);
    // A short second connection from the same address ends first.
    PeerConnection probe{7, peerA.peerIp, peerA.localIp};
    core->Handler().connectionOpened(probe);
    core->Handler().connectionClosed(probe);
    core->queue().processPending();
    EXPECT_TRUE(hooks.logged("Client not removed Name: Ann B IP: 10.0.0.2, Context: 7"));
    EXPECT_TRUE(entry("10.0.0.2").Connected);
    EXPECT_EQ(core->VC().CursorCount(), 3);

    core->Handler().connectionClosed(peerA);
    core->queue().processPending();
    core->queue().processPending();
    EXPECT_FALSE(entry("10.0.0.2").Connected);
    EXPECT_EQ(core->ClientsCount(), 0);
    EXPECT_EQ(core->VC().CursorCount(), 2);  // one cursor only
    EXPECT_EQ(core->MsgWaitCount(), 0);
    // Reconnecting reuses the entry with its rights and names.
    registerPeer(peerB);
    PeerConnection again{8, peerA.peerIp, peerA.localIp};
    send(again, "CHANGECURSOR -1 1 Z u c 8");
    EXPECT_EQ(entry("10.0.0.2").Context, 8u);
    EXPECT_EQ(entry("10.0.0.2").Index, 0);
    EXPECT_EQ(core->ClientsCount(), 2);
}

TEST_F(Core, ASenderDroppedInTheMiddleOfADragReleasesItsButton) {
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    sim.clearEvents();
    send(peerA, "MOUSEBUTTON " + std::to_string(slot) + " 1 1");
    ASSERT_EQ(sim.events.size(), 1u);
    core->Handler().connectionClosed(peerA);
    core->queue().processPending();
    core->queue().processPending();
    EXPECT_EQ(core->VC().CursorAt(slot), nullptr);
    ASSERT_GE(sim.events.size(), 2u);
    EXPECT_EQ(sim.events[1].kind, SimEvent::Button);
    EXPECT_FALSE(sim.events[1].down);
    EXPECT_FALSE(core->VC().AnyButtonDown());
}

TEST_F(Core, HookMessagesReachTheRegistry) {
    ASSERT_TRUE(core->Start());
    EXPECT_EQ(core->HookThreadId(), capture.threadId);
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    ASSERT_EQ(core->VC().ActiveCursorIndex(), slot);
    const Point local = core->VC().CursorAt(0)->cursorPos();
    const Point last = core->VC().LastPointerPos;
    capture.inject(MSG_HOOK_RECEIVER_POS, last.x + 10, last.y);
    core->queue().processPending();
    EXPECT_EQ(core->VC().CursorAt(0)->cursorPos(), (Point{local.x + 10, local.y}));
    capture.inject(MSG_HOOK_IGNORED, 1, 1);
    capture.inject(MSG_HOOK_BUTTON, mbRight | (7 << 16), 1);
    core->queue().processPending();
    EXPECT_EQ(core->VC().ActiveCursorIndex(), 0);
    capture.inject(MSG_HOOK_BUTTON, mbRight, 0);
    capture.inject(MSG_HOOK_WHEEL, 0, 120);
    core->queue().processPending();
    core->Close();
    EXPECT_TRUE(capture.quit);
}

TEST_F(Core, StartFailsForAWrongCaptureVersionOrNoThread) {
    capture.versionText = "1.0.40";
    std::string err;
    EXPECT_FALSE(core->Start(&err));
    EXPECT_NE(err.find("1.0.40"), std::string::npos);
    capture.versionText = kInputCaptureVersion;
    capture.threadId = 0;
    EXPECT_FALSE(core->Start(&err));
}

TEST_F(Core, ClosingHandlesOwedMessagesForAtMostOneSecond) {
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    core->Handler().handleLine(peerA, "MOVECURSORREL " + std::to_string(slot) + " 5 5");
    EXPECT_EQ(core->MsgWaitCount(), 1);
    const Point before = core->VC().CursorAt(slot)->cursorPos();
    const int64_t t0 = clock.nowMs();
    core->Close();
    EXPECT_EQ(core->VC().CursorAt(slot)->cursorPos(), (Point{before.x + 5, before.y + 5}));
    EXPECT_EQ(clock.nowMs(), t0);  // nothing owed any more: no wait
    // A count that never drains (a message lost in flight) ends the wait after 1000 ms.
    core->Shared().MsgWaitCount.fetch_add(1);
    core->Close();
    EXPECT_EQ(clock.nowMs() - t0, 1000);
    core->Shared().MsgWaitCount.fetch_sub(1);
}

TEST_F(Core, TheSweepLeavesPollingSendersAndChecksTheScreenSaver) {
    ASSERT_TRUE(core->Start());
    registerPeer(peerA);
    for (int i = 0; i < 20; ++i) {
        clock.advance(1500);
        send(peerA, "CANSHOWCURSOR");
    }
    EXPECT_TRUE(entry("10.0.0.2").Connected);
    EXPECT_EQ(entry("10.0.0.2").LastUpdate, clock.nowMs());
    sim.screenSaver = true;
    clock.advance(5000);
    EXPECT_TRUE(core->ScrDisabled());
    EXPECT_EQ(send(peerA, "CANSHOWCURSOR"), "202\r\n");
    sim.screenSaver = false;
    clock.advance(5000);
    EXPECT_FALSE(core->ScrDisabled());
    core->Close();
}
