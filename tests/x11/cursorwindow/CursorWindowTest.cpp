// The receiver's cursor windows and system pointers on Xvfb (two monitors, jwm): what a cursor
// window puts on the screen, that clicks go through it, the labelled pointer while remote
// cursors exist and the user's own afterwards, and keys let go when a cursor leaves.
// GoogleTest before Xlib: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// Our headers before Qt's (its "slots" keyword) and Xlib's (its "Status", "None" macros).
#include "platform/sim/SimPlatform.h"
#include "platform/x11/X11Platform.h"
#include "receiver/CursorFrm.h"
#include "receiver/ReceiverCore.h"
#include "receiver/VirtualCursors.h"
#include "receiver/ui/CursorScreen.h"
#include "receiver/ui/QtCursorWindow.h"
#include "receiver/ui/SystemPointerImages.h"
#include "shared/CursorResources.h"
#include "shared/ui/QtClock.h"
#include "shared/ui/QtLabelPainter.h"

#include <QApplication>
#include <QFontMetrics>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#include "x11/common/ServerCursor.h"
#include "x11/common/TestWindow.h"
#include "x11/common/XvfbSession.h"

using namespace vx;
using vx::test::ServerCursor;
using vx::test::TestWindow;
using vx::test::waitUntil;
using vx::test::XvfbSession;

namespace {

// The screen's pixels of a rectangle (0xRRGGBB).
struct Shot {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int sx, int sy) const {
        return px[static_cast<size_t>(sy - y) * static_cast<size_t>(w) +
                  static_cast<size_t>(sx - x)];
    }
};

Shot Screenshot(Display* dpy, int x, int y, int w, int h) {
    Shot s{x, y, w, h, {}};
    XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img)
        return s;
    s.px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            s.px.push_back(static_cast<uint32_t>(XGetPixel(img, i, j)) & 0xFFFFFF);
    XDestroyImage(img);
    return s;
}

uint32_t Rgb(TColor c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

bool Mapped(Display* dpy, WindowId id) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, static_cast<Window>(id), &a))
        return false;
    return a.map_state == IsViewable;
}

}  // namespace

class CursorWindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = new XvfbSession();
        static int argc = 1;
        static char name[] = "vx_x11_cursorwindow";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        platform_ = X11Platform::create().release();
        dpy_ = XOpenDisplay(nullptr);
        if (!platform_)
            return;
        clock_ = new QtClock;
        // What the receiver program makes: pointer resources, label painter, windows, images.
        screen_ = new CursorScreen(*platform_, *clock_);
        painter_ = &screen_->painter();
        resources_ = &screen_->resources();
        factory_ = &screen_->windows();
        images_ = &screen_->images();
    }
    static void TearDownTestSuite() {
        delete screen_;  // puts the user's pointers back
        delete clock_;
        if (dpy_)
            XCloseDisplay(dpy_);
        delete platform_;
        delete app_;
        delete session_;
    }
    void SetUp() override {
        ASSERT_NE(platform_, nullptr);
        ASSERT_NE(dpy_, nullptr);
        ASSERT_FALSE(resources_->ArrowCopy().empty());
    }

    // Runs the Qt loop until pred holds.
    static bool pump(const std::function<bool()>& pred, int timeoutMs = 3000) {
        return waitUntil(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                XSync(dpy_, False);
                return pred();
            },
            timeoutMs);
    }
    static void settle(int ms = 100) {
        pump([] { return false; }, ms);
    }
    std::unique_ptr<TCursorFrm> window(const std::string& label, int color, Point corner) {
        auto w = std::unique_ptr<TCursorFrm>(
            static_cast<TCursorFrm*>(factory_->createCursorWindow().release()));
        w->setPosition(corner);
        w->SetCursorName(label);
        w->SetCursorColor(color);
        return w;
    }
    std::unique_ptr<TVirtualCursors> registry() {
        return std::make_unique<TVirtualCursors>(
            TVirtualCursors::Deps{*platform_, *factory_, *images_, nullptr, 0, nullptr, {}});
    }

    static XvfbSession* session_;
    static QApplication* app_;
    static X11Platform* platform_;
    static Display* dpy_;
    static QtClock* clock_;
    static CursorScreen* screen_;
    static CursorLabelPainter* painter_;
    static CursorResources* resources_;
    static CursorWindowFactory* factory_;
    static PointerImages* images_;
};
XvfbSession* CursorWindowTest::session_ = nullptr;
QApplication* CursorWindowTest::app_ = nullptr;
X11Platform* CursorWindowTest::platform_ = nullptr;
Display* CursorWindowTest::dpy_ = nullptr;
QtClock* CursorWindowTest::clock_ = nullptr;
CursorScreen* CursorWindowTest::screen_ = nullptr;
CursorLabelPainter* CursorWindowTest::painter_ = nullptr;
CursorResources* CursorWindowTest::resources_ = nullptr;
CursorWindowFactory* CursorWindowTest::factory_ = nullptr;
PointerImages* CursorWindowTest::images_ = nullptr;

TEST_F(CursorWindowTest, DrawsTheArrowAndTheLabelAndNothingElse) {
    // A green window underneath shows where the cursor window lets the desktop through.
    TestWindow under(300, 200, 400, 200);
    XSetWindowBackground(under.display(), under.id(), 0x00FF00);
    XClearWindow(under.display(), under.id());
    XSync(under.display(), False);
    platform_->movePointer({1000, 800});
    QGuiApplication::sync();

    const Point corner{350, 250};
    auto w = window("Ann", 0x0000FF, corner);  // red label: white text
    w->showWindow();
    ASSERT_TRUE(pump([&] { return Mapped(dpy_, w->windowId()); }));
    const CursorFrmPicture& pic = w->Picture();
    const Rect box = pic.labelRect;
    ASSERT_FALSE(box.empty());
    // The box: the text's size plus 20 across and 12 down, at the label font of size 8.
    const QFontMetrics fm(QtLabelPainter::LabelFont(8));
    EXPECT_EQ(box.width(), fm.horizontalAdvance(QStringLiteral("Ann")) + 20);
    EXPECT_EQ(box.height(), fm.height() + 12);
    EXPECT_EQ(pic.corner, 6);

    const int W = pic.clientSize.width, H = pic.clientSize.height;
    Shot s;
    const uint32_t fill = Rgb(w->CursorColor());
    const bool appeared = pump([&] {
        s = Screenshot(dpy_, corner.x - 5, corner.y - 5, W + 10, H + 10);
        return !s.px.empty() &&
               s.at(corner.x + box.left + 2, corner.y + (box.top + box.bottom) / 2) == fill;
    });
    // On failure, a map of what is there: . background, F fill, W white, B black, ? other.
    if (!appeared && !s.px.empty()) {
        std::string map;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const uint32_t p = s.px[static_cast<size_t>(y * s.w + x)];
                map += p == 0x00FF00   ? '.'
                       : p == fill     ? 'F'
                       : p == 0xFFFFFF ? 'W'
                       : p == 0        ? 'B'
                                       : '?';
            }
            map += '\n';
        }
        ADD_FAILURE() << map;
    }
    ASSERT_TRUE(appeared) << "label box never appeared";

    const uint32_t green = 0x00FF00;
    const CursorImage& arrow = resources_->ArrowCopy();
    int textPixels = 0;
    for (int y = corner.y - 5; y < corner.y + H + 5; ++y) {
        for (int x = corner.x - 5; x < corner.x + W + 5; ++x) {
            const int cx = x - corner.x, cy = y - corner.y;
            const uint32_t got = s.at(x, y);
            const bool inBox = box.contains({cx, cy});
            const bool inArrow = cx >= 0 && cy >= 0 && cx < arrow.width && cy < arrow.height;
            const uint32_t a =
                inArrow ? arrow.pixels[static_cast<size_t>(cy) * arrow.width + cx] : 0;
            if (inBox) {
                if (got == Rgb(w->TextColor()))
                    ++textPixels;
                continue;
            }
            if (a >> 24) {
                ASSERT_EQ(got, a & 0xFFFFFF) << "arrow pixel " << cx << "," << cy;
            } else {
                ASSERT_EQ(got, green) << "outside the shape at " << cx << "," << cy;
            }
        }
    }
    EXPECT_GT(textPixels, 10);
    EXPECT_EQ(Rgb(w->TextColor()), 0xFFFFFFu);
    // Border on the box's left edge, rounded corners cut away.
    EXPECT_EQ(s.at(corner.x + box.left, corner.y + (box.top + box.bottom) / 2),
              Rgb(w->BorderColor()));
    EXPECT_EQ(s.at(corner.x + box.left, corner.y + box.top), green);
    EXPECT_EQ(s.at(corner.x + box.right - 1, corner.y + box.bottom - 1), green);

    // A hidden window leaves the desktop as it was.
    w->hideWindow();
    ASSERT_TRUE(pump([&] {
        s = Screenshot(dpy_, corner.x + box.left + 2, corner.y + box.top + 6, 1, 1);
        return !s.px.empty() && s.px[0] == green;
    }));
}

TEST_F(CursorWindowTest, ClicksOnTheLabelReachTheWindowBelowAndFocusStaysThere) {
    TestWindow under(800, 300, 300, 200);
    under.focus();
    auto focused = [&] {
        Window f = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &f, &revert);
        return f;
    };
    ASSERT_TRUE(pump([&] { return focused() == under.id(); }));
    const Point corner{820, 320};
    auto w = window("Clicker", 0x00C0FF, corner);
    w->showWindow();
    ASSERT_TRUE(pump([&] { return Mapped(dpy_, w->windowId()); }));
    w->bringToTop();
    settle();
    EXPECT_EQ(focused(), under.id());  // showing and raising a cursor takes no focus
    const Rect box = w->Picture().labelRect;
    // Inside the box, left of the text.
    const Point onLabel{corner.x + box.left + 3, corner.y + (box.top + box.bottom) / 2};
    const uint32_t fill = Rgb(w->CursorColor());
    ASSERT_TRUE(pump([&] {
        const Shot s = Screenshot(dpy_, onLabel.x, onLabel.y, 1, 1);
        return !s.px.empty() && s.px[0] == fill;
    })) << "the label is not over the test window";

    under.drain();
    under.events().clear();
    ASSERT_TRUE(platform_->movePointer({onLabel.x, onLabel.y}));
    ASSERT_TRUE(platform_->sendButton(mbLeft, true));
    ASSERT_TRUE(platform_->sendButton(mbLeft, false));
    const auto presses = under.waitFor(ButtonPress, 1);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].xbutton.x_root, onLabel.x);
    EXPECT_EQ(presses[0].xbutton.y_root, onLabel.y);
    EXPECT_EQ(presses[0].xbutton.window, under.id());
    EXPECT_EQ(under.waitFor(ButtonRelease, 1).size(), 1u);
    EXPECT_EQ(focused(), under.id());
}

TEST_F(CursorWindowTest, ReceiverCoreLabelsThePointerWhileSendersAreThereAndThenGivesItBack) {
    // A window showing the theme's arrow, the way toolkits load it.
    TestWindow under(20, 20, 600, 400);
    Cursor arrow = XcursorLibraryLoadCursor(under.display(), "left_ptr");
    ASSERT_NE(arrow, 0u);
    XFixesSetCursorName(under.display(), arrow, "left_ptr");
    XDefineCursor(under.display(), under.id(), arrow);
    XSync(under.display(), False);
    ASSERT_TRUE(platform_->movePointer({300, 200}));
    std::string name;
    ASSERT_TRUE(pump([&] { return !ServerCursor(dpy_, &name).empty() && name == "left_ptr"; }));
    const CursorImage original = ServerCursor(dpy_);

    // The receiver's core with these windows and pointers, driven by protocol lines.
    SimInputCapture capture;
    ReceiverSettings settings;
    settings.TempDir =
        (std::filesystem::temp_directory_path() / ("vx_cursorwindow_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(settings.TempDir);
    auto core = std::make_unique<ReceiverCore>(
        ReceiverCore::Deps{*platform_, capture, *factory_, *images_, *clock_, nullptr, {}},
        settings);
    const PeerConnection anna{1, "10.0.0.2", "10.0.0.1"}, bo{2, "10.0.0.3", "10.0.0.1"};
    auto send = [&](const PeerConnection& p, const std::string& line) {
        const std::string r = core->Handler().handleLine(p, line).reply;
        core->queue().processPending();
        settle(50);
        return r;
    };
    auto add = [&](const PeerConnection& p, const std::string& label, int color) {
        EXPECT_EQ(send(p, "CHANGECURSOR -1 " + std::to_string(color) + " " + label + " u h 8"),
                  "400\r\n");
        const std::string r = send(
            p, "ADDCURSOR 50 50 0 0 0 0 3 100 0 " + label + " " + std::to_string(color) + " 8");
        return std::stoi(r.substr(0, 3)) - 901;
    };
    TVirtualCursors& vc = core->VC();
    auto* local = static_cast<TCursorFrm*>(vc.CursorAt(0));
    EXPECT_FALSE(Mapped(dpy_, local->windowId()));

    // A sender's cursor comes in over the test window and becomes the real pointer, carrying
    // its label; the local user's pointer stays behind as the "Local" window.
    const int a = add(anna, "Anna", 0x00FF00);
    ASSERT_GT(a, 0);
    auto* remote = static_cast<TCursorFrm*>(vc.CursorAt(a));
    EXPECT_EQ(platform_->pointerPos(), remote->cursorPos());
    EXPECT_FALSE(Mapped(dpy_, remote->windowId()));
    EXPECT_TRUE(Mapped(dpy_, local->windowId()));
    EXPECT_EQ(local->cursorPos(), (Point{300, 200}));  // its hotspot where the pointer was
    const CursorImage labelled = ServerCursor(dpy_, &name);
    EXPECT_EQ(name, "left_ptr");
    EXPECT_EQ(labelled, resources_->LabelledCursor(0));
    EXPECT_GT(labelled.width, original.width);  // the label hangs right of the arrow
    EXPECT_EQ(labelled.hotX, original.hotX);
    EXPECT_EQ(labelled.hotY, original.hotY);
    {
        // The label of the pointer: the box in Anna's colours right of the arrow, 16 pixels
        // below the hotspot, rounded corners clear, black text on the light green.
        const CursorImage& base = resources_->SavedSystemCursor(0);
        const Size text = painter_->measureText("Anna", 8);
        const auto g =
            ComputeCursorLabelGeometry({base.width, base.height}, {base.hotX, base.hotY}, 8, &text);
        ASSERT_EQ(labelled.width, g.imageSize.width);
        ASSERT_EQ(labelled.height, g.imageSize.height);
        auto px = [&](int x, int y) {
            return labelled.pixels[static_cast<size_t>(y) * labelled.width + x];
        };
        const int midY = (g.labelRect.top + g.labelRect.bottom) / 2;
        EXPECT_EQ(g.labelRect.top, base.hotY + 16);
        EXPECT_EQ(px(g.labelRect.left + 2, midY), ColorToPixel(remote->CursorColor()));
        EXPECT_EQ(px(g.labelRect.left, midY), ColorToPixel(remote->BorderColor()));
        EXPECT_EQ(px(g.labelRect.left, g.labelRect.top) >> 24, 0u);
        EXPECT_EQ(px(g.labelRect.right - 1, g.labelRect.bottom - 1) >> 24, 0u);
        int textPixels = 0;
        for (int y = g.labelRect.top; y < g.labelRect.bottom; ++y)
            for (int x = g.labelRect.left; x < g.labelRect.right; ++x)
                textPixels += px(x, y) == ColorToPixel(remote->TextColor());
        EXPECT_EQ(remote->TextColor(), 0);
        EXPECT_GT(textPixels, 10);
    }

    // A second sender takes over: Anna is left behind as a window where the pointer was.
    const int b = add(bo, "Bo", 0xFF0000);
    ASSERT_GT(b, a);
    EXPECT_TRUE(Mapped(dpy_, remote->windowId()));
    EXPECT_FALSE(Mapped(dpy_, vc.CursorAt(b)->windowId()));
    EXPECT_EQ(ServerCursor(dpy_), resources_->LabelledCursor(0));

    // Bo leaves: Anna's cursor and the local one remain, so the pointer keeps a label.
    EXPECT_EQ(send(bo, "DELCURSOR " + std::to_string(b)), "200\r\n");
    EXPECT_EQ(vc.CursorCount(), 2);
    EXPECT_EQ(vc.ActiveCursorIndex(), 0);
    EXPECT_FALSE(Mapped(dpy_, local->windowId()));
    ASSERT_TRUE(platform_->movePointer({300, 200}));
    EXPECT_EQ(ServerCursor(dpy_), resources_->LabelledCursor(0));
    // Anna leaves too: the user's own arrow is back.
    EXPECT_EQ(send(anna, "DELCURSOR " + std::to_string(a)), "200\r\n");
    EXPECT_EQ(vc.CursorCount(), 1);
    ASSERT_TRUE(platform_->movePointer({310, 210}));
    EXPECT_EQ(ServerCursor(dpy_, &name), original);
    EXPECT_EQ(name, "left_ptr");
    core.reset();
    std::filesystem::remove_all(settings.TempDir);
    XFreeCursor(under.display(), arrow);
}

TEST_F(CursorWindowTest, HeldKeysAreReleasedWhenTheCursorLeaves) {
    TestWindow target(300, 500, 300, 200);
    target.focus();
    ASSERT_TRUE(platform_->movePointer({400, 600}));
    auto vc = registry();
    const int slot = vc->AddCursor(0, 0, 1700, 300, msRight, 3, 100, 0, "10.0.0.2", "Anna",
                                   0x00FF00, 8, false, false, false);
    settle();
    target.drain();
    target.events().clear();
    vc->KeyAction(slot, 0x41, 0x1E, true, false);  // A down, never up
    ASSERT_EQ(target.waitFor(KeyPress, 1).size(), 1u);
    EXPECT_TRUE(target.waitFor(KeyRelease, 1, 300).empty());
    vc->RemoveCursor(slot);
    const auto releases = target.waitFor(KeyRelease, 1);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].xkey.keycode, target.events().front().xkey.keycode);
    EXPECT_FALSE(platform_->isKeyDown(0x41));
}

TEST_F(CursorWindowTest, LabelBoxFollowsTheLabelFontAtEachSize) {
    struct Case {
        int size;
        int corner;
    } cases[] = {{8, 6}, {9, 7}, {12, 9}};
    int lastHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto w = window("Kim", 0xC0DCC0, {100, 100});
        w->SetCursorFontSize(c.size);
        const QFontMetrics fm(QtLabelPainter::LabelFont(c.size));
        const CursorFrmPicture& p = w->Picture();
        EXPECT_EQ(p.labelRect.width(), fm.horizontalAdvance(QStringLiteral("Kim")) + 20);
        EXPECT_EQ(p.labelRect.height(), fm.height() + 12);
        EXPECT_EQ(p.labelRect.top, w->hotspotOffset().y + 16);
        EXPECT_EQ(p.corner, c.corner);
        EXPECT_GT(p.labelRect.height(), lastHeight);
        lastHeight = p.labelRect.height();
    }
    // Sizes from the network outside the drawable range are drawn at its ends.
    EXPECT_EQ(painter_->measureText("Kim", 100000), painter_->measureText("Kim", 72));
    EXPECT_EQ(painter_->measureText("Kim", -5), painter_->measureText("Kim", 1));
}

TEST_F(CursorWindowTest, MovingCursorComesBackAboveWindowsRaisedLater) {
    const Point corner{1500, 600};
    auto w = window("Top", 0x0000FF, corner);
    w->showWindow();
    ASSERT_TRUE(pump([&] { return Mapped(dpy_, w->windowId()); }));
    const Rect box = w->Picture().labelRect;
    const uint32_t fill = Rgb(w->CursorColor());
    auto labelShows = [&](Point c) {
        const Shot s = Screenshot(dpy_, c.x + box.left + 3, c.y + (box.top + box.bottom) / 2, 1, 1);
        return !s.px.empty() && s.px[0] == fill;
    };
    ASSERT_TRUE(pump([&] { return labelShows(corner); }));
    // Another program puts a window of its own above everything (a menu, a notification).
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = 0x808080;
    const Window cover =
        XCreateWindow(other, DefaultRootWindow(other), 1450, 550, 300, 200, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(other, cover);
    XSync(other, False);
    ASSERT_TRUE(pump([&] { return !labelShows(corner); }));
    // The cursor's next moves bring it back on top (at most a quarter second later).
    settle(300);
    w->SetFormPosition(w->cursorPos().x + 5, w->cursorPos().y);
    const Point moved{corner.x + 5, corner.y};
    EXPECT_TRUE(pump([&] { return labelShows(moved); }));
    XDestroyWindow(other, cover);
    XCloseDisplay(other);
}

TEST_F(CursorWindowTest, ManyMovesInOnePassLandAtTheLastPlace) {
    auto where = [&](WindowId id) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy_, static_cast<Window>(id), DefaultRootWindow(dpy_), 0, 0, &x, &y,
                              &child);
        return Point{x, y};
    };
    auto w = window("Mover", 0x00FF00, {200, 200});
    w->showWindow();
    ASSERT_TRUE(pump([&] { return Mapped(dpy_, w->windowId()); }));
    ASSERT_TRUE(pump([&] { return where(w->windowId()) == Point{200, 200}; }));
    // A burst of reports handled in one pass, then a new label (the window grows) in the same
    // pass: the window ends where the last report put it, at its new size.
    for (int i = 1; i <= 50; ++i)
        w->SetFormPosition(w->cursorPos().x + 3, w->cursorPos().y + 1);
    w->SetCursorName("Mover with a longer label");
    w->repaint();
    const Point last = w->position();
    EXPECT_EQ(last, (Point{350, 250}));
    EXPECT_TRUE(pump([&] { return where(w->windowId()) == last; }));
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, static_cast<Window>(w->windowId()), &a);
    EXPECT_EQ(a.width, w->Picture().clientSize.width);
    settle(100);
    EXPECT_EQ(where(w->windowId()), last);

    // A hidden window moved and shown in one pass appears at its new place.
    w->hideWindow();
    ASSERT_TRUE(pump([&] { return !Mapped(dpy_, w->windowId()); }));
    w->setPosition({600, 400});
    w->showWindow();
    // From the moment it is mapped (the move went out before the map).
    ASSERT_TRUE(pump([&] { return Mapped(dpy_, w->windowId()); }));
    EXPECT_EQ(where(w->windowId()), (Point{600, 400}));
}
