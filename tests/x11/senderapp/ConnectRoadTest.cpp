// The connect road: the real Vellox_Sender on its own Xvfb desktop and home connects over
// loopback (from its own address, 127.0.0.2) to a receiver core in this test process, and a
// push of the pointer against the sender's left edge puts its cursor on the receiver's
// desktop, entering at the receiver's right edge.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/sim/SimPlatform.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"
#include "shared/Clock.h"
#include "x11/common/XvfbSession.h"
#include "x11/senderapp/SenderTestHome.h"

// Qt after the receiver's headers: its "slots" keyword would rename a field there.
#include "platform/posix/HandOver.h"

// Xlib last: its macros (Status, Bool) clash with Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vx {
namespace {

using test::ProgramProcess;
using test::SenderHome;
using test::XvfbSession;

constexpr const char* kSenderAddress = "127.0.0.2";

class ConnectRoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recvPlat.setSingleMonitor(1920, 1080);
        ReceiverSettings rs;
        rs.TCPPort = 0;
        recv = std::make_unique<ReceiverCore>(
            ReceiverCore::Deps{recvPlat, recvCap, windows, images, recvClock, nullptr,
                               [this] { recvClock.advance(1); }},
            rs);
        std::string error;
        ASSERT_TRUE(recv->Start(&error)) << error;

        session = std::make_unique<XvfbSession>();
        home = std::make_unique<SenderHome>(
            "[Dialogs]\nShowVMWarn=0\nShowBeginnerInfo=0\n[Network]\nIP=127.0.0.1\nPort=" +
            std::to_string(recv->Server().port()) +
            "\n[Mouse]\nName=Ann\nSwitchOnSide=1\n[Expert]\nSwitchSpeed=3\nSwitchTime=100\n");
        dpy = XOpenDisplay(session->display().c_str());
        ASSERT_NE(dpy, nullptr);
    }
    void TearDown() override {
        if (sender && sender->running()) {
            HandOverRequest r;
            r.kind = HandOverRequest::Close;
            sendHandOver("Vellox_Sender", r, 5000, home->runDir());
            EXPECT_EQ(sender->waitExit(10000), 0);
        }
        sender.reset();
        if (dpy)
            XCloseDisplay(dpy);
        if (recv)
            recv->Close();
    }

    // Runs the receiver's main loop until pred holds.
    bool PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            recv->queue().waitAndProcess(5);
        }
        return true;
    }
    bool SenderRegistered() {
        for (const auto& c : recv->Clients()) {
            if (c.IP == kSenderAddress && c.Name == "Ann")
                return true;
        }
        return false;
    }
    // Pointer motion as a person makes it: through XTest, which the capture accepts here.
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
        XFlush(dpy);
    }

    SimPlatform recvPlat;
    SimInputCapture recvCap;
    SimCursorWindowFactory windows{recvPlat, &recvPlat};
    RecordingPointerImages images;
    ManualClock recvClock;
    std::unique_ptr<ReceiverCore> recv;

    std::unique_ptr<XvfbSession> session;
    std::unique_ptr<SenderHome> home;
    Display* dpy = nullptr;
    std::unique_ptr<ProgramProcess> sender;
};

TEST_F(ConnectRoadTest, EdgePushPutsTheCursorOnTheReceiver) {
    auto env = home->Env(session->display());
    env["VXKEY_ACCEPT_XTEST"] = "1";
    sender = std::make_unique<ProgramProcess>(
        VX_SENDER_PROGRAM,
        std::vector<std::string>{"-debug", std::string("-bind=") + kSenderAddress}, env,
        home->root() + "/sender.txt");
    ASSERT_TRUE(PumpUntil([&] { return SenderRegistered(); }, 20000))
        << test::ReadFile(home->root() + "/sender.txt") << home->DebugLog();
    EXPECT_EQ(recv->VC().CursorCount(), 1);  // the local cursor only

    // A push into the left edge of the left monitor, then rest there.
    CursorWindow* remote = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            MoveTo(300, 500);
            recv->queue().waitAndProcess(20);
            MoveTo(0, 500);
            for (int i = 0; i < 30; ++i)
                recv->queue().waitAndProcess(10);
            remote = recv->VC().ActiveCursorIndex() > 0 ? recv->VC().ActiveCursor() : nullptr;
            return remote != nullptr;
        },
        20000))
        << home->DebugLog();
    EXPECT_EQ(recv->VC().CursorCount(), 2);
    // It enters at the receiver's right edge, the side that faces the sender's left edge.
    EXPECT_GE(remote->cursorPos().x, 1900);
    EXPECT_TRUE(test::waitUntil(
        [&] { return home->DebugLog().find("Activating cursor:") != std::string::npos; }, 5000));
}

}  // namespace
}  // namespace vx
