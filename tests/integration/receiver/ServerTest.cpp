// The receiver's command server over loopback, driven by a raw protocol client. The test thread
// plays the receiver's main thread: it pumps the core's message queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "RawClient.h"
#include "platform/sim/SimPlatform.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"

using namespace vx;
using vxtest::RawClient;

namespace {

struct Server : ::testing::Test {
    SimPlatform sim;
    SimInputCapture capture;
    SimCursorWindowFactory factory{sim, &sim};
    RecordingPointerImages images;
    ManualClock clock;
    std::unique_ptr<ReceiverCore> core;
    std::filesystem::path temp;
    int port = 0;

    void SetUp() override {
        sim.setSingleMonitor(1920, 1080);
        temp = std::filesystem::temp_directory_path() /
               ("vx_server_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(temp);
        ReceiverSettings s;
        s.TCPPort = 0;
        s.MasterFont = false;
        s.InstallSenderVersion = 1000050;
        s.TempDir = temp.string();
        core = std::make_unique<ReceiverCore>(
            ReceiverCore::Deps{sim, capture, factory, images, clock, nullptr, {}}, s);
        std::string err;
        ASSERT_TRUE(core->Start(&err)) << err;
        port = core->Server().port();
    }
    void TearDown() override {
        core->Close();
        core.reset();
        std::filesystem::remove_all(temp);
    }

    // Handles main-form messages until `done` holds (5 s at most).
    template <class Pred>
    bool pumpUntil(Pred done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            core->queue().processPending();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void pump() {
        pumpUntil([&] { return core->MsgWaitCount() == 0 && core->queue().pendingCount() == 0; });
    }

    RawClient connect(const char* from = "127.0.0.2") {
        RawClient c;
        EXPECT_TRUE(c.connect(port, from));
        EXPECT_EQ(c.readLine(), std::optional<std::string>("204"));
        return c;
    }
    void writeSetup(size_t bytes) {
        std::ofstream f(temp / "VXSetup.exe", std::ios::binary);
        for (size_t i = 0; i < bytes; ++i)
            f.put(static_cast<char>(i * 7));
    }
    std::string setupBytes() {
        std::ifstream f(temp / "VXSetup.exe", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    int events(SimEvent::Kind k) {
        int n = 0;
        for (auto& e : sim.events)
            n += e.kind == k;
        return n;
    }
};

}  // namespace

TEST_F(Server, ASenderWalksEveryCommand) {
    RawClient a = connect();
    ASSERT_TRUE(a.sendLine("VERSION 1.0.41"));
    EXPECT_EQ(a.readReply()->code, 201);
    EXPECT_EQ(a.readLine(), std::optional<std::string>("1.0.41"));
    EXPECT_EQ(a.command("REGISTER"), 200);
    EXPECT_EQ(a.command("CHANGECURSOR -1 255 Ann#32B ann pc 10"), 400);
    EXPECT_EQ(a.command("CANSHOWCURSOR"), 201);
    EXPECT_EQ(a.command("CANCHANGECURSOR"), 201);
    EXPECT_EQ(a.command("GETCURSORNAME"), 202);
    EXPECT_EQ(a.command("FORCECURSOR"), 202);
    EXPECT_EQ(a.command("CHECKREMOVED"), 206);

    // Lower-case command word; a label with "#32"; colour red at 12 points.
    EXPECT_EQ(a.command("addcursor 0 540 1920 1080 1 2 3 100 0 Two#32Words 255 12"), 902);
    pump();
    CursorWindow* w = core->VC().CursorAt(1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CursorName(), "Two Words");
    EXPECT_EQ(w->CursorColor(), 255);
    EXPECT_EQ(w->CursorFontSize(), 12);
    EXPECT_EQ(w->CursorIP(), "127.0.0.2");
    EXPECT_EQ(core->Status(), ssCursorsShown);
    auto entry = core->withClients([](ClientTable& t) { return *t.find("127.0.0.2"); });
    EXPECT_EQ(entry.Name, "Ann B");
    EXPECT_TRUE(entry.Active);

    // Runs of spaces between the fields.
    EXPECT_EQ(a.command("MOVECURSOR  1   -100    540"), 200);
    EXPECT_EQ(a.command("MOVECURSOR 1 -90 540"), 200);
    pump();
    const Point start = w->cursorPos();
    EXPECT_EQ(sim.pointer, start);
    EXPECT_EQ(a.command("MOVECURSORREL 1 10 -4"), 200);
    EXPECT_EQ(a.command("UPDATELOCAL 1 500 500"), 200);
    EXPECT_EQ(a.command("UpdateLocal 1 500 500"), 200);
    EXPECT_EQ(a.command("MOVECURSOR 1 501 500"), 200);
    pump();
    EXPECT_EQ(w->cursorPos(), (Point{start.x + 11, start.y - 4}));

    sim.clearEvents();
    EXPECT_EQ(a.command("MOUSEBUTTON 1 1 True"), 200);
    EXPECT_EQ(a.command("MOUSEBUTTON 1 1 0"), 200);
    EXPECT_EQ(a.command("MOUSEWHEEL 1 2048 -120"), 200);
    EXPECT_EQ(a.command("KEYACT 1 65 30 1"), 401);
    EXPECT_EQ(a.command("KEYACT -1 65 30 1 0"), 400);
    EXPECT_EQ(a.command("KEYACT 1 65 30 1 0"), 200);
    EXPECT_EQ(a.command("KEYACT 1 65 30 256 0"), 200);  // low 8 bits: up
    pump();
    EXPECT_EQ(events(SimEvent::Button), 2);
    EXPECT_EQ(events(SimEvent::Wheel), 1);
    EXPECT_EQ(events(SimEvent::Key), 2);

    EXPECT_EQ(a.command("CHANGECURSOR 1 65280 New#32Name ann pc 9"), 200);
    pump();
    EXPECT_EQ(w->CursorName(), "New Name");
    EXPECT_EQ(w->CursorColor(), 65280);

    // Back at the edge it came through: the next poll reports it and it goes.
    EXPECT_EQ(a.command("CHECKMOUSEEXIT 1"), 200);
    static_cast<SimCursorWindow*>(w)->requestSwitch(msRight, 27);
    ASSERT_TRUE(a.sendLine("CHECKMOUSEEXIT 1"));
    EXPECT_EQ(a.readReply()->code, 205);
    EXPECT_EQ(a.readLine(), std::optional<std::string>("27"));
    EXPECT_EQ(a.readLine(), std::optional<std::string>("3"));
    EXPECT_TRUE(pumpUntil([&] { return core->VC().CursorAt(1) == nullptr; }));
    EXPECT_EQ(a.command("CHECKREMOVED"), 206);

    // Switching back on the sender's side.
    EXPECT_EQ(a.command("ADDCURSOR 0 540 1920 1080 1 2 3 100 0"), 902);
    pump();
    EXPECT_EQ(a.command("DELCURSOR 1"), 200);
    const int early = a.command("CHECKREMOVED");
    EXPECT_TRUE(early == 206 || early == 207) << early;
    EXPECT_TRUE(pumpUntil([&] { return core->VC().CursorAt(1) == nullptr; }));
    EXPECT_EQ(a.command("CHECKREMOVED"), 206);

    // No setup file: 202 and the connection closes.
    ASSERT_TRUE(a.sendLine("GETUPDATE"));
    EXPECT_EQ(a.readReply()->code, 202);
    EXPECT_TRUE(a.closedByPeer());
}

TEST_F(Server, EmptyAndUnknownLines) {
    RawClient a = connect();
    ASSERT_TRUE(a.sendRaw("\r\n\n"));
    ASSERT_TRUE(a.sendLine("FOO  bar"));
    EXPECT_EQ(a.readLine(), std::optional<std::string>("400-Unknown Command"));
    EXPECT_EQ(a.readLine(), std::optional<std::string>("400 FOO  bar"));
    // NUL and bytes outside ASCII: the line comes back with "?" for each high byte.
    ASSERT_TRUE(a.sendRaw(std::string("FO\0O\xc3\xa4\r\n", 8)));
    EXPECT_EQ(a.readLine(), std::optional<std::string>("400-Unknown Command"));
    EXPECT_EQ(a.readLine(), std::optional<std::string>(std::string("400 FO\0O??", 10)));
    ASSERT_TRUE(a.sendLine("REGISTERED"));
    EXPECT_EQ(a.readReply()->lines.back(), "400 REGISTERED");
    EXPECT_TRUE(a.silent(50));
    EXPECT_EQ(a.command("REGISTER"), 200);
}

TEST_F(Server, VersionRulesAndTheSetupFile) {
    RawClient a = connect();
    ASSERT_TRUE(a.sendLine("VERSION 1.0.33"));
    EXPECT_EQ(a.readReply()->code, 201);
    EXPECT_EQ(a.readLine(), std::optional<std::string>("1.0.41"));
    EXPECT_EQ(a.command("VERSION 1.0.32"), 210);
    EXPECT_EQ(a.command("VERSION"), 202);

    writeSetup(1000);
    EXPECT_EQ(a.command("VERSION 1.0.32"), 202);  // nothing follows
    ASSERT_TRUE(a.sendLine("VERSION 1.0.33"));
    EXPECT_EQ(a.readReply()->code, 209);
    EXPECT_EQ(a.readLine(), std::optional<std::string>("1.0.41"));

    ASSERT_TRUE(a.sendLine("GETUPDATE"));
    EXPECT_EQ(a.readBytes(5), std::optional<std::string>("200\r\n"));
    EXPECT_EQ(a.readBytes(4), std::optional<std::string>(std::string("\0\0\x03\xe8", 4)));
    EXPECT_EQ(a.readBytes(1000), std::optional<std::string>(setupBytes()));
    EXPECT_EQ(a.command("REGISTER"), 200);  // still open
    EXPECT_EQ(core->Settings().MaxSenderVersion, 1000033);
}

TEST_F(Server, TheReceiversOwnAddressIsRefused) {
    for (const char* line : {"REGISTER", "ADDCURSOR 0 0 0 0 0 0 3 100 0"}) {
        RawClient self = connect("127.0.0.1");
        EXPECT_EQ(self.command(line), 402) << line;
        EXPECT_TRUE(self.closedByPeer()) << line;
    }
    pump();
    EXPECT_EQ(core->VC().CursorCount(), 1);
}

TEST_F(Server, ASilentSenderIsDroppedAfterFifteenSecondsAPollingOneIsNot) {
    RawClient a = connect("127.0.0.2");
    RawClient b = connect("127.0.0.3");
    EXPECT_EQ(a.command("CHANGECURSOR -1 1 A a a 8"), 400);
    EXPECT_EQ(b.command("CHANGECURSOR -1 1 B b b 8"), 400);
    pump();
    EXPECT_EQ(core->ClientsCount(), 2);
    for (int t = 1500; t <= 15000; t += 1500) {
        clock.advance(1500);
        EXPECT_EQ(b.command("CANSHOWCURSOR"), 201);
    }
    // 15 s of silence is not yet more than 15 s; the sweep at 20 s closes it.
    EXPECT_TRUE(a.silent(20));
    clock.advance(5000);
    EXPECT_TRUE(a.closedByPeer());
    EXPECT_EQ(b.command("CANSHOWCURSOR"), 201);
    EXPECT_TRUE(pumpUntil([&] { return core->ClientsCount() == 1; }));
    auto e = core->withClients([](ClientTable& t) { return *t.find("127.0.0.2"); });
    EXPECT_FALSE(e.Connected);
}

TEST_F(Server, SlotsRunOutAtNinetyNine) {
    RawClient a = connect();
    for (int slot = 1; slot <= 98; ++slot)
        ASSERT_EQ(a.command("ADDCURSOR 10 10 0 0 0 0 3 100 0"), 901 + slot);
    ASSERT_TRUE(a.sendLine("ADDCURSOR 10 10 0 0 0 0 3 100 0"));
    auto r = a.readReply();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 500);
    EXPECT_EQ(r->lines.front(), "500-Unknown Internal Error");
    pump();
    EXPECT_EQ(core->VC().CursorCount(), 99);
    EXPECT_EQ(a.command("CHECKREMOVED"), 207);
}

TEST_F(Server, AnotherPeersSlotAndSlotsThatDoNotExist) {
    RawClient a = connect("127.0.0.2");
    RawClient b = connect("127.0.0.3");
    EXPECT_EQ(a.command("CHANGECURSOR -1 1 A a a 8"), 400);
    EXPECT_EQ(b.command("CHANGECURSOR -1 1 B b b 8"), 400);
    EXPECT_EQ(a.command("ADDCURSOR 10 10 0 0 0 0 3 100 0"), 902);
    pump();
    const Point at = core->VC().CursorAt(1)->cursorPos();
    sim.clearEvents();
    for (const char* line :
         {"MOVECURSOR 1 900 900", "MOVECURSORREL 1 50 50", "KEYACT 1 65 0 1 0", "MOUSEBUTTON 1 1 1",
          "MOUSEWHEEL 1 2048 120", "DELCURSOR 1", "CHECKMOUSEEXIT 1", "MOVECURSOR 0 5 5",
          "DELCURSOR 0", "MOVECURSOR 57 1 1", "DELCURSOR 99999", "CHECKMOUSEEXIT 12",
          "MOUSEBUTTON 2147483647 1 1", "UPDATELOCAL 98 1 1"})
        EXPECT_EQ(b.command(line), 200) << line;
    EXPECT_EQ(b.command("MOVECURSOR 99999999999 1 1"), 400);  // not a number: slot -1
    EXPECT_EQ(b.command("CHECKREMOVED"), 206);
    pump();
    ASSERT_NE(core->VC().CursorAt(1), nullptr);
    EXPECT_EQ(core->VC().CursorAt(1)->cursorPos(), at);
    EXPECT_TRUE(sim.events.empty());
}

TEST_F(Server, TheDisabledServerStillTalks) {
    writeSetup(10);
    core->SetServerDisabled(true);
    RawClient a = connect();
    EXPECT_EQ(a.command("CANSHOWCURSOR"), 202);
    EXPECT_EQ(a.command("ADDCURSOR 0 0 0 0 0 0 3 100 0"), 402);
    EXPECT_EQ(a.command("MOVECURSOR 1 1 1"), 402);
    EXPECT_EQ(a.command("REGISTER"), 200);
    ASSERT_TRUE(a.sendLine("VERSION 1.0.41"));
    EXPECT_EQ(a.readReply()->code, 209);
    EXPECT_EQ(a.readLine(), std::optional<std::string>("1.0.41"));
    ASSERT_TRUE(a.sendLine("GETUPDATE"));
    EXPECT_EQ(a.readBytes(5 + 4 + 10)->substr(0, 5), "200\r\n");
    EXPECT_EQ(a.command("FORCECURSOR"), 202);
}

TEST_F(Server, ASenderDroppedMidDragLeavesNoButtonDown) {
    RawClient a = connect();
    EXPECT_EQ(a.command("CHANGECURSOR -1 1 A a a 8"), 400);
    EXPECT_EQ(a.command("ADDCURSOR 10 10 0 0 0 0 3 100 0"), 902);
    EXPECT_EQ(a.command("MOUSEBUTTON 1 1 1"), 200);
    pump();
    ASSERT_TRUE(core->VC().AnyButtonDown());
    sim.clearEvents();
    a.close();
    ASSERT_TRUE(pumpUntil([&] { return core->VC().CursorAt(1) == nullptr; }));
    ASSERT_EQ(events(SimEvent::Button), 1);
    EXPECT_FALSE(sim.events.back().down);
    EXPECT_FALSE(core->VC().AnyButtonDown());
}

TEST_F(Server, OverLongLinesCloseWithoutAReply) {
    for (const std::string& bad :
         {std::string(16385, 'x') + "\r\n", std::string(40000, 'y'), std::string(16385, '\0')}) {
        RawClient a = connect();
        ASSERT_TRUE(a.sendRaw(bad));
        EXPECT_TRUE(a.closedByPeer());
    }
    RawClient ok = connect();
    ASSERT_TRUE(ok.sendRaw("CANSHOWCURSOR " + std::string(16384 - 14, 'z') + "\r\n"));
    EXPECT_EQ(ok.readReply()->code, 201);
}

TEST_F(Server, BadPeersNeverHoldUpARegisteredSender) {
    RawClient sender = connect("127.0.0.2");
    EXPECT_EQ(sender.command("CHANGECURSOR -1 1 A a a 8"), 400);
    EXPECT_EQ(sender.command("ADDCURSOR 10 10 0 0 0 0 3 100 0"), 902);
    const int base = core->ConnectCount();

    // A thousand idle connections, one that stops mid-line, one that never reads its replies,
    // and one that sends noise.
    std::vector<RawClient> idle(1000);
    for (auto& c : idle)
        ASSERT_TRUE(c.connect(port, "127.0.0.4"));
    RawClient dropper = connect("127.0.0.5");
    ASSERT_TRUE(dropper.sendRaw("MOVECURSOR 1 2"));
    dropper.close();
    RawClient deaf = connect("127.0.0.6");
    std::string flood;
    for (int i = 0; i < 20000; ++i)
        flood += "CANSHOWCURSOR\r\n";
    std::thread floodThread([&] { deaf.sendRaw(flood); });
    RawClient noise = connect("127.0.0.7");
    std::string junk;
    uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(x >> 24));
    }
    noise.sendRaw(junk);

    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(sender.command("MOVECURSORREL 1 1 0"), 200) << i;
    EXPECT_TRUE(pumpUntil([&] { return core->ConnectCount() >= base + 1000; }));
    idle.clear();
    deaf.close();
    floodThread.join();
    noise.close();
    EXPECT_TRUE(pumpUntil([&] { return core->ConnectCount() == base; }));
    EXPECT_EQ(sender.command("CANSHOWCURSOR"), 201);
}

TEST_F(Server, APortChangeMovesTheServer) {
    RawClient a = connect();
    // A free port: ask the system for one.
    int other;
    {
        RawClient probe;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        other = ntohs(addr.sin_port);
        ::close(fd);
    }
    ASSERT_TRUE(core->SetTCPPort(other));
    EXPECT_TRUE(a.closedByPeer());
    EXPECT_EQ(core->Server().port(), other);
    port = other;
    RawClient b = connect();
    EXPECT_EQ(b.command("REGISTER"), 200);
    EXPECT_TRUE(core->SetTCPPort(other));  // the same port: nothing changes
    EXPECT_EQ(b.command("REGISTER"), 200);
}

TEST_F(Server, DisconnectPeerClosesTheFirstConnectionOfThatAddress) {
    RawClient first = connect("127.0.0.2");
    RawClient second = connect("127.0.0.2");
    core->DisconnectPeer("127.0.0.2");
    EXPECT_TRUE(first.closedByPeer());
    EXPECT_EQ(second.command("REGISTER"), 200);
}

TEST_F(Server, ClosingEndsEveryConnectionAndHandlesWhatTheyOwe) {
    RawClient a = connect();
    EXPECT_EQ(a.command("CHANGECURSOR -1 1 A a a 8"), 400);
    EXPECT_EQ(a.command("ADDCURSOR 10 10 0 0 0 0 3 100 0"), 902);
    core->Close();
    EXPECT_TRUE(a.closedByPeer());
    EXPECT_EQ(core->MsgWaitCount(), 0);
    EXPECT_EQ(core->ClientsCount(), 0);
    EXPECT_EQ(core->ConnectCount(), 0);
    EXPECT_NE(core->VC().CursorAt(1), nullptr);  // the ADDCURSOR owed was carried out
}

TEST(ServerStart, ATakenPortLeavesTheReceiverRunningWithoutSenders) {
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len);
    const int taken = ntohs(addr.sin_port);

    SimPlatform sim;
    SimInputCapture capture;
    SimCursorWindowFactory factory{sim, &sim};
    RecordingPointerImages images;
    ManualClock clock;
    ReceiverSettings s;
    s.TCPPort = taken;
    ReceiverCore core({sim, capture, factory, images, clock, nullptr, {}}, s);
    std::string err;
    EXPECT_FALSE(core.Start(&err));
    EXPECT_NE(err.find("bind"), std::string::npos) << err;
    EXPECT_FALSE(core.Server().active());
    EXPECT_EQ(core.HookThreadId(), capture.threadId);
    // The sweep still runs: it notices the screen saver.
    sim.screenSaver = true;
    clock.advance(5000);
    EXPECT_TRUE(core.ScrDisabled());
    // Once the port is free, a port change brings the server up.
    ::close(blocker);
    EXPECT_TRUE(core.SetTCPPort(taken));
    RawClient c;
    ASSERT_TRUE(c.connect(taken));
    EXPECT_EQ(c.readLine(), std::optional<std::string>("204"));
    core.Close();
}
