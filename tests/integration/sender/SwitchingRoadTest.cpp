// The sender's core and connection thread against the real receiver core and command server,
// both on simulated desktops, over loopback. One test thread plays both main threads, so every
// check reads a settled state. The sender connects from 127.0.0.2: a peer on the receiver's own
// address would be refused.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/sim/SimPlatform.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"
#include "sender/SenderCore.h"
#include "unit/sender/SenderTestSupport.h"

namespace vx {
namespace {

constexpr const char* kSenderAddress = "127.0.0.2";

class SwitchingRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recvPlat.setSingleMonitor(1920, 1080);
        sendPlat.setSingleMonitor(1920, 1080);
        ReceiverSettings rs;
        rs.TCPPort = 0;
        recv = std::make_unique<ReceiverCore>(
            ReceiverCore::Deps{recvPlat, recvCap, windows, images, recvClock, nullptr,
                               [this] { recvClock.advance(1); }},
            rs);
        std::string error;
        ASSERT_TRUE(recv->Start(&error)) << error;

        SenderCoreSettings s;
        s.CursorName = "Ann";
        s.LocalAddress = kSenderAddress;
        s.ConnectPauseMs = 0;
        s.Timings.failPauseMs = 50;
        s.Timings.commandWaitMs = 100;  // polls of the receiver's flags come quicker
        send = std::make_unique<SenderCore>(sendPlat, sendCap, sendClock, sendQueue, ui, s);
        sendCap.setHook(&sendQueue);
        send->SetHookThreadId(sendCap.threadId);
        sendQueue.setHandler([this](const Message& m) { return send->handleMessage(m); });
        send->ConnectToReceiver("127.0.0.1", recv->Server().port());
        ASSERT_TRUE(PumpUntil(
            [&] { return send->Status() == csConnected && Entry() && Entry()->Name == "Ann"; }));
    }
    void TearDown() override {
        if (send)
            send->DisconnectFromReceiver();
        send.reset();
        if (recv)
            recv->Close();
    }

    // Runs both main loops until pred holds (false after 5 s).
    bool PumpUntil(const std::function<bool()>& pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            recv->queue().waitAndProcess(1);
            sendQueue.processPending();
        }
        return true;
    }
    // Runs both loops for a while (for "nothing happens" checks).
    void PumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            recv->queue().waitAndProcess(1);
            sendQueue.processPending();
        }
    }
    void Post(uint32_t msg, intptr_t w = 0, intptr_t l = 0) {
        sendQueue.postMessage(Message{msg, w, l, nullptr});
        sendQueue.processPending();
    }
    // The hook reports a position the (hidden) sender pointer moved to.
    void MoveSender(int x, int y) {
        sendPlat.pointer = {x, y};
        Post(MSG_HOOK_SENDER_POS, x, y);
    }
    const TClientData* Entry() {
        for (const auto& c : recv->Clients()) {
            if (c.IP == kSenderAddress)
                return &(entry_ = c);
        }
        return nullptr;
    }
    void SetRights(const std::function<void(TClientData&)>& f) {
        recv->withClients([&](ClientTable& t) {
            const int i = t.FindClientByIP(kSenderAddress);
            ASSERT_GE(i, 0);
            f(t[static_cast<size_t>(i)]);
        });
    }
    SimCursorWindow* RemoteCursor() {
        return dynamic_cast<SimCursorWindow*>(recv->VC().CursorAt(send->CurInd()));
    }
    bool GoRemoteByHotkey(Point at) {
        MoveSender(at.x, at.y);
        Post(WM_HOTKEY);
        return PumpUntil([&] { return send->CurInd() > 0 && RemoteCursor(); });
    }
    bool ReceiverHas(SimEvent::Kind kind, const std::function<bool(const SimEvent&)>& match) {
        for (const auto& e : recvPlat.events) {
            if (e.kind == kind && match(e))
                return true;
        }
        return false;
    }

    SimPlatform recvPlat;
    SimInputCapture recvCap;
    SimCursorWindowFactory windows{recvPlat, &recvPlat};
    RecordingPointerImages images;
    ManualClock recvClock;
    std::unique_ptr<ReceiverCore> recv;

    SimPlatform sendPlat;
    SimInputCapture sendCap;
    ManualClock sendClock;
    MessageQueue sendQueue;
    test::RecordingUi ui;
    std::unique_ptr<SenderCore> send;
    TClientData entry_;
};

TEST_F(SwitchingRoadTest, EdgePushMovesClicksKeysAndExitAtTheReturnEdge) {
    // A push into the left edge at the switch speed, resting for SwitchTime.
    MoveSender(100, 540);
    MoveSender(0, 540);
    sendClock.advance(100);
    ASSERT_TRUE(PumpUntil([&] { return send->CurInd() > 0 && RemoteCursor(); }));
    EXPECT_EQ(send->Status(), csRemote);
    EXPECT_EQ(ui.blanks, 1);
    EXPECT_EQ(recv->VC().ActiveCursorIndex(), send->CurInd());
    // A sender leaving by its left edge enters at the receiver's right edge.
    const Point entered = recvPlat.pointer;
    EXPECT_GE(entered.x, 1900);

    // The hidden pointer sits on the edge it was pushed into: the first report re-centres it.
    MoveSender(1, 540);
    EXPECT_EQ(sendPlat.pointer, (Point{960, 540}));
    // Move left first, then three reports of +2, +3, -1 in one tick: one move of 4.
    MoveSender(860, 540);
    sendClock.advance(1);
    ASSERT_TRUE(PumpUntil([&] { return recvPlat.pointer.x != entered.x; }));
    const Point before = recvPlat.pointer;
    const size_t sentBefore = ui.log.size();
    MoveSender(862, 540);
    MoveSender(865, 540);
    MoveSender(864, 540);
    sendClock.advance(1);
    ASSERT_TRUE(PumpUntil([&] { return recvPlat.pointer != before; }));
    EXPECT_EQ(recvPlat.pointer, (Point{before.x + 4, before.y}));
    int sends = 0;
    for (size_t i = sentBefore; i < ui.log.size(); ++i)
        sends += ui.log[i].rfind("Sending mouse position", 0) == 0;
    EXPECT_EQ(sends, 1);

    // Into the recentering band: the hidden pointer jumps back, the receiver's does not.
    const Point steady = recvPlat.pointer;
    MoveSender(1900, 540);
    EXPECT_EQ(sendPlat.pointer, (Point{960, 540}));
    sendClock.advance(1);
    PumpFor(50);
    EXPECT_EQ(recvPlat.pointer, steady);
    MoveSender(950, 540);
    sendClock.advance(1);
    ASSERT_TRUE(PumpUntil([&] { return recvPlat.pointer != steady; }));
    EXPECT_EQ(recvPlat.pointer, (Point{steady.x - 10, steady.y}));

    // A click and a key.
    Post(MSG_HOOK_BUTTON, 1, 1);
    Post(MSG_HOOK_BUTTON, 1, 0);
    Post(MSG_HOOK_KEY, 65 | (1 << 16), 30);
    Post(MSG_HOOK_KEY, 65, 30);
    ASSERT_TRUE(PumpUntil([&] {
        return ReceiverHas(SimEvent::Button, [](const SimEvent& e) { return !e.down; }) &&
               ReceiverHas(SimEvent::Key, [](const SimEvent& e) { return e.vk == 65 && !e.down; });
    }));
    EXPECT_TRUE(
        ReceiverHas(SimEvent::Button, [](const SimEvent& e) { return e.button == 1 && e.down; }));

    // The cursor is moved against the receiver's return edge (its right side) at 25 %: the next
    // exit poll brings control back, the pointer appearing on the sender's left edge.
    const int slot = send->CurInd();
    ASSERT_TRUE(RemoteCursor()->requestSwitch(msRight, 25));
    ASSERT_TRUE(PumpUntil([&] { return send->CurInd() == -1; }));
    EXPECT_EQ(sendPlat.pointer, (Point{0, 270}));
    EXPECT_EQ(ui.resets, 1);
    EXPECT_FALSE(send->MouseTimerActive());
    EXPECT_TRUE(PumpUntil([&] { return recv->VC().CursorAt(slot) == nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return send->Status() == csConnected; }));
}

TEST_F(SwitchingRoadTest, HotkeyOutAndBackRestoresThePointer) {
    ASSERT_TRUE(GoRemoteByHotkey({500, 400}));
    const int slot = send->CurInd();
    MoveSender(700, 450);
    sendClock.advance(1);
    Post(WM_HOTKEY);
    EXPECT_EQ(sendPlat.pointer, (Point{500, 400}));
    ASSERT_TRUE(PumpUntil([&] { return !send->CheckRemoved(); }));
    EXPECT_EQ(recv->VC().CursorAt(slot), nullptr);
    // And out again.
    ASSERT_TRUE(GoRemoteByHotkey({600, 600}));
}

TEST_F(SwitchingRoadTest, ForcedCursorOnAndOff) {
    MoveSender(300, 300);
    SetRights([](TClientData& c) { c.ForceActive = true; });
    ASSERT_TRUE(PumpUntil([&] { return send->CurInd() > 0; }));
    EXPECT_TRUE(send->IsForcedCursor());
    Post(WM_HOTKEY);  // cannot end a forced cursor
    EXPECT_GT(send->CurInd(), 0);
    MoveSender(800, 800);
    SetRights([](TClientData& c) { c.ForceActive = false; });
    ASSERT_TRUE(PumpUntil([&] { return send->CurInd() == -1; }));
    EXPECT_EQ(sendPlat.pointer, (Point{300, 300}));
}

TEST_F(SwitchingRoadTest, RefusedCursorBlocksSwitching) {
    SetRights([](TClientData& c) { c.CanActivate = false; });
    ASSERT_TRUE(PumpUntil([&] { return send->Status() == csRefused; }));
    MoveSender(500, 500);
    Post(WM_HOTKEY);
    PumpFor(100);
    EXPECT_EQ(send->CurInd(), -1);
    SetRights([](TClientData& c) { c.CanActivate = true; });
    ASSERT_TRUE(PumpUntil([&] { return send->Status() == csConnected; }));
    ASSERT_TRUE(GoRemoteByHotkey({500, 500}));
}

TEST_F(SwitchingRoadTest, DroppedConnectionDuringRemoteModeReturnsControlAndReconnects) {
    ASSERT_TRUE(GoRemoteByHotkey({500, 400}));
    MoveSender(800, 300);
    recv->DisconnectPeer(kSenderAddress);
    ASSERT_TRUE(PumpUntil([&] { return send->Status() == csNotConnected; }));
    EXPECT_EQ(send->CurInd(), -1);
    EXPECT_FALSE(send->MouseTimerActive());
    EXPECT_EQ(ui.resets, 1);
    EXPECT_EQ(sendPlat.pointer, (Point{500, 400}));
    ASSERT_TRUE(PumpUntil([&] { return send->Status() == csConnected; }));
    ASSERT_TRUE(GoRemoteByHotkey({500, 400}));
}

}  // namespace
}  // namespace vx
