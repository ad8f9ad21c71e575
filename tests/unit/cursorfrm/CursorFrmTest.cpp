// The cursor window's logic without a display: label layout, colours, the switch-back watch on
// a manual clock, the key memory, and the window inside the cursor registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/sim/SimPlatform.h"
#include "receiver/CursorFrm.h"
#include "receiver/SimCursorWindow.h"
#include "receiver/VirtualCursors.h"
#include "shared/Clock.h"
#include "shared/Logger.h"

using namespace vx;
namespace fs = std::filesystem;

namespace vx {
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}
}  // namespace vx

namespace {

// Records what the logic asks of the window; posted calls wait until runPosted().
class FakeSurface : public CursorFrmSurface {
  public:
    struct State {
        Point corner;
        bool shown = false;
        int raises = 0;
        int pictures = 0;
        int redraws = 0;
        CursorFrmPicture picture;
        std::vector<std::function<void()>> posted;
    };
    explicit FakeSurface(std::shared_ptr<State> s) : s_(std::move(s)) {}
    WindowId windowId() const override { return 77; }
    void moveTo(Point corner) override { s_->corner = corner; }
    void setShown(bool shown) override { s_->shown = shown; }
    bool shown() const override { return s_->shown; }
    void raiseToTop() override { ++s_->raises; }
    void setPicture(const CursorFrmPicture& p) override {
        ++s_->pictures;
        s_->picture = p;
    }
    void redraw() override { ++s_->redraws; }
    void post(std::function<void()> f) override { s_->posted.push_back(std::move(f)); }

  private:
    std::shared_ptr<State> s_;
};

// Six pixels per character; the text is (size + 5) pixels high.
class FakeMeasure : public CursorLabelPainter {
  public:
    Size measureText(const std::string& text, int fontSize) override {
        return {static_cast<int>(text.size()) * 6, fontSize + 5};
    }
    void drawLabel(CursorImage&, const Rect&, int, const CursorLabelStyle&) override {}
};

std::vector<std::string> LogLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2) {
        std::string line = text.substr(start, pos - start);
        // "(yyyy-mm-dd hh:nn:ss) text"
        const size_t close = line.find(") ");
        out.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return out;
}

// A 1920x1080 desktop; the arrow is 32x32 with its hotspot at (2, 3).
class CursorFrmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim.cursors[0].hotX = 2;
        sim.cursors[0].hotY = 3;
        arrow = sim.cursors[0];
        logFile = fs::temp_directory_path() /
                  ("vx-cursorfrm-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
        logger.SetFileName(logFile.string());
        logger.SetActive(true);
    }
    void TearDown() override { fs::remove(logFile); }

    TCursorFrm::Shared shared() {
        TCursorFrm::Shared s{sim, clock};
        s.log = &logger;
        s.measure = &measure;
        s.arrow = &arrow;
        s.keyColor = keyColor;
        s.screenDepth = depth;
        return s;
    }
    // A sender's cursor that returns at `side` (already the return edge).
    std::unique_ptr<TCursorFrm> make(int side = msLeft, int switchTime = 100, int distance = 0) {
        state = std::make_shared<FakeSurface::State>();
        auto f = std::make_unique<TCursorFrm>(shared(), std::make_unique<FakeSurface>(state));
        f->SetCursorIndex(1);
        f->SetCursorName("Ann");
        f->SetMonitorSide(side);
        f->SetSwitchTime(switchTime);
        f->SetSwitchSpeed(3);
        f->SetSwitchDistance(distance);
        f->SetOnCursorHide([this](int index, bool& canHide) {
            hideQueries.push_back(index);
            canHide = allowHide;
        });
        return f;
    }
    std::vector<std::string> logLines() { return LogLines(logFile); }

    SimPlatform sim;
    ManualClock clock;
    TLogger logger{clock};
    fs::path logFile;
    FakeMeasure measure;
    CursorImage arrow;
    TColor keyColor = 1;
    int depth = 32;
    std::shared_ptr<FakeSurface::State> state;
    std::vector<int> hideQueries;
    bool allowHide = true;
};

using Lines = std::vector<std::string>;

}  // namespace

// ---- layout and colours ---------------------------------------------------------------------

TEST_F(CursorFrmTest, LabelLayoutBySize) {
    struct Case {
        int size;
        int corner;
    } cases[] = {{8, 6}, {9, 7}, {12, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto f = make();
        f->SetCursorFontSize(c.size);
        const CursorFrmPicture& p = f->Picture();
        const int tw = 18, th = c.size + 5;  // "Ann"
        // The box: text + 20 wide, text + 12 high, right of the pointer, 16 below the hotspot.
        EXPECT_EQ(p.labelRect, (Rect{32, 3 + 16, 32 + tw + 20, 3 + 16 + th + 12}));
        EXPECT_EQ(p.corner, c.corner);
        EXPECT_EQ(p.clientSize, (Size{32 + tw + 20, std::max(32, 3 + 16 + th + 12)}));
        EXPECT_EQ(p.label.text, "Ann");
        EXPECT_EQ(p.label.fontSize, c.size);
        EXPECT_EQ(p.arrow->hotX, 2);
        EXPECT_EQ(p.keyColor, 1u);
    }
    // Without a label the window is just the pointer.
    auto f = make();
    f->SetCursorName("");
    EXPECT_TRUE(f->Picture().labelRect.empty());
    EXPECT_EQ(f->Picture().clientSize, (Size{32, 32}));
    EXPECT_EQ(TCursorFrm::RectOffsetFor(8), 6);
    EXPECT_EQ(TCursorFrm::RoundOffsetFor(72), 54);
}

TEST_F(CursorFrmTest, LayoutMakesRoomForAThemeArrowLargerThanThePointerSize) {
    arrow = SimPlatform::makeArrow(48);
    arrow.hotY = 5;
    auto f = make();
    EXPECT_EQ(f->Picture().labelRect.left, 48);
    EXPECT_EQ(f->Picture().labelRect.top, 5 + 16);
    EXPECT_EQ(f->hotspotOffset(), (Point{0, 5}));
}

TEST_F(CursorFrmTest, ColourRules) {
    struct Case {
        const char* name;
        TColor key;
        int depth;
        int color;
        int expColor, expBorder, expText;
    } cases[] = {
        {"default label colour", 1, 32, 12639424, 12639424, 12109704, 0x000000},
        {"dark colour gets white text", 1, 32, 0x800000, 0x800000, 0x800000 - 529720, 0xFFFFFF},
        {"colour on the key is stepped", 1, 32, 1, 2, 0, 0xFFFFFF},
        {"16-bit screen steps past the key's 5-6-5 cell", 8, 16, 9, 16, 0, 0xFFFFFF},
        {"border on the key is stepped", 1, 32, 529721, 529721, 2, 0xFFFFFF},
        {"black text on the key is stepped", 0, 32, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF - 529720, 1},
        // Below 529720 the subtraction would leave the colour range: each channel is darkened.
        {"dark red border", 1, 32, 0x0000FF, 0x0000FF, 0x0000C7, 0xFFFFFF},
        {"black border stays black", 2, 32, 0x000000, 0x000000, 0x000000, 0xFFFFFF},
        {"high byte is ignored", 1, 32, static_cast<int>(0xFFC0DCC0u), 12639424, 12109704, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyColor = c.key;
        depth = c.depth;
        auto f = make();
        f->SetCursorColor(c.color);
        EXPECT_EQ(f->CursorColor(), c.expColor);
        EXPECT_EQ(f->BorderColor(), c.expBorder);
        EXPECT_EQ(f->TextColor(), c.expText);
        EXPECT_EQ(f->Picture().label.labelColor, static_cast<TColor>(c.expColor));
        EXPECT_EQ(f->Picture().label.borderColor, static_cast<TColor>(c.expBorder));
        EXPECT_EQ(f->Picture().label.textColor, static_cast<TColor>(c.expText));
    }
}

TEST_F(CursorFrmTest, CreationWithoutAnArrowFails) {
    arrow = {};
    TCursorFrm::Shared s = shared();
    s.noArrowText = "text 61";
    auto st = std::make_shared<FakeSurface::State>();
    try {
        TCursorFrm f(s, std::make_unique<FakeSurface>(st));
        FAIL() << "created without an arrow";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "text 61");
    }
}

TEST_F(CursorFrmTest, PositionsAreClampedToTheDesktop) {
    auto f = make(msNone);
    struct Case {
        Point to, hotspot;
    } cases[] = {
        {{500, 400}, {500, 400}},
        {{-50, 5000}, {0, 1080}},  // the hotspot may stand on Right/Bottom
        {{3000, -10}, {1920, 0}},
    };
    for (const auto& c : cases) {
        f->SetFormPosition(c.to.x, c.to.y);
        EXPECT_EQ(f->cursorPos(), c.hotspot);
        EXPECT_EQ(state->corner, (c.hotspot - Point{2, 3}));
    }
}

// ---- switch-back watch ----------------------------------------------------------------------

TEST_F(CursorFrmTest, RestingAtTheReturnEdgeForSwitchTimeMarksTheCursor) {
    auto f = make(msLeft, 100);
    f->SetFormPosition(500, 300);
    f->SetFormPosition(0, 300);
    EXPECT_TRUE(f->SwitchTimerActive());
    clock.advance(99);
    EXPECT_FALSE(f->HidePending());
    clock.advance(1);
    EXPECT_TRUE(f->HidePending());
    EXPECT_EQ(hideQueries, (std::vector<int>{1}));
    EXPECT_EQ(f->SideRelation(), 300 * 100 / 1080);
    EXPECT_EQ(f->MonitorSide(), msLeft);
    EXPECT_EQ(logLines(), (Lines{"In switch position!", "In switch time!", "Switch!"}));
    // Marked: the watch is off, the cursor still moves.
    f->SetFormPosition(0, 400);
    clock.advance(500);
    EXPECT_EQ(f->cursorPos(), (Point{0, 400}));
    EXPECT_EQ(logLines().size(), 3u);
}

TEST_F(CursorFrmTest, WatchCases) {
    struct Step {
        Point to;
        int waitMs;
    };
    struct Case {
        const char* name;
        int side;
        int distance;
        std::vector<Step> steps;
        bool pending;
        Lines log;
    } cases[] = {
        {"corner: within 10 px of the top", msLeft, 0, {{{0, 10}, 500}}, false, {}},
        {"corner: within 10 px of the bottom", msLeft, 0, {{{0, 1070}, 500}}, false, {}},
        {"11 px from the top is no corner",
         msLeft,
         0,
         {{{0, 11}, 100}},
         true,
         {"In switch position!", "In switch time!", "Switch!"}},
        {"another edge than the return edge", msLeft, 0, {{{1920, 500}, 500}}, false, {}},
        {"inside the switch distance",
         msRight,
         5,
         {{{1915, 500}, 100}},
         true,
         {"In switch position!", "In switch time!", "Switch!"}},
        {"outside the switch distance", msRight, 5, {{{1914, 500}, 500}}, false, {}},
        {"a move along the edge before the time restarts the wait",
         msLeft,
         0,
         {{{0, 300}, 60}, {{0, 310}, 60}, {{0, 311}, 100}},
         true,
         {"In switch position!", "In switch time!", "In switch position!", "In switch time!",
          "In switch position!", "Switch!"}},
        {"moving away from the edge stops the wait without a line",
         msLeft,
         0,
         {{{0, 300}, 50}, {{200, 300}, 500}},
         false,
         {"In switch position!", "In switch time!"}},
        {"any side takes the first edge that holds",
         msAny,
         0,
         {{{1920, 500}, 100}},
         true,
         {"In switch position!", "In switch time!", "Switch!"}},
        {"no side is any side",
         msNone,
         0,
         {{{900, 0}, 100}},
         true,
         {"In switch position!", "In switch time!", "Switch!"}},
        {"a side above 5 never switches", 6, 0, {{{0, 500}, 500}}, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(logFile);
        auto f = make(c.side, 100, c.distance);
        f->SetFormPosition(900, 500);
        for (const Step& s : c.steps) {
            f->SetFormPosition(s.to.x, s.to.y);
            clock.advance(s.waitMs);
        }
        EXPECT_EQ(f->HidePending(), c.pending);
        EXPECT_EQ(logLines(), c.log);
    }
}

TEST_F(CursorFrmTest, AnySideStoresTheFoundSideAndItsRelation) {
    struct Case {
        Point at;
        int side;
        int relation;
    } cases[] = {
        {{0, 540}, msLeft, 50},
        {{1920, 270}, msRight, 25},
        {{960, 0}, msTop, 50},
        {{480, 1080}, msBottom, 25},
    };
    for (const auto& c : cases) {
        auto f = make(msAny);
        f->SetFormPosition(900, 500);
        f->SetFormPosition(c.at.x, c.at.y);
        clock.advance(100);
        EXPECT_TRUE(f->HidePending()) << c.side;
        EXPECT_EQ(f->MonitorSide(), c.side);
        EXPECT_EQ(f->SideRelation(), c.relation);
    }
}

TEST_F(CursorFrmTest, SlowArrivalLogsNoSwitchTime) {
    auto f = make(msLeft, 100);
    f->SetFormPosition(2, 300);
    f->SetFormPosition(1, 300);  // 1 px: not at the edge yet (distance 0)
    f->SetFormPosition(0, 300);  // 1 px, below SwitchSpeed 3
    EXPECT_EQ(f->SwitchTimerInterval(), 100);
    clock.advance(100);
    EXPECT_TRUE(f->HidePending());
    EXPECT_EQ(logLines(), (Lines{"In switch position!", "Switch!"}));
}

TEST_F(CursorFrmTest, TickAwayFromTheRestingPlaceIsSkipped) {
    // Put elsewhere without the watch (the registry's direct placement).
    auto f = make(msLeft);
    f->SetFormPosition(0, 300);
    f->setPosition({400, 400});
    clock.advance(100);
    EXPECT_FALSE(f->HidePending());
    EXPECT_EQ(logLines(), (Lines{"In switch position!", "In switch time!", "Switch skipped!"}));

    // Still there, but a monitor appeared beyond the edge.
    fs::remove(logFile);
    auto g = make(msLeft);
    g->SetFormPosition(0, 300);
    sim.setMonitors({Monitor{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false},
                     Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true}});
    clock.advance(100);
    EXPECT_FALSE(g->HidePending());
    EXPECT_EQ(logLines(), (Lines{"In switch position!", "In switch time!", "Switch skipped!"}));
}

TEST_F(CursorFrmTest, OwnerMayRefuse) {
    allowHide = false;
    auto f = make(msLeft);
    f->SetFormPosition(0, 300);
    clock.advance(100);
    EXPECT_FALSE(f->HidePending());
    EXPECT_EQ(hideQueries.size(), 1u);
    EXPECT_EQ(logLines(), (Lines{"In switch position!", "In switch time!"}));
}

TEST_F(CursorFrmTest, LocalForcedAndMarkedCursorsAreNotWatched) {
    for (int which = 0; which < 3; ++which) {
        auto f = make(msLeft);
        if (which == 0)
            f->SetIsLocal(true);
        if (which == 1)
            f->SetIsForced(true);
        if (which == 2)
            f->SetHidePending(true);
        f->SetFormPosition(0, 300);
        EXPECT_FALSE(f->SwitchTimerActive()) << which;
        clock.advance(500);
        EXPECT_TRUE(hideQueries.empty()) << which;
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(CursorFrmTest, FirstMoveAfterShowingIsNotWatched) {
    auto f = make(msLeft);
    f->showWindow();
    EXPECT_TRUE(state->shown);
    EXPECT_TRUE(f->SkipFirstMoveSet());
    f->SetFormPosition(0, 300);  // where the window appears: not a move of its user
    EXPECT_FALSE(f->SwitchTimerActive());
    EXPECT_FALSE(f->SkipFirstMoveSet());
    f->SetFormPosition(0, 320);
    EXPECT_TRUE(f->SwitchTimerActive());
    // Showing a window that is shown already changes nothing.
    f->showWindow();
    EXPECT_FALSE(f->SkipFirstMoveSet());
}

TEST_F(CursorFrmTest, ShowMessageIsPostedAndRemembersThePosition) {
    auto f = make(msLeft);
    f->setPosition({0 - 2, 300 - 3});
    f->postShow();
    EXPECT_FALSE(state->shown);  // only when the loop comes to it
    ASSERT_EQ(state->posted.size(), 1u);
    state->posted[0]();
    EXPECT_TRUE(state->shown);
    EXPECT_TRUE(f->SkipFirstMoveSet());
    f->hideWindow();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(CursorFrmTest, TaskbarSideIsNeverAReturnEdge) {
    sim.setSingleMonitor(1920, 1080, 40);  // taskbar at the bottom
    auto f = make(msBottom);
    EXPECT_EQ(f->IgnoreSideValue(), msBottom);
    EXPECT_EQ(f->MonitorSide(), msTop);  // the far edge instead
    f->SetFormPosition(900, 1080);
    clock.advance(500);
    EXPECT_FALSE(f->HidePending());
    f->SetFormPosition(900, 0);
    clock.advance(100);
    EXPECT_TRUE(f->HidePending());

    // "Any side" passes over the taskbar's side.
    auto g = make(msAny);
    g->SetFormPosition(900, 1080);
    clock.advance(500);
    EXPECT_FALSE(g->HidePending());
    EXPECT_FALSE(g->SwitchTimerActive());
}

// ---- key memory -----------------------------------------------------------------------------

TEST_F(CursorFrmTest, KeyMemory) {
    struct Key {
        uint16_t vk;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        uint16_t probe;
        uint8_t expected;
    } cases[] = {
        {"left shift down, right down, left up", {{160, 1}, {161, 1}, {160, 0}}, 16, 128},
        {"then right up", {{160, 1}, {161, 1}, {160, 0}, {161, 0}}, 16, 0},
        {"right ctrl up copies left ctrl", {{162, 1}, {163, 1}, {163, 0}}, 17, 128},
        {"left alt alone", {{164, 1}, {164, 0}}, 18, 0},
        {"left alt down", {{165, 1}}, 18, 128},
        {"caps lock pressed once", {{20, 1}, {20, 0}}, 20, 1},
        {"caps lock pressed twice", {{20, 1}, {20, 0}, {20, 1}, {20, 0}}, 20, 0},
        {"caps lock held (repeat does not toggle)", {{20, 1}, {20, 1}}, 20, 129},
        {"num lock held after one press", {{144, 1}, {144, 0}, {144, 1}}, 144, 128},
        {"ordinary key", {{65, 1}}, 65, 128},
        {"ordinary key released", {{65, 1}, {65, 0}}, 65, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = make();
        for (const Key& k : c.keys)
            f->DoKeyAction(k.vk, 0, k.down, false);
        EXPECT_EQ(f->KeyState(c.probe), c.expected);
    }
}

TEST_F(CursorFrmTest, UnPressKeysReleasesWhatIsHeld) {
    auto f = make();
    EXPECT_FALSE(f->KeysDown());
    f->DoKeyAction(20, 0, true, false);   // Caps Lock down, never up
    f->DoKeyAction(160, 0, true, false);  // left Shift (and so Shift)
    f->DoKeyAction(65, 0, true, false);
    f->DoKeyAction(65, 0, false, false);  // A is up again
    EXPECT_TRUE(f->KeysDown());
    // Every key went out as it came in.
    ASSERT_EQ(sim.events.size(), 4u);
    EXPECT_EQ(sim.events[0].vk, 20);
    EXPECT_TRUE(sim.events[0].down);
    sim.clearEvents();

    f->UnPressKeys();
    std::vector<uint16_t> released;
    for (const auto& e : sim.events) {
        EXPECT_EQ(e.kind, SimEvent::Key);
        EXPECT_FALSE(e.down);
        released.push_back(e.vk);
    }
    EXPECT_EQ(released, (std::vector<uint16_t>{16, 20, 160}));
    EXPECT_TRUE(f->KeysDown());  // the memory itself is kept
}

TEST_F(CursorFrmTest, ButtonsAreSynthesised) {
    auto f = make();
    f->DoButtonAction(2, true);
    f->DoButtonAction(2, false);
    ASSERT_EQ(sim.events.size(), 2u);
    EXPECT_EQ(sim.events[0].kind, SimEvent::Button);
    EXPECT_EQ(sim.events[0].button, 2);
    EXPECT_TRUE(sim.events[0].down);
    EXPECT_FALSE(sim.events[1].down);
}

// ---- in the registry ------------------------------------------------------------------------

TEST_F(CursorFrmTest, RegistryMarksAReturningCursorUnlessItDrags) {
    std::vector<std::shared_ptr<FakeSurface::State>> states;
    TCursorFrmFactory factory(shared(), [&] {
        states.push_back(std::make_shared<FakeSurface::State>());
        return std::make_unique<FakeSurface>(states.back());
    });
    RecordingPointerImages images;
    SharedState sharedState;
    sim.pointer = {100, 100};
    TVirtualCursors vc({sim, factory, images, nullptr, 0, &sharedState, {}});
    // A sender that left by its right edge: it came in (and returns) at the receiver's left.
    const int a = vc.AddCursor(0, 0, 300, 300, msRight, 3, 100, 0, "10.0.0.2", "Ann", 255, 8, false,
                               false, false);
    const int b = vc.AddCursor(0, 0, 600, 600, msRight, 3, 100, 0, "10.0.0.3", "Bob", 255, 8, false,
                               false, true);
    auto* wa = static_cast<TCursorFrm*>(vc.CursorAt(a));
    auto* wb = static_cast<TCursorFrm*>(vc.CursorAt(b));
    EXPECT_EQ(wa->MonitorSide(), msLeft);
    ASSERT_EQ(states[static_cast<size_t>(a)]->posted.size(), 1u);  // its show message
    states[static_cast<size_t>(a)]->posted[0]();
    EXPECT_TRUE(wa->isVisible());

    // A's first move after showing is not watched; the next one at the edge is.
    vc.MoveCursorDelta(a, -302, 0);
    EXPECT_FALSE(wa->SwitchTimerActive());
    vc.MoveCursorDelta(a, 0, 10);
    clock.advance(100);
    EXPECT_TRUE(wa->HidePending());
    {
        std::lock_guard lock(sharedState.mutex);
        EXPECT_TRUE(sharedState.slots[static_cast<size_t>(a)].hidePending);
        EXPECT_EQ(sharedState.slots[static_cast<size_t>(a)].monitorSide, msLeft);
    }

    // B is active and drags: it is not marked while the button is held.
    vc.CursorButtonAction(b, 1, true);
    vc.MoveCursorDelta(b, -602, 0);
    clock.advance(100);
    EXPECT_FALSE(wb->HidePending());
    vc.CursorButtonAction(b, 1, false);
    vc.MoveCursorDelta(b, 0, 5);
    clock.advance(100);
    EXPECT_TRUE(wb->HidePending());
}
