// The main form's connection operations with a real connection thread: stopping it while it
// waits for the main form, and the label the receiver's operator sets.
#include <gtest/gtest.h>

#include <chrono>

#include "integration/sender/RawServer.h"
#include "platform/sim/SimPlatform.h"
#include "sender/SenderCore.h"
#include "unit/sender/SenderTestSupport.h"

namespace vx {
namespace {

using test::RawConn;
using test::RawServer;

class CoreConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SenderCoreSettings s;
        s.ConnectPauseMs = 0;
        s.Timings.commandWaitMs = 30;
        s.Timings.failPauseMs = 20;
        s.Timings.versionPauseMs = 20;
        core = std::make_unique<SenderCore>(plat, cap, clock, queue, ui, s);
        queue.setHandler([this](const Message& m) { return core->handleMessage(m); });
    }
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            queue.waitAndProcess(2);
        }
        return true;
    }
    bool OtherSeen(uint32_t msg) {
        for (const auto& m : ui.otherMessages()) {
            if (m.msg == msg)
                return true;
        }
        return false;
    }

    SimPlatform plat;
    SimInputCapture cap;
    ManualClock clock;
    MessageQueue queue;
    test::RecordingUi ui;
    std::unique_ptr<SenderCore> core;
};

TEST_F(CoreConnectionTest, DisconnectWhileTheThreadWaitsForTheMainFormReturns) {
    RawServer srv([](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
        c.sendLine("202");
        c.readLine();
    });
    core->ConnectToReceiver("127.0.0.1", srv.port());
    // The update question arrives; the shell would ask the user. Nobody answers.
    ASSERT_TRUE(PumpUntil([&] { return OtherSeen(MSG_TCP_UPDATE_QUESTION); }));
    const auto start = std::chrono::steady_clock::now();
    core->DisconnectFromReceiver();  // no message is handled meanwhile
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(core->TCPClient(), nullptr);
    EXPECT_EQ(core->LastIP(), "");
    EXPECT_EQ(core->LastPort(), 0);
    queue.processPending();  // the abandoned consent query is harmless now
    EXPECT_TRUE(ui.logged("TCP: Disconnected from receiver [user mode]"));
}

TEST_F(CoreConnectionTest, SameAddressLeavesTheRunningThreadAlone) {
    RawServer srv([](RawConn& c, int) { c.readLine(); });
    core->ConnectToReceiver("127.0.0.1", srv.port());
    TTCPClientThread* first = core->TCPClient();
    core->ConnectToReceiver("127.0.0.1", srv.port());
    EXPECT_EQ(core->TCPClient(), first);
    EXPECT_TRUE(ui.logged("TCP: Connecting to receiver 127.0.0.1:"));
    core->DisconnectFromReceiver();
}

TEST_F(CoreConnectionTest, NoConnectionWhileTheSessionIsLockedOrTheScreenSaverRuns) {
    RawServer srv([](RawConn& c, int) { c.readLine(); });
    for (int i = 0; i < 2; ++i) {
        core->SetSessionLocked(i == 0);
        core->SetScreenRunning(i == 1);
        core->ConnectToReceiver("127.0.0.1", srv.port());
        EXPECT_EQ(core->TCPClient(), nullptr);
        EXPECT_EQ(core->LastIP(), "");
    }
    // Once unlocked, the same address is tried again.
    core->SetScreenRunning(false);
    core->ConnectToReceiver("127.0.0.1", srv.port());
    EXPECT_NE(core->TCPClient(), nullptr);
    core->DisconnectFromReceiver();
}

TEST_F(CoreConnectionTest, OperatorLabelBecomesTheCursorName) {
    RawServer srv([](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
        c.sendLine("201");
        c.sendLine("1.0.41");
        c.readLine();
        c.sendLine("200");
        bool sent = false;
        for (;;) {
            std::string l = c.readLine();
            if (c.closed())
                return;
            if (l == "GETCURSORNAME" && !sent) {
                sent = true;
                c.sendLine("201");
                c.sendLine("Bob Smith");
            } else if (l == "CANSHOWCURSOR" || l == "CANCHANGECURSOR" || l == "FORCECURSOR" ||
                       l == "GETCURSORNAME") {
                c.sendLine(l == "FORCECURSOR" || l == "GETCURSORNAME" ? "202" : "201");
            } else {
                c.sendLine("200");
            }
        }
    });
    core->ConnectToReceiver("127.0.0.1", srv.port());
    ASSERT_TRUE(PumpUntil([&] { return !ui.names.empty(); }));
    EXPECT_EQ(ui.names.front(), "Bob Smith");
    EXPECT_EQ(core->Settings().CursorName, "Bob Smith");
    EXPECT_EQ(core->Status(), csConnected);
    core->DisconnectFromReceiver();
}

}  // namespace
}  // namespace vx
