// The vxkey input-capture component on Xvfb: raw events become the hook messages, the mode
// messages switch the grabs, the programs' own injections stay out.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>

#include <condition_variable>
#include <mutex>

#include "platform/x11/X11InputCapture.h"
#include "platform/x11/X11Platform.h"
#include "platform/x11/vxkey/vxkey.h"
#include "x11/common/TestWindow.h"
#include "x11/common/XvfbSession.h"

using namespace vx;
using vx::test::TestWindow;
using vx::test::waitUntil;
using vx::test::XvfbSession;

namespace {

// Records what the capture thread posts.
class Recorder : public MessageTarget {
  public:
    bool postMessage(Message m) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(m);
        return true;
    }
    intptr_t sendMessage(Message m) override {
        postMessage(std::move(m));
        return 0;
    }
    std::vector<Message> take() {
        std::lock_guard lock(mutex_);
        auto out = std::move(messages_);
        messages_.clear();
        return out;
    }
    // Waits until n messages of the number arrived; returns all messages of that number.
    std::vector<Message> waitFor(uint32_t msg, size_t n, int timeoutMs = 5000) {
        std::vector<Message> out;
        waitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                out.clear();
                for (const auto& m : messages_)
                    if (m.msg == msg)
                        out.push_back(m);
                return out.size() >= n;
            },
            timeoutMs);
        return out;
    }

  private:
    std::mutex mutex_;
    std::vector<Message> messages_;
};

bool threadExists(uint64_t tid) {
    return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

}  // namespace

class CaptureTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = new XvfbSession();
        platform_ = X11Platform::create().release();
        dpy_ = XOpenDisplay(nullptr);
    }
    static void TearDownTestSuite() {
        if (dpy_)
            XCloseDisplay(dpy_);
        delete platform_;
        delete session_;
        dpy_ = nullptr;
        platform_ = nullptr;
        session_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(platform_, nullptr);
        X11InputCapture::setAcceptXTest(true);
        capture_ = std::make_unique<X11InputCapture>();
        tid_ = capture_->setHook(&rec_);
        ASSERT_NE(tid_, 0u);
        // The thread has selected its events once it answers the first thread message.
        capture_->postThreadMessage(tid_, MSG_CAPTURE_SET_HOTKEY, 0, 0);
        ASSERT_EQ(rec_.waitFor(MSG_HOOK_KEYNOTICE, 1).size(), 1u);
        rec_.take();
    }
    void TearDown() override {
        capture_.reset();
        X11InputCapture::setAcceptXTest(false);
    }

    // Input as a test injects it: through XTest on the test's own connection.
    void motion(int x, int y) {
        XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
        XSync(dpy_, False);
    }
    void button(unsigned b, bool down) {
        XTestFakeButtonEvent(dpy_, b, down, CurrentTime);
        XSync(dpy_, False);
    }
    void key(unsigned keycode, bool down) {
        XTestFakeKeyEvent(dpy_, keycode, down, CurrentTime);
        XSync(dpy_, False);
    }
    bool pointerGrabbedByOthers() {
        const int r = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, 0, GrabModeAsync,
                                   GrabModeAsync, 0, 0, CurrentTime);
        if (r == GrabSuccess)
            XUngrabPointer(dpy_, CurrentTime);
        XSync(dpy_, False);
        return r == AlreadyGrabbed;
    }
    Point queryPointer() {
        Window r, c;
        int x = 0, y = 0, wx, wy;
        unsigned m;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &r, &c, &x, &y, &wx, &wy, &m);
        return {x, y};
    }

    static XvfbSession* session_;
    static X11Platform* platform_;
    static Display* dpy_;
    Recorder rec_;
    std::unique_ptr<X11InputCapture> capture_;
    uint64_t tid_ = 0;
};
XvfbSession* CaptureTest::session_ = nullptr;
X11Platform* CaptureTest::platform_ = nullptr;
Display* CaptureTest::dpy_ = nullptr;

TEST_F(CaptureTest, VersionThreadIdAndQuit) {
    EXPECT_EQ(capture_->version(), "1.0.41");
    EXPECT_EQ(capture_->version(), kInputCaptureVersion);
    EXPECT_TRUE(threadExists(tid_));
    EXPECT_NE(tid_, static_cast<uint64_t>(getpid()));
    EXPECT_TRUE(capture_->postThreadMessage(tid_, WM_QUIT, 0, 0));
    EXPECT_TRUE(waitUntil([&] { return !threadExists(tid_); }));
    EXPECT_TRUE(
        waitUntil([&] { return !capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 1, 0); }));
    EXPECT_FALSE(capture_->postThreadMessage(tid_ + 100000, MSG_CAPTURE_REMOTE, 1, 0));
    EXPECT_EQ(SetHook(nullptr), 0u);
}

TEST_F(CaptureTest, PointerButtonsAndWheelBecomeMessages) {
    motion(500, 400);
    auto pos = rec_.waitFor(MSG_HOOK_SENDER_POS, 1);
    ASSERT_FALSE(pos.empty());
    EXPECT_EQ(pos.back().wParam, 500);
    EXPECT_EQ(pos.back().lParam, 400);
    rec_.take();

    struct Case {
        unsigned xButton;
        uint32_t msg;
        intptr_t wParam, lParam;  // of the press
    } cases[] = {
        {1, MSG_HOOK_BUTTON, 1, 1},        {3, MSG_HOOK_BUTTON, 2, 1},
        {2, MSG_HOOK_BUTTON, 4, 1},        {4, MSG_HOOK_WHEEL, 0x0800, 120},
        {5, MSG_HOOK_WHEEL, 0x0800, -120}, {6, MSG_HOOK_WHEEL, 0x1000, -120},
        {7, MSG_HOOK_WHEEL, 0x1000, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xButton);
        button(c.xButton, true);
        button(c.xButton, false);
        const size_t expected = c.msg == MSG_HOOK_BUTTON ? 2 : 1;  // the wheel has no release
        auto got = rec_.waitFor(c.msg, expected);
        ASSERT_EQ(got.size(), expected);
        EXPECT_EQ(got[0].wParam, c.wParam);
        EXPECT_EQ(got[0].lParam, c.lParam);
        if (expected == 2) {
            EXPECT_EQ(got[1].wParam, c.wParam);
            EXPECT_EQ(got[1].lParam, 0);
        }
        rec_.take();
    }
}

TEST_F(CaptureTest, KeysCarryVirtualKeyScanCodeAndFlags) {
    struct Case {
        KeySym sym;
        intptr_t vk, scan, extended;
    } cases[] = {
        {XK_a, 0x41, 0x1E, 0},         {XK_Return, 0x0D, 0x1C, 0},    {XK_KP_Enter, 0x0D, 0x1C, 1},
        {XK_Control_R, 0xA3, 0x1D, 1}, {XK_Shift_L, 0xA0, 0x2A, 0},   {XK_Left, 0x25, 0x4B, 1},
        {XK_F12, 0x7B, 0x58, 0},       {XK_semicolon, 0xBA, 0x27, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(XKeysymToString(c.sym));
        const ::KeyCode kc = XKeysymToKeycode(dpy_, c.sym);
        ASSERT_NE(kc, 0);
        key(kc, true);
        key(kc, false);
        auto got = rec_.waitFor(MSG_HOOK_KEY, 2);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].wParam, c.vk | (1 << 16));
        EXPECT_EQ(got[0].lParam, c.scan | (c.extended << 16));
        EXPECT_EQ(got[1].wParam, c.vk);
        EXPECT_EQ(got[1].lParam, got[0].lParam);
        rec_.take();
    }
}

TEST_F(CaptureTest, XTestInputIsIgnoredWithoutTheTestSwitchAndOwnInjectionsNeverCount) {
    // The programs' own injections (through the platform) do not come back.
    ASSERT_TRUE(platform_->movePointer({700, 300}));
    ASSERT_TRUE(platform_->sendButton(mbRight, true));
    ASSERT_TRUE(platform_->sendButton(mbRight, false));
    ASSERT_TRUE(platform_->sendKey(0x41, 0, true, false));
    ASSERT_TRUE(platform_->sendKey(0x41, 0, false, false));
    // A test's own input afterwards does (so the capture has read everything before it).
    motion(710, 310);
    auto pos = rec_.waitFor(MSG_HOOK_SENDER_POS, 1);
    ASSERT_FALSE(pos.empty());
    EXPECT_EQ(pos.back().wParam, 710);
    for (const auto& m : rec_.take())
        EXPECT_TRUE(m.msg == MSG_HOOK_SENDER_POS && m.wParam == 710) << m.msg << " " << m.wParam;

    // The normal state: XTest input is somebody's injection, not the user.
    X11InputCapture::setAcceptXTest(false);
    motion(720, 320);
    button(1, true);
    button(1, false);
    key(XKeysymToKeycode(dpy_, XK_b), true);
    key(XKeysymToKeycode(dpy_, XK_b), false);
    // Nothing may arrive; give the capture thread time to read the events before switching back.
    EXPECT_TRUE(rec_.waitFor(MSG_HOOK_BUTTON, 1, 300).empty());
    X11InputCapture::setAcceptXTest(true);
    motion(730, 330);
    pos = rec_.waitFor(MSG_HOOK_SENDER_POS, 1);
    ASSERT_FALSE(pos.empty());
    for (const auto& m : rec_.take())
        EXPECT_TRUE(m.msg == MSG_HOOK_SENDER_POS && m.wParam == 730) << m.msg << " " << m.wParam;
}

TEST_F(CaptureTest, SenderRemoteModeHoldsInputBackAndStillReportsIt) {
    TestWindow w(300, 300, 200, 200);
    motion(400, 400);
    w.focus();
    rec_.waitFor(MSG_HOOK_SENDER_POS, 1);

    capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 1, 0);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_SENDER_LOCAL, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return pointerGrabbedByOthers(); }));
    w.drain();
    w.events().clear();
    rec_.take();

    motion(420, 430);  // the pointer still moves
    button(1, true);
    button(1, false);
    key(XKeysymToKeycode(dpy_, XK_c), true);
    key(XKeysymToKeycode(dpy_, XK_c), false);
    EXPECT_EQ(rec_.waitFor(MSG_HOOK_BUTTON, 2).size(), 2u);
    EXPECT_EQ(rec_.waitFor(MSG_HOOK_KEY, 2).size(), 2u);
    auto pos = rec_.waitFor(MSG_HOOK_SENDER_POS, 1);
    ASSERT_FALSE(pos.empty());
    EXPECT_EQ(pos.back().wParam, 420);
    EXPECT_EQ(queryPointer(), (Point{420, 430}));
    w.drain();
    for (const auto& e : w.events())
        EXPECT_TRUE(e.type != ButtonPress && e.type != KeyPress) << "event " << e.type;

    // Local again: the window gets its input.
    capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 0, 0);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_SENDER_LOCAL, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !pointerGrabbedByOthers(); }));
    button(1, true);
    button(1, false);
    EXPECT_EQ(w.waitFor(ButtonPress, 1).size(), 1u);
}

TEST_F(CaptureTest, SwitchHotkeyReachesTheProgramDuringTheGrab) {
    std::vector<int> fired;
    platform_->setHotkeyHandler([&](int id) { fired.push_back(id); });
    ASSERT_TRUE(platform_->registerHotkey(0x047B, 2 /*Ctrl*/, 0x7B /*F12*/));
    capture_->postThreadMessage(tid_, MSG_CAPTURE_SET_HOTKEY, 0x047B, 0);
    auto notice = rec_.waitFor(MSG_HOOK_KEYNOTICE, 1);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].wParam, 12);
    EXPECT_EQ(notice[0].lParam, 0x047B);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 1, 0);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_SENDER_LOCAL, 1, 0);
    ASSERT_TRUE(waitUntil([&] { return pointerGrabbedByOthers(); }));

    const ::KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L);
    const ::KeyCode f12 = XKeysymToKeycode(dpy_, XK_F12);
    key(ctrl, true);
    key(f12, true);
    key(f12, false);
    key(ctrl, false);
    EXPECT_TRUE(waitUntil([&] {
        platform_->processEvents();
        return !fired.empty();
    }));
    EXPECT_EQ(fired, std::vector<int>{0x047B});
    // The keys were reported too (the program decides what to forward).
    EXPECT_GE(rec_.waitFor(MSG_HOOK_KEY, 4).size(), 4u);
    platform_->unregisterHotkey(0x047B);
    platform_->setHotkeyHandler(nullptr);
}

TEST_F(CaptureTest, ReceiverModeReportsLocalMovesWhileThePointerStaysWithTheRemoteCursor) {
    capture_->postThreadMessage(tid_, MSG_CAPTURE_RECEIVER_LOCAL, 1, 0);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 1, 0);
    // Wait until the mode is in force: a local move is reported as a receiver position.
    ASSERT_TRUE(waitUntil([&] {
        XTestFakeRelativeMotionEvent(dpy_, 1, 0, CurrentTime);
        XSync(dpy_, False);
        return !rec_.waitFor(MSG_HOOK_RECEIVER_POS, 1, 50).empty();
    }));
    // Only the physical pointer devices are held; the core pointer stays free for the
    // remote cursors' clicks.
    EXPECT_FALSE(pointerGrabbedByOthers());
    ASSERT_TRUE(platform_->movePointer({900, 500}));  // where the active remote cursor is
    EXPECT_TRUE(waitUntil([&] { return queryPointer() == Point{900, 500}; }));
    rec_.take();

    XTestFakeRelativeMotionEvent(dpy_, 30, 20, CurrentTime);
    XSync(dpy_, False);
    auto pos = rec_.waitFor(MSG_HOOK_RECEIVER_POS, 1);
    ASSERT_FALSE(pos.empty());
    EXPECT_EQ(pos.back().wParam, 930);
    EXPECT_EQ(pos.back().lParam, 520);
    EXPECT_TRUE(waitUntil([&] { return queryPointer() == Point{900, 500}; }));

    // The remote cursor moves the pointer: that is no local movement.
    rec_.take();
    ASSERT_TRUE(platform_->movePointer({1500, 600}));
    XTestFakeRelativeMotionEvent(dpy_, -10, 0, CurrentTime);
    XSync(dpy_, False);
    pos = rec_.waitFor(MSG_HOOK_RECEIVER_POS, 1);
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos[0].wParam, 1490);
    EXPECT_EQ(pos[0].lParam, 600);
    EXPECT_TRUE(waitUntil([&] { return queryPointer() == Point{1500, 600}; }));

    // Back to normal: moves are the sender-style positions of the real pointer again.
    capture_->postThreadMessage(tid_, MSG_CAPTURE_RECEIVER_LOCAL, 0, 0);
    capture_->postThreadMessage(tid_, MSG_CAPTURE_REMOTE, 0, 0);
    ASSERT_TRUE(waitUntil([&] {
        motion(100, 100);
        return !rec_.waitFor(MSG_HOOK_SENDER_POS, 1, 50).empty();
    }));
    EXPECT_EQ(queryPointer(), (Point{100, 100}));
}
