// Latency of the input-capture path: from an XTest motion sent to the X server until the
// pointer message is handled on the main thread (capture thread -> MessageQueue -> handler),
// against the bare arrival of the XInput2 raw event on a plain X connection, measured in the
// same run on the same Xvfb. Goal: p50 within 0.2 ms of the bare arrival.
//
//   vx_bench_capture [moves]     (default 1000; starts its own Xvfb)
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/x11/X11InputCapture.h"
#include "shared/MessageQueue.h"
#include "x11/common/XvfbSession.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Stats {
    double p50, p99, mean;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], sum / v.size()};
}

void move(Display* dpy, int i) {
    // Alternate between two rows so every move changes the position.
    XTestFakeMotionEvent(dpy, 0, 100 + (i % 500), 100 + (i % 2) * 50, CurrentTime);
    XFlush(dpy);
}

// Bare: a plain connection that selects raw motion and waits for each event.
std::vector<double> bareArrival(Display* injector, int moves) {
    Display* dpy = XOpenDisplay(nullptr);
    int opcode = 0, ev = 0, err = 0, major = 2, minor = 2;
    XQueryExtension(dpy, "XInputExtension", &opcode, &ev, &err);
    XIQueryVersion(dpy, &major, &minor);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    // Master events only: one raw event per move (the slave's copy would be a second one).
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
    XSync(dpy, False);
    std::vector<double> out;
    for (int i = 0; i < moves; ++i) {
        const auto t0 = Clock::now();
        move(injector, i);
        bool got = false;
        while (!got) {
            if (!XPending(dpy)) {
                pollfd p{ConnectionNumber(dpy), POLLIN, 0};
                poll(&p, 1, 1000);
            }
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode &&
                    e.xcookie.evtype == XI_RawMotion)
                    got = true;
            }
        }
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    XCloseDisplay(dpy);
    return out;
}

// Full: the capture component posting to a main-thread message queue.
std::vector<double> capturePath(Display* injector, int moves) {
    vx::MessageQueue queue;
    std::atomic<int> lastX{-1}, lastY{-1};
    queue.setHandler([&](const vx::Message& m) -> intptr_t {
        if (m.msg == vx::MSG_HOOK_SENDER_POS) {
            lastX = static_cast<int>(m.wParam);
            lastY = static_cast<int>(m.lParam);
        }
        return 0;
    });
    vx::X11InputCapture::setAcceptXTest(true);
    vx::X11InputCapture capture;
    if (!capture.setHook(&queue)) {
        fprintf(stderr, "capture did not start\n");
        return {};
    }
    // Warm-up: the capture thread has selected its events once it reports a move.
    for (int i = 0; i < 50 && lastX < 0; ++i) {
        move(injector, 999);
        queue.waitAndProcess(100);
    }
    std::vector<double> out;
    for (int i = 0; i < moves; ++i) {
        const int x = 100 + (i % 500), y = 100 + (i % 2) * 50;
        const auto t0 = Clock::now();
        move(injector, i);
        const auto deadline = t0 + std::chrono::seconds(2);
        while (!(lastX == x && lastY == y) && Clock::now() < deadline)
            queue.waitAndProcess(100);
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int moves = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;
    vx::test::XvfbSession session(vx::test::XvfbSession::Options{1, false});
    Display* injector = XOpenDisplay(nullptr);
    if (!injector) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    // Interleave the two measurements in rounds so that both see the same machine load.
    std::vector<double> bare, full;
    const int rounds = 4;
    for (int r = 0; r < rounds; ++r) {
        auto b = bareArrival(injector, moves / rounds);
        auto f = capturePath(injector, moves / rounds);
        bare.insert(bare.end(), b.begin(), b.end());
        full.insert(full.end(), f.begin(), f.end());
    }
    XCloseDisplay(injector);
    if (full.empty() || bare.empty())
        return 1;
    const Stats sb = stats(bare), sf = stats(full);
    printf("moves: %zu each\n", bare.size());
    printf("bare XI2 raw arrival   p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n", sb.p50, sb.p99,
           sb.mean);
    printf("capture -> main thread p50 %.3f ms  p99 %.3f ms  mean %.3f ms\n", sf.p50, sf.p99,
           sf.mean);
    printf("overhead               p50 %.3f ms  p99 %.3f ms  (goal: p50 <= 0.200 ms)\n",
           sf.p50 - sb.p50, sf.p99 - sb.p99);
    return sf.p50 - sb.p50 <= 0.2 ? 0 : 2;
}
