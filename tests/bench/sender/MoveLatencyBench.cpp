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
#include <thread>
#include <vector>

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

}  // namespace

int main() {
    using namespace vx;

    // ---- receiver, its main thread pumping its queue ----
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
    std::mutex arrivalsMutex;
    std::vector<Clk::time_point> arrivals;
    recv.queue().setHandler([&](const Message& m) {
        if (m.msg == MSG_RECV_MOVECURSORREL) {
            std::lock_guard lock(arrivalsMutex);
            arrivals.push_back(Clk::now());
        }
        return recv.handleMessage(m);
    });
    std::atomic<bool> stop{false};
    std::thread recvMain([&] {
        while (!stop)
            recv.queue().waitAndProcess(5);
    });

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
    send.ConnectToReceiver("127.0.0.1", recv.Server().port());
    if (!pumpUntil([&] { return send.Status() == csConnected; }, 5)) {
        std::fprintf(stderr, "sender did not register\n");
        return 1;
    }
    sendPlat.pointer = {960, 540};
    sendQueue.postMessage(Message{MSG_HOOK_SENDER_POS, 960, 540, nullptr});
    sendQueue.postMessage(Message{WM_HOTKEY, 0, 0, nullptr});
    if (!pumpUntil([&] { return send.CurInd() > 0; }, 5)) {
        std::fprintf(stderr, "no remote cursor\n");
        return 1;
    }
    pumpUntil([] { return false; }, 0);
    {
        std::lock_guard lock(arrivalsMutex);
        arrivals.clear();
    }

    // ---- 2000 moves at 1 kHz: one report per millisecond, alternating +1 / -1 ----
    std::vector<Clk::time_point> reports;
    auto next = Clk::now();
    for (int i = 0; i < kMoves + kWarmup; ++i) {
        next += std::chrono::milliseconds(1);
        // Each report gets its own MouseTimer tick, so moves and commands pair up one to one.
        while (Clk::now() < next || send.LastSentPt() != send.LastPt()) {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        const int x = 960 + (i % 2 == 0 ? 1 : 0);
        sendPlat.pointer = {x, 540};
        reports.push_back(Clk::now());
        sendQueue.postMessage(Message{MSG_HOOK_SENDER_POS, x, 540, nullptr});
        pump();
    }
    pumpUntil(
        [&] {
            std::lock_guard lock(arrivalsMutex);
            return arrivals.size() >= reports.size();
        },
        5);
    std::vector<double> lat;
    {
        std::lock_guard lock(arrivalsMutex);
        if (arrivals.size() != reports.size()) {
            std::fprintf(stderr, "moves %zu, commands handled %zu\n", reports.size(),
                         arrivals.size());
            return 1;
        }
        for (size_t i = kWarmup; i < reports.size(); ++i)
            lat.push_back(Us(arrivals[i] - reports[i]));
    }
    send.DisconnectFromReceiver();
    stop = true;
    recvMain.join();
    recv.Close();

    const Stats move = Summarise(lat);
    const Stats bare = Summarise(BareRoundTrips(kMoves));
    const double tick = 101 - s.MouseSense;  // ms
    std::printf("bare loopback round trip  p50 %8.1f us  p99 %8.1f us  max %8.1f us\n", bare.p50,
                bare.p99, bare.max);
    std::printf("report -> receiver main   p50 %8.1f us  p99 %8.1f us  max %8.1f us  (%d moves)\n",
                move.p50, move.p99, move.max, kMoves);
    const double goal50 = bare.p50 + tick * 1000 + 1000;
    std::printf(
        "goal: p50 <= %.1f us (bare p50 + MouseTimer %.0f ms + 1 ms): %s; p99 < 5000 us: %s\n",
        goal50, tick, move.p50 <= goal50 ? "met" : "MISSED", move.p99 < 5000 ? "met" : "MISSED");
    return 0;
}
