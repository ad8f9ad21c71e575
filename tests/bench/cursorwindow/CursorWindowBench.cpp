// Cost of the receiver's on-screen cursors on Xvfb (two monitors, jwm):
//  - moving a cursor window: the main form's MOVECURSORREL handler for a cursor that is not the
//    active one (the registry moves its Qt window), plus the event loop pass that follows (the
//    window's repaint and the flush to the X server); beside it the same handler with a forced
//    full repaint, the same handler with a round trip to the server, and the handler on a
//    simulated window as the baseline without any window system;
//  - rebuilding the 16 labelled system pointers (BuildLabelledCursors with the Qt label
//    painter), and applying them; the baseline is a build without a label.
//
// Goals: a window move well under 1 ms at p99 (98 senders at 100 Hz are 9800 moves a second on
// the main thread), a rebuild of the 16 pointers under 20 ms.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

// Our headers before Qt's ("senders") and Xlib's ("Status").
#include "platform/sim/SimPlatform.h"
#include "platform/x11/X11Platform.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"
#include "receiver/ui/CursorScreen.h"
#include "shared/CursorResources.h"
#include "shared/ui/QtClock.h"
#include "shared/ui/QtLabelPainter.h"

#include <QApplication>

#include <X11/Xlib.h>

#include "x11/common/XvfbSession.h"

using namespace vx;

namespace {

using Clk = std::chrono::steady_clock;

struct Stats {
    double p50 = 0, p99 = 0, max = 0, mean = 0;
};

Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    };
    double sum = 0;
    for (double x : v)
        sum += x;
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = v.back();
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

void Print(const char* what, const Stats& s, const char* unit = "us") {
    std::printf("%-58s p50 %8.1f  p99 %8.1f  max %8.1f  mean %8.1f %s\n", what, s.p50, s.p99, s.max,
                s.mean, unit);
}

double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Times f over n repetitions after `warm` unmeasured ones: wall-clock and this thread's CPU time
// in microseconds (on a shared machine the wall-clock tail is mostly waiting for a core).
struct Runs {
    std::vector<double> wall, cpu;
};
Runs TimeRuns(int n, int warm, const std::function<void(int)>& f) {
    Runs out;
    out.wall.reserve(static_cast<size_t>(n));
    out.cpu.reserve(static_cast<size_t>(n));
    for (int i = 0; i < warm + n; ++i) {
        const double c0 = ThreadCpuUs();
        const auto t0 = Clk::now();
        f(i);
        const auto t1 = Clk::now();
        const double c1 = ThreadCpuUs();
        if (i >= warm) {
            out.wall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            out.cpu.push_back(c1 - c0);
        }
    }
    return out;
}

struct Both {
    Stats wall, cpu;
};
Both Summarise(const Runs& r) {
    return {Summarise(r.wall), Summarise(r.cpu)};
}
void Print(const char* what, const Both& b) {
    std::printf("%s\n", what);
    Print("    wall clock", b.wall);
    Print("    main thread CPU", b.cpu);
}

// A MOVECURSORREL as the network thread posts it.
Message MoveRel(int slot, int dx, int dy) {
    auto r = std::make_shared<CursorMoveRec>();
    r->Index = slot;
    r->X = dx;
    r->Y = dy;
    return Message{MSG_RECV_MOVECURSORREL, 0, 0, r};
}

// Back and forth inside a 200-pixel square in the middle of the left monitor: never at an edge.
Point Step(int i) {
    const int phase = (i / 100) % 4;
    const int d = 2;
    switch (phase) {
        case 0:
            return {d, 0};
        case 1:
            return {0, d};
        case 2:
            return {-d, 0};
        default:
            return {0, -d};
    }
}

int AddSender(ReceiverCore& core, const PeerConnection& p, const char* label, bool processQt) {
    core.Handler().handleLine(p, std::string("CHANGECURSOR -1 255 ") + label + " u h 8");
    core.queue().processPending();
    const std::string r =
        core.Handler()
            .handleLine(p, std::string("ADDCURSOR 50 50 0 0 0 0 3 100 0 ") + label + " 255 8")
            .reply;
    core.queue().processPending();
    if (processQt)
        QCoreApplication::processEvents();
    return std::stoi(r.substr(0, 3)) - 901;
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    // Repetitions; VX_BENCH_MOVES and VX_BENCH_ROUNDS change the first two (e.g. for a profile).
    const int kMoves = EnvInt("VX_BENCH_MOVES", 20000);
    const int kRounds = EnvInt("VX_BENCH_ROUNDS", 400);
    constexpr int kBuilds = 300;
    vx::test::XvfbSession session;
    QApplication app(argc, argv);
    auto platform = X11Platform::create();
    if (!platform) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    Display* dpy = XOpenDisplay(nullptr);
    QtClock clock;
    CursorScreen screen(*platform, clock);
    CursorResources& resources = screen.resources();
    CursorWindowFactory& factory = screen.windows();
    PointerImages& images = screen.images();
    SimInputCapture capture;
    ReceiverSettings settings;
    settings.TempDir = "/tmp";

    std::printf("Cursor windows on Xvfb %s, %d moves, %d pointer rebuilds\n",
                session.display().c_str(), kMoves, kBuilds);

    // ---- moving a non-active cursor window ----
    ReceiverCore core({*platform, capture, factory, images, clock, nullptr, {}}, settings);
    const PeerConnection a{1, "10.0.0.2", "10.0.0.1"}, b{2, "10.0.0.3", "10.0.0.1"};
    const int slotA = AddSender(core, a, "Anna", true);
    AddSender(core, b, "Bob", true);  // Bob is active; Anna is a window
    QCoreApplication::processEvents();
    core.VC().MoveCursorDelta(slotA, 500, 400);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    XSync(dpy, False);
    CursorWindow* wa = core.VC().CursorAt(slotA);
    if (!wa || !wa->isVisible()) {
        std::fprintf(stderr, "Anna's window is not shown\n");
        return 1;
    }

    const Both move = Summarise(TimeRuns(kMoves, 500, [&](int i) {
        const Point d = Step(i);
        core.handleMessage(MoveRel(slotA, d.x, d.y));
        QCoreApplication::processEvents();
    }));
    const Both moveHandler = Summarise(TimeRuns(kMoves, 500, [&](int i) {
        const Point d = Step(i);
        core.handleMessage(MoveRel(slotA, d.x, d.y));
    }));
    QCoreApplication::processEvents();
    const Both moveRepaint = Summarise(TimeRuns(kMoves, 500, [&](int i) {
        const Point d = Step(i);
        core.handleMessage(MoveRel(slotA, d.x, d.y));
        wa->repaint();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents();
    }));
    const Both moveSync = Summarise(TimeRuns(std::max(1, kMoves / 4), 200, [&](int i) {
        const Point d = Step(i);
        core.handleMessage(MoveRel(slotA, d.x, d.y));
        QCoreApplication::processEvents();
        QGuiApplication::sync();  // until the server has moved it
    }));

    // Baseline: the same handler on a simulated window (no window system at all).
    SimPlatform sim;
    SimCursorWindowFactory simFactory(sim, &sim);
    RecordingPointerImages simImages;
    ManualClock manual;
    ReceiverCore simCore({sim, capture, simFactory, simImages, manual, nullptr, {}}, settings);
    const int simA = AddSender(simCore, a, "Anna", false);
    AddSender(simCore, b, "Bob", false);
    simCore.VC().MoveCursorDelta(simA, 500, 400);
    const Both moveSim = Summarise(TimeRuns(kMoves, 500, [&](int i) {
        const Point d = Step(i);
        simCore.handleMessage(MoveRel(simA, d.x, d.y));
    }));

    Print("move, handler + event loop pass", move);
    Print("move, handler alone (requests queued for the next pass)", moveHandler);
    Print("move, handler + forced full repaint", moveRepaint);
    Print("move, handler + event loop + server round trip", moveSync);
    Print("baseline: move on a simulated window", moveSim);

    // ---- 98 senders at 100 Hz: one move of every window, then one event loop pass ----
    std::vector<int> senders{slotA};
    for (int i = 0; static_cast<int>(senders.size()) < 97; ++i) {
        const PeerConnection p{static_cast<uint64_t>(10 + i), "10.0.1." + std::to_string(i + 1),
                               "10.0.0.1"};
        senders.push_back(AddSender(core, p, ("S" + std::to_string(i)).c_str(), true));
    }
    // The 98th sender is Bob, the active one (the real pointer). Spread the windows out.
    for (size_t k = 0; k < senders.size(); ++k) {
        CursorWindow* w = core.VC().CursorAt(senders[k]);
        const Point at{100 + static_cast<int>(k % 12) * 200, 100 + static_cast<int>(k / 12) * 100};
        core.VC().MoveCursorDelta(senders[k], at.x - w->cursorPos().x, at.y - w->cursorPos().y);
    }
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QGuiApplication::sync();
    const Both round = Summarise(TimeRuns(kRounds, 20, [&](int i) {
        const Point d = Step(i);
        for (int slot : senders)
            core.handleMessage(MoveRel(slot, d.x, d.y));
        QCoreApplication::processEvents();
    }));
    Print("97 window moves + one event loop pass (one 10 ms tick of 98 senders)", round);

    // ---- rebuilding the 16 labelled pointers ----
    const Both build = Summarise(TimeRuns(kBuilds, 10, [&](int i) {
        resources.BuildLabelledCursors(i % 2 ? "Anna" : "Bob", 8, 0x0000FF, 0xFFFFFF, 0x0000C7);
    }));
    const Both buildApply = Summarise(TimeRuns(kBuilds / 3, 5, [&](int i) {
        resources.BuildLabelledCursors(i % 2 ? "Anna" : "Bob", 8, 0x0000FF, 0xFFFFFF, 0x0000C7);
        resources.ApplyLabelledCursors();
    }));
    const Both buildPlain = Summarise(
        TimeRuns(kBuilds, 10, [&](int) { resources.BuildLabelledCursors("", 8, 0, 0, 0); }));
    resources.ResetSystemCursors();

    Print("rebuild of the 16 labelled pointers", build);
    Print("rebuild + apply of the 16 labelled pointers", buildApply);
    Print("baseline: rebuild without a label", buildPlain);

    const bool moveOk = move.wall.p99 < 1000;
    const bool buildOk = build.wall.p99 < 20000;
    std::printf(
        "goal: window move p99 < 1 ms: %s; 9800 moves/s would take %.0f%% of the main "
        "thread\n",
        moveOk ? "met" : "MISSED", move.cpu.mean * 9800 / 1e6 * 100);
    std::printf(
        "98 senders at 100 Hz keep the main thread busy %.0f%% of the time (CPU per tick "
        "%.2f ms of 10 ms)\n",
        round.cpu.mean / 10000 * 100, round.cpu.mean / 1000);
    std::printf("goal: rebuild of the 16 pointers p99 < 20 ms: %s\n", buildOk ? "met" : "MISSED");

    XCloseDisplay(dpy);
    return moveOk && buildOk ? 0 : 2;
}
