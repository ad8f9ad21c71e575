// The X11 platform against a real server: Xvfb with two monitors and jwm (see XvfbSession).
// GoogleTest and Qt before Xlib: Xlib's macros (None, Bool, Status) break their headers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <X11/XKBlib.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <signal.h>

#include <memory>

#include "platform/x11/X11Platform.h"
#include "x11/common/ServerCursor.h"
#include "x11/common/TestWindow.h"
#include "x11/common/XvfbSession.h"

using namespace vx;
using vx::test::ServerCursor;
using vx::test::TestWindow;
using vx::test::waitUntil;
using vx::test::XvfbSession;

class X11PlatformTest : public ::testing::Test {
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
        ASSERT_NE(dpy_, nullptr);
    }

    static Point queryPointer() {
        Window r, c;
        int x = 0, y = 0, wx, wy;
        unsigned m;
        XQueryPointer(dpy_, DefaultRootWindow(dpy_), &r, &c, &x, &y, &wx, &wy, &m);
        return {x, y};
    }
    // Lets the platform dispatch its events until pred holds.
    bool pumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
        return waitUntil(
            [&] {
                platform_->processEvents();
                return pred();
            },
            timeoutMs);
    }

    static XvfbSession* session_;
    static X11Platform* platform_;
    static Display* dpy_;
};
XvfbSession* X11PlatformTest::session_ = nullptr;
X11Platform* X11PlatformTest::platform_ = nullptr;
Display* X11PlatformTest::dpy_ = nullptr;

TEST_F(X11PlatformTest, MonitorsWorkAreasAndTaskbarFromRandRAndTheDock) {
    const auto mons = platform_->monitors();
    ASSERT_EQ(mons.size(), 2u);
    EXPECT_TRUE(mons[0].primary);
    EXPECT_EQ(mons[0].bounds, (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(mons[1].bounds, (Rect{1280, 0, 2560, 1024}));
    // jwm's 30-pixel tray sits along the bottom of the left monitor only.
    EXPECT_EQ(mons[0].workArea, (Rect{0, 0, 1280, 994}));
    EXPECT_EQ(mons[1].workArea, mons[1].bounds);
    EXPECT_EQ(platform_->virtualDesktop(), (Rect{0, 0, 2560, 1024}));
    EXPECT_EQ(platform_->taskbarSide(), msBottom);
    EXPECT_EQ(platform_->colorDepth(), 32);
    EXPECT_EQ(platform_->monitorNearest({3000, 10}).bounds, mons[1].bounds);
    EXPECT_EQ(platform_->monitorNearest({1279, 1023}).bounds, mons[0].bounds);
}

TEST_F(X11PlatformTest, LayoutChangeIsReported) {
    int changes = 0;
    platform_->setDesktopChangedHandler([&] { ++changes; });
    {
        // A window opening changes the window manager's client list, not the layout.
        TestWindow w(500, 500, 100, 100);
        EXPECT_FALSE(pumpUntil([&] { return changes > 0; }, 300));
    }
    ASSERT_EQ(session_->run("xrandr --delmonitor vx-right"), 0);
    EXPECT_TRUE(pumpUntil([&] { return changes > 0; }));
    EXPECT_TRUE(pumpUntil([&] { return platform_->monitors().size() == 1; }));
    changes = 0;
    ASSERT_EQ(session_->run("xrandr --setmonitor vx-right 1280/340x1024/270+1280+0 none"), 0);
    EXPECT_TRUE(pumpUntil([&] { return changes > 0 && platform_->monitors().size() == 2; }));
    platform_->setDesktopChangedHandler(nullptr);
}

TEST_F(X11PlatformTest, AbsoluteMovesLandWhereAsked) {
    struct Case {
        Point to, expected;
    } cases[] = {
        {{10, 20}, {10, 20}},         {{1279, 500}, {1279, 500}}, {{1280, 500}, {1280, 500}},
        {{2559, 1023}, {2559, 1023}}, {{3000, -40}, {2559, 0}},  // clamped to the desktop
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(platform_->movePointer(c.to));
        EXPECT_EQ(queryPointer(), c.expected) << c.to.x << "," << c.to.y;
        EXPECT_EQ(platform_->pointerPos(), c.expected);
    }
}

TEST_F(X11PlatformTest, ButtonsAndWheelReachTheWindowUnderThePointer) {
    TestWindow w(300, 200, 200, 150);
    ASSERT_TRUE(platform_->movePointer({350, 250}));
    w.drain();
    w.events().clear();
    for (auto b : {mbLeft, mbRight, mbMiddle}) {
        EXPECT_TRUE(platform_->sendButton(b, true));
        // (jwm's click-to-focus grab may hold the press back for a moment)
        EXPECT_TRUE(waitUntil([&] { return platform_->isKeyDown(static_cast<uint16_t>(b)); }));
        EXPECT_TRUE(platform_->sendButton(b, false));
    }
    EXPECT_FALSE(platform_->sendButton(static_cast<MouseButton>(3), true));
    EXPECT_TRUE(platform_->sendWheel(kWheelVertical, 120));    // one notch up
    EXPECT_TRUE(platform_->sendWheel(kWheelVertical, -240));   // two notches down
    EXPECT_TRUE(platform_->sendWheel(kWheelHorizontal, 120));  // one notch right
    EXPECT_TRUE(platform_->sendWheel(kWheelVertical, 60));     // half a notch: nothing yet
    EXPECT_FALSE(platform_->sendWheel(0, 120));                // no axis
    const auto presses = w.waitFor(ButtonPress, 7);
    std::vector<unsigned> buttons;
    for (const auto& e : presses)
        buttons.push_back(e.xbutton.button);
    EXPECT_EQ(buttons, (std::vector<unsigned>{1, 3, 2, 4, 5, 5, 7}));
    EXPECT_TRUE(platform_->sendWheel(kWheelVertical, 60));  // completes the notch
    EXPECT_EQ(w.waitFor(ButtonPress, 8).size(), 8u);
    EXPECT_EQ(w.waitFor(ButtonPress, 8).back().xbutton.button, 4u);
}

TEST_F(X11PlatformTest, KeysAreTypedThroughTheTables) {
    TestWindow w(300, 400, 200, 100);
    ASSERT_TRUE(platform_->movePointer({350, 450}));
    w.focus();
    ASSERT_TRUE(waitUntil([&] {
        Window f;
        int r;
        XGetInputFocus(dpy_, &f, &r);
        return f == w.id();
    }));
    auto tap = [&](uint16_t vk, uint16_t scan = 0, bool ext = false) {
        EXPECT_TRUE(platform_->sendKey(vk, scan, true, ext));
        EXPECT_TRUE(platform_->sendKey(vk, scan, false, ext));
    };
    tap(0x48);                                              // H
    tap(0x49);                                              // I
    EXPECT_TRUE(platform_->sendKey(0xA0, 0, true, false));  // left Shift down
    EXPECT_TRUE(platform_->isKeyDown(0x10));
    EXPECT_TRUE(platform_->isKeyDown(0xA0));
    EXPECT_FALSE(platform_->isKeyDown(0xA1));
    tap(0x31);  // 1 with Shift: !
    EXPECT_TRUE(platform_->sendKey(0xA0, 0, false, false));
    EXPECT_FALSE(platform_->isKeyDown(0x10));
    tap(0, 0x1E);  // by scan code only: a
    tap(0xBD);     // -
    tap(0xE2);     // the 102nd key's "<", not the comma key's shifted one
    EXPECT_FALSE(platform_->sendKey(0, 0, true, false));  // no key at all
    EXPECT_TRUE(waitUntil([&] { return w.typedText().size() >= 6; }));
    EXPECT_EQ(w.typedText(), "hi!a-<");

    // Extended Enter is the keypad's Enter key.
    w.events().clear();
    tap(0x0D, 0, true);
    const auto press = w.waitFor(KeyPress, 1);
    ASSERT_EQ(press.size(), 1u);
    EXPECT_EQ(XkbKeycodeToKeysym(dpy_, press[0].xkey.keycode, 0, 0), XK_KP_Enter);

    // Caps Lock toggles.
    const bool before = platform_->isKeyToggled(0x14);
    tap(0x14);
    EXPECT_NE(platform_->isKeyToggled(0x14), before);
    tap(0x14);
    EXPECT_EQ(platform_->isKeyToggled(0x14), before);
}

TEST_F(X11PlatformTest, KeyNamesAndCodes) {
    EXPECT_EQ(platform_->keyName(0x1E), "A");
    EXPECT_EQ(platform_->keyName(0x27), ";");
    EXPECT_EQ(platform_->keyName(0x1C), "Enter");
    EXPECT_EQ(platform_->keyName(0x11D), "Right Ctrl");
    EXPECT_EQ(platform_->keyName(0), "");
    EXPECT_EQ(platform_->vkToScan(0x41), 0x1E);
    EXPECT_EQ(platform_->scanToVk(0x1E), 0x41);
}

namespace {
// A 20x20 image: a red square with a 2-pixel clear border and the hotspot at (3, 4).
CursorImage labelledImage() {
    CursorImage img;
    img.width = img.height = 20;
    img.hotX = 3;
    img.hotY = 4;
    img.pixels.assign(400, 0);
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 18; ++x)
            img.pixels[y * 20 + x] = 0xFFFF0000u;
    return img;
}

}  // namespace

TEST_F(X11PlatformTest, SystemPointersAreLabelledBlankedAndRestoredExactly) {
    // A window showing the theme's arrow, the way toolkits load it (named "left_ptr").
    TestWindow w(700, 300, 200, 200);
    Cursor arrow = XcursorLibraryLoadCursor(w.display(), "left_ptr");
    ASSERT_NE(arrow, 0u);
    XFixesSetCursorName(w.display(), arrow, "left_ptr");
    XDefineCursor(w.display(), w.id(), arrow);
    XSync(w.display(), False);
    ASSERT_TRUE(platform_->movePointer({800, 400}));

    std::string name;
    const CursorImage original = ServerCursor(dpy_, &name);
    EXPECT_EQ(name, "left_ptr");
    const CursorImage saved = platform_->systemCursor(0);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(platform_->arrowImage(), saved);
    EXPECT_EQ(saved.width, original.width);
    EXPECT_EQ(saved.hotX, original.hotX);
    EXPECT_EQ(platform_->pointerSize().width, XcursorGetDefaultSize(dpy_));

    ASSERT_TRUE(platform_->setSystemCursor(0, labelledImage()));
    EXPECT_EQ(ServerCursor(dpy_), labelledImage());
    EXPECT_EQ(platform_->systemCursor(0), labelledImage());

    CursorImage blank = labelledImage();
    std::fill(blank.pixels.begin(), blank.pixels.end(), 0u);
    ASSERT_TRUE(platform_->setSystemCursor(0, blank));
    const CursorImage shown = ServerCursor(dpy_);
    EXPECT_TRUE(
        std::all_of(shown.pixels.begin(), shown.pixels.end(), [](uint32_t p) { return p == 0; }));

    ASSERT_TRUE(platform_->setSystemCursor(0, saved));
    EXPECT_EQ(ServerCursor(dpy_), original);
    EXPECT_EQ(platform_->systemCursor(0), saved);

    EXPECT_FALSE(platform_->setSystemCursor(16, labelledImage()));
    EXPECT_FALSE(platform_->setSystemCursor(1, CursorImage{}));
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_FALSE(X11Platform::cursorNames(i).empty());
    XFreeCursor(w.display(), arrow);
}

TEST_F(X11PlatformTest, EveryShapeIsReplacedUnderEachOfItsNamesAndRestored) {
    TestWindow w(700, 300, 200, 200);
    ASSERT_TRUE(platform_->movePointer({800, 400}));
    for (int i = 0; i < kSystemCursorCount; ++i) {
        for (const char* name : X11Platform::cursorNames(i)) {
            SCOPED_TRACE(name);
            // A program that loaded the shape under this name (its own copy of the cursor).
            Cursor c = XcursorLibraryLoadCursor(w.display(), X11Platform::cursorNames(i)[0]);
            if (!c)
                c = XCreateFontCursor(w.display(), 68 /* left_ptr glyph */);
            XFixesSetCursorName(w.display(), c, name);
            XDefineCursor(w.display(), w.id(), c);
            XSync(w.display(), False);
            const CursorImage before = ServerCursor(dpy_);
            const CursorImage saved = platform_->systemCursor(i);
            ASSERT_TRUE(platform_->setSystemCursor(i, labelledImage()));
            EXPECT_EQ(ServerCursor(dpy_), labelledImage());
            ASSERT_TRUE(platform_->setSystemCursor(i, saved));
            // Animated theme cursors come back with all their frames; compare the geometry.
            const CursorImage after = ServerCursor(dpy_);
            EXPECT_EQ(after.width, before.width);
            EXPECT_EQ(after.hotX, before.hotX);
            EXPECT_EQ(after.hotY, before.hotY);
            XUndefineCursor(w.display(), w.id());
            XFreeCursor(w.display(), c);
        }
    }
}

TEST_F(X11PlatformTest, WindowAtFindsTheClientWindowAndItsProgram) {
    TestWindow own(300, 600, 150, 100);
    const WindowInfo mine = platform_->windowAt({350, 650});
    EXPECT_EQ(mine.id, own.id());
    EXPECT_EQ(mine.pid, getpid());
    EXPECT_TRUE(mine.ownInterface);

    // Another program's window: xmessage.
    std::string out;
    const int pid = [&] {
        const pid_t p = fork();
        if (p == 0) {
            execlp("xmessage", "xmessage", "-geometry", "+1500+300", "vellox test", nullptr);
            _exit(127);
        }
        return p;
    }();
    ASSERT_GT(pid, 0);
    WindowInfo other;
    EXPECT_TRUE(waitUntil([&] {
        other = platform_->windowAt({1520, 320});
        return other.pid == pid;
    }));
    EXPECT_FALSE(other.ownInterface);
    EXPECT_EQ(platform_->programOfProcess(other.pid), "/usr/bin/xmessage");
    platform_->registerOwnWindow(other.id);
    EXPECT_TRUE(platform_->windowAt({1520, 320}).ownInterface);
    platform_->unregisterOwnWindow(other.id);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);

    EXPECT_EQ(platform_->programOfProcess(getpid()), [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
        return std::string(buf, n > 0 ? n : 0);
    }());
    EXPECT_EQ(platform_->programOfProcess(0), "");
    EXPECT_EQ(platform_->programOfProcess(999999999), "");
    // The root window is no window.
    EXPECT_EQ(platform_->windowAt({2000, 900}).id, 0u);
}

TEST_F(X11PlatformTest, ClickThroughWindowsAreNotTheWindowAtAPoint) {
    TestWindow below(1000, 600, 200, 200);
    // A click-through overlay (like the cursor windows): override-redirect, empty input shape.
    Display* d = below.display();
    XSetWindowAttributes a{};
    a.override_redirect = True;
    Window overlay = XCreateWindow(d, DefaultRootWindow(d), 1050, 650, 50, 50, 0, CopyFromParent,
                                   InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(d, overlay);
    XSync(d, False);
    EXPECT_EQ(platform_->windowAt({1060, 660}).id, overlay);
    XShapeCombineRectangles(d, overlay, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XSync(d, False);
    EXPECT_EQ(platform_->windowAt({1060, 660}).id, below.id());
    XDestroyWindow(d, overlay);
    XSync(d, False);
}

TEST_F(X11PlatformTest, ForegroundChangesAreReported) {
    TestWindow a(100, 100, 100, 100, "vx-a");
    TestWindow b(250, 100, 100, 100, "vx-b");
    std::vector<WindowId> seen;
    platform_->setForegroundChangedHandler([&](const WindowInfo& i) { seen.push_back(i.id); });
    // Clicking a window makes jwm activate it (click-to-focus).
    for (auto* w : {&a, &b}) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(dpy_, w->id(), DefaultRootWindow(dpy_), 10, 10, &x, &y, &child);
        platform_->movePointer({x, y});
        platform_->sendButton(mbLeft, true);
        platform_->sendButton(mbLeft, false);
        EXPECT_TRUE(pumpUntil([&] { return !seen.empty() && seen.back() == w->id(); }))
            << "window " << w->id();
        EXPECT_EQ(platform_->foregroundWindow().id, w->id());
        EXPECT_EQ(platform_->foregroundWindow().pid, getpid());
    }
    platform_->setForegroundChangedHandler(nullptr);
}

TEST_F(X11PlatformTest, HotkeyArrivesAlsoWithCapsLockAndIsRefusedWhenTaken) {
    std::vector<int> fired;
    platform_->setHotkeyHandler([&](int id) { fired.push_back(id); });
    ASSERT_TRUE(platform_->registerHotkey(7, 2 /*Ctrl*/, 0x7B /*F12*/));
    const ::KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L);
    const ::KeyCode f12 = XKeysymToKeycode(dpy_, XK_F12);
    const ::KeyCode caps = XKeysymToKeycode(dpy_, XK_Caps_Lock);
    auto press = [&](std::initializer_list<::KeyCode> keys) {
        for (auto k : keys)
            XTestFakeKeyEvent(dpy_, k, True, CurrentTime);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
        XSync(dpy_, False);
    };
    press({ctrl, f12});
    EXPECT_TRUE(pumpUntil([&] { return fired.size() == 1; }));
    press({caps});
    press({ctrl, f12});
    EXPECT_TRUE(pumpUntil([&] { return fired.size() == 2; }));
    press({caps});
    press({f12});  // without Ctrl: not the hotkey
    EXPECT_FALSE(pumpUntil([&] { return fired.size() > 2; }, 200));
    EXPECT_EQ(fired, (std::vector<int>{7, 7}));

    platform_->unregisterHotkey(7);
    press({ctrl, f12});
    EXPECT_FALSE(pumpUntil([&] { return fired.size() > 2; }, 200));

    // Another client holds Alt+F11: registering it fails.
    const ::KeyCode f11 = XKeysymToKeycode(dpy_, XK_F11);
    XGrabKey(dpy_, f11, Mod1Mask, DefaultRootWindow(dpy_), False, GrabModeAsync, GrabModeAsync);
    XSync(dpy_, False);
    EXPECT_FALSE(platform_->registerHotkey(8, 1 /*Alt*/, 0x7A /*F11*/));
    XUngrabKey(dpy_, f11, Mod1Mask, DefaultRootWindow(dpy_));
    XSync(dpy_, False);
    EXPECT_TRUE(platform_->registerHotkey(8, 1, 0x7A));
    platform_->unregisterHotkey(8);
    platform_->setHotkeyHandler(nullptr);
}

TEST_F(X11PlatformTest, EventsArriveThroughTheQtEventLoop) {
    static int argc = 1;
    static char name[] = "vx_x11_platform";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    std::vector<int> fired;
    platform_->setHotkeyHandler([&](int id) { fired.push_back(id); });  // starts the watch
    ASSERT_TRUE(platform_->registerHotkey(3, 4 /*Shift*/, 0x7A /*F11*/));
    const ::KeyCode shift = XKeysymToKeycode(dpy_, XK_Shift_L);
    const ::KeyCode f11 = XKeysymToKeycode(dpy_, XK_F11);
    XTestFakeKeyEvent(dpy_, shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, f11, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, f11, False, CurrentTime);
    XTestFakeKeyEvent(dpy_, shift, False, CurrentTime);
    XSync(dpy_, False);
    // Only the Qt loop runs here; the platform's socket notifier does the rest.
    EXPECT_TRUE(waitUntil([&] {
        app.processEvents(QEventLoop::AllEvents, 10);
        return !fired.empty();
    }));
    EXPECT_EQ(fired, std::vector<int>{3});
    platform_->unregisterHotkey(3);
    platform_->setHotkeyHandler(nullptr);
}

TEST_F(X11PlatformTest, ScreenSaverStateAndSystemFacts) {
    EXPECT_FALSE(platform_->screenSaverRunning());
    ASSERT_EQ(session_->run("xset s activate"), 0);
    EXPECT_TRUE(waitUntil([&] { return platform_->screenSaverRunning(); }));
    ASSERT_EQ(session_->run("xset s reset"), 0);
    EXPECT_TRUE(waitUntil([&] { return !platform_->screenSaverRunning(); }));
    EXPECT_FALSE(platform_->userName().empty());
    EXPECT_FALSE(platform_->computerName().empty());
}

// Without a window manager: the whole monitors are the work areas, there is no taskbar, and the
// foreground window is the one with the keyboard focus.
class X11PlatformNoWmTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = new XvfbSession(XvfbSession::Options{2, false});
        platform_ = X11Platform::create().release();
    }
    static void TearDownTestSuite() {
        delete platform_;
        delete session_;
        platform_ = nullptr;
        session_ = nullptr;
    }
    static XvfbSession* session_;
    static X11Platform* platform_;
};
XvfbSession* X11PlatformNoWmTest::session_ = nullptr;
X11Platform* X11PlatformNoWmTest::platform_ = nullptr;

TEST_F(X11PlatformNoWmTest, WholeMonitorsNoTaskbarAndFocusAsForeground) {
    ASSERT_NE(platform_, nullptr);
    const auto mons = platform_->monitors();
    ASSERT_EQ(mons.size(), 2u);
    for (const auto& m : mons)
        EXPECT_EQ(m.workArea, m.bounds);
    EXPECT_EQ(platform_->taskbarSide(), msNone);
    TestWindow w(100, 100, 100, 100);
    w.focus();
    EXPECT_TRUE(waitUntil([&] { return platform_->foregroundWindow().id == w.id(); }));
    // No window manager frames: the window at a point is the window itself.
    EXPECT_EQ(platform_->windowAt({150, 150}).id, w.id());
}
