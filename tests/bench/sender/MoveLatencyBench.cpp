// Latency of a pointer move from the sender to the receiver over loopback: from the pointer
// report handled on the sender's main thread to the MOVECURSORREL handled on the receiver's main
// thread, 2000 moves at 1 kHz, both programs on simulated desktops with their real connection
// code. Beside it, the bare loopback round trip (one line out, one line back) in the same run.
//
// Goal: p50 within 1 ms of (bare round trip + one MouseTimer interval), p99 under 5 ms.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "integration/sender/RawServer.h"
#include "platform/sim/SimPlatform.h"
#include "receiver/ReceiverCore.h"
#include "receiver/ReceiverMessages.h"
#include "receiver/SimCursorWindow.h"
#include "sender/SenderCore.h"

namespace {

using Clk = std::chrono::steady_clock;
constexpr int kMoves = 2000;
constexpr int kWarmup = 200;

double Us(Clk::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Stats {
    double p50, p99, max;
};
Stats Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1))]; };
    return {at(0.5), at(0.99), v.back()};
}

// One line out and one line back over a loopback TCP connection, Nagle off on both ends.
std::vector<double> BareRoundTrips(int n) {
    int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(lfd, 1);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    std::thread echo([lfd] {
        int c = ::accept(lfd, nullptr, nullptr);
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[256];
        ssize_t r;
        while ((r = ::recv(c, buf, sizeof buf, 0)) > 0)
            [[maybe_unused]] ssize_t w = ::send(c, "200\r\n", 5, 0);
        ::close(c);
    });
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<double> out;
    const char line[] = "MOVECURSORREL 1 1 0\r\n";
    char buf[64];
    for (int i = 0; i < n + kWarmup; ++i) {
        auto t0 = Clk::now();
        [[maybe_unused]] ssize_t w = ::send(fd, line, sizeof line - 1, 0);
        [[maybe_unused]] ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (i >= kWarmup)
            out.push_back(Us(Clk::now() - t0));
        std::this_thread::sleep_until(t0 + std::chrono::milliseconds(1));
    }
    ::close(fd);
    echo.join();
    ::close(lfd);
    return out;
}

// Thread-safe list of the times at which the receiving side handled a MOVECURSORREL.
struct Arrivals {
    void add() {
        std::lock_guard lock(m);
        v.push_back(Clk::now());
    }
    size_t size() {
        std::lock_guard lock(m);
        return v.size();
    }
    std::vector<Clk::time_point> copy() {
        std::lock_guard lock(m);
        return v;
    }
    void clear() {
        std::lock_guard lock(m);
        v.clear();
    }
    std::mutex m;
    std::vector<Clk::time_point> v;
};

struct MoveTimes {
    std::vector<double> lat;       // report -> handled
    std::vector<double> tickWait;  // report -> MouseTimer tick that queued it
    std::vector<double> wire;      // tick -> handled
};

// A sender core on this thread (its manual clock following real time) with its real connection
// thread, connected to the receiving side on `port`, switched to remote mode and fed 2000 moves.
bool MeasureMoves(int port, Arrivals& arrivals, MoveTimes& out) {
    using namespace vx;
    std::vector<double>& lat = out.lat;
    std::vector<double>& tickWait = out.tickWait;
    std::vector<double>& wire = out.wire;
    // ---- sender, on this thread; its manual clock follows real time ----
    SimPlatform sendPlat;
    sendPlat.setSingleMonitor(1920, 1080);
    SimInputCapture sendCap;
    ManualClock sendClock;
    MessageQueue sendQueue;
    SenderUi ui;
    SenderCoreSettings s;
    s.CursorName = "Bench";
    s.LocalAddress = "127.0.0.2";
    s.ConnectPauseMs = 0;
    SenderCore send(sendPlat, sendCap, sendClock, sendQueue, ui, s);
    sendCap.setHook(&sendQueue);
    send.SetHookThreadId(sendCap.threadId);
    sendQueue.setHandler([&](const Message& m) { return send.handleMessage(m); });
    const auto start = Clk::now();
    auto pump = [&] {
        const int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clk::now() - start).count();
        if (now > sendClock.nowMs())
            sendClock.advance(now - sendClock.nowMs());
        sendQueue.processPending();
    };
    auto pumpUntil = [&](auto pred, int seconds) {
        const auto end = Clk::now() + std::chrono::seconds(seconds);
        while (!pred() && Clk::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return pred();
    };
    send.ConnectToReceiver("127.0.0.1", port);
    if (!pumpUntil([&] { return send.Status() == csConnected; }, 5)) {
        std::fprintf(stderr, "sender did not register\n");
        return false;
    }
    sendPlat.pointer = {960, 540};
    sendQueue.postMessage(Message{MSG_HOOK_SENDER_POS, 960, 540, nullptr});
    sendQueue.postMessage(Message{WM_HOTKEY, 0, 0, nullptr});
    if (!pumpUntil([&] { return send.CurInd() > 0; }, 5)) {
        std::fprintf(stderr, "no remote cursor\n");
        return false;
    }
    arrivals.clear();

    // ---- 2000 moves at 1 kHz ----
    // Hook reports come independently of the MouseTimer: each is placed at a random point of its
    // millisecond, one pixel right of the last (back to the left now and then, never into the
    // recentering band), so every tick that follows a report sends one MOVECURSORREL. A report
    // is matched with the tick that sent it; the receiver handles the ticks' commands in order.
    std::vector<Clk::time_point> reports;
    std::vector<size_t> reportTick;      // index of the tick that sent each report
    std::vector<Clk::time_point> ticks;  // when a MouseTimer tick queued a move
    size_t unsent = 0;                   // first report not yet sent by a tick
    Point lastSent = send.LastSentPt();
    auto step = [&] {
        const int64_t now =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clk::now() - start).count();
        if (now > sendClock.nowMs())
            sendClock.advance(now - sendClock.nowMs());
        if (send.LastSentPt() != lastSent) {
            lastSent = send.LastSentPt();
            ticks.push_back(Clk::now());
            for (; unsent < reports.size(); ++unsent)
                reportTick.push_back(ticks.size() - 1);
        }
        sendQueue.processPending();
    };
    std::mt19937 rng(41);
    std::uniform_int_distribution<int> phase(0, 999);
    const auto begin = Clk::now();
    for (int i = 0; i < kMoves + kWarmup; ++i) {
        const auto due =
            begin + std::chrono::milliseconds(i) + std::chrono::microseconds(phase(rng));
        while (Clk::now() < due) {
            step();
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        const int x = 100 + i % 1700;
        sendPlat.pointer = {x, 540};
        reports.push_back(Clk::now());
        sendQueue.postMessage(Message{MSG_HOOK_SENDER_POS, x, 540, nullptr});
        step();
    }
    while (unsent < reports.size()) {
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    pumpUntil([&] { return arrivals.size() >= ticks.size(); }, 5);
    {
        const std::vector<Clk::time_point> got = arrivals.copy();
        if (got.size() != ticks.size()) {
            std::fprintf(stderr, "ticks %zu, commands handled %zu\n", ticks.size(), got.size());
            return false;
        }
        for (size_t k = kWarmup; k < reports.size(); ++k) {
            const size_t t = reportTick[k];
            lat.push_back(Us(got[t] - reports[k]));
            tickWait.push_back(Us(ticks[t] - reports[k]));
            wire.push_back(Us(got[t] - ticks[t]));
        }
    }
    send.DisconnectFromReceiver();
    return true;
}

}  // namespace

int main() {
    using namespace vx;

    // ---- 1: the real receiver core and command server, its main thread pumping its queue ----
    MoveTimes real;
    {
        SimPlatform recvPlat;
        recvPlat.setSingleMonitor(1920, 1080);
        SimInputCapture recvCap;
        SimCursorWindowFactory windows(recvPlat, &recvPlat);
        RecordingPointerImages images;
        SteadyClock recvClock;
        ReceiverSettings rs;
        rs.TCPPort = 0;
        ReceiverCore recv(
            ReceiverCore::Deps{recvPlat, recvCap, windows, images, recvClock, nullptr,
                               [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }},
            rs);
        std::string error;
        if (!recv.Start(&error)) {
            std::fprintf(stderr, "receiver did not start: %s\n", error.c_str());
            return 1;
        }
        Arrivals arrivals;
        recv.queue().setHandler([&](const Message& m) {
            if (m.msg == MSG_RECV_MOVECURSORREL)
                arrivals.add();
            return recv.handleMessage(m);
        });
        std::atomic<bool> stop{false};
        std::thread recvMain([&] {
            while (!stop)
                recv.queue().waitAndProcess(5);
        });
        const bool ok = MeasureMoves(recv.Server().port(), arrivals, real);
        stop = true;
        recvMain.join();
        recv.Close();
        if (!ok)
            return 1;
    }

    // ---- 2: the sender's part alone: a scripted peer that answers at once and takes the time
    // at which each MOVECURSORREL line is read from its socket ----
    MoveTimes senderOnly;
    {
        Arrivals arrivals;
        test::RawServer peer([&](test::RawConn& c, int) {
            c.sendLine("204");
            for (;;) {
                const std::string l = c.readLine();
                if (c.closed())
                    return;
                if (l.rfind("MOVECURSORREL", 0) == 0)
                    arrivals.add();
                if (l.rfind("VERSION", 0) == 0)
                    c.send("201\r\n1.0.41\r\n");
                else if (l.rfind("ADDCURSOR", 0) == 0)
                    c.sendLine("902");
                else if (l == "CANSHOWCURSOR" || l == "CANCHANGECURSOR")
                    c.sendLine("201");
                else if (l == "GETCURSORNAME" || l == "FORCECURSOR")
                    c.sendLine("202");
                else
                    c.sendLine("200");
            }
        });
        if (!MeasureMoves(peer.port(), arrivals, senderOnly))
            return 1;
    }

    const Stats bare = Summarise(BareRoundTrips(kMoves));
    const Stats move = Summarise(real.lat);
    const Stats waitTick = Summarise(real.tickWait);
    const Stats queuedToHandled = Summarise(real.wire);
    const Stats own = Summarise(senderOnly.lat);
    const Stats ownWire = Summarise(senderOnly.wire);
    const double tick = 1;  // MouseTimer interval at the default sensitivity, ms
    std::printf("bare loopback round trip      p50 %8.1f us  p99 %8.1f us  max %8.1f us\n",
                bare.p50, bare.p99, bare.max);
    std::printf(
        "report -> receiver main       p50 %8.1f us  p99 %8.1f us  max %8.1f us  (%d moves)\n",
        move.p50, move.p99, move.max, kMoves);
    std::printf("  of which report -> tick     p50 %8.1f us  p99 %8.1f us\n", waitTick.p50,
                waitTick.p99);
    std::printf("  of which tick -> handled    p50 %8.1f us  p99 %8.1f us\n", queuedToHandled.p50,
                queuedToHandled.p99);
    std::printf(
        "sender alone: report -> line at the peer's socket p50 %8.1f us  p99 %8.1f us"
        " (tick -> line p50 %.1f us)\n",
        own.p50, own.p99, ownWire.p50);
    const double goal50 = bare.p50 + tick * 1000 + 1000;
    std::printf(
        "goal: p50 <= %.1f us (bare p50 + MouseTimer %.0f ms + 1 ms): %s; p99 < 5000 us: %s\n",
        goal50, tick, move.p50 <= goal50 ? "met" : "MISSED", move.p99 < 5000 ? "met" : "MISSED");
    return 0;
}
