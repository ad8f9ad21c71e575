// Load on the receiver's command server: N simulated senders (each from its own loopback
// address, registered and holding a cursor) send MOVECURSORREL in lockstep for a fixed time;
// the same run against a bare lockstep line server with the same framing gives the baseline.
// Then the memory of idle connections and of many connect/disconnect cycles.
//
//   vx_bench_server [seconds per run, default 3] [N ...]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "protocol/LineReader.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"

using Clock = std::chrono::steady_clock;

namespace {

long rssKiB() {
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// ---- a blocking line client ----
struct LineClient {
    int fd = -1;
    std::string buf;
    bool connect(int port, const std::string& from) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0)
            return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    std::string readLine() {
        for (;;) {
            const size_t lf = buf.find('\n');
            if (lf != std::string::npos) {
                std::string l = buf.substr(0, lf);
                buf.erase(0, lf + 1);
                if (!l.empty() && l.back() == '\r')
                    l.pop_back();
                return l;
            }
            char tmp[4096];
            const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0)
                return "";
            buf.append(tmp, static_cast<size_t>(n));
        }
    }
    std::string command(const std::string& line) {
        const std::string out = line + "\r\n";
        if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
            return "";
        return readLine();
    }
    ~LineClient() {
        if (fd >= 0)
            ::close(fd);
    }
};

// ---- the baseline: a bare lockstep line server on one epoll thread ----
class EchoServer {
  public:
    EchoServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listenFd_, SOMAXCONN);
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        ep_ = ::epoll_create1(0);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listenFd_;
        ::epoll_ctl(ep_, EPOLL_CTL_ADD, listenFd_, &ev);
        thread_ = std::thread([this] { run(); });
    }
    ~EchoServer() {
        stop_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        thread_.join();
        for (auto& [fd, r] : conns_)
            ::close(fd);
        ::close(listenFd_);
        ::close(ep_);
    }
    int port = 0;

  private:
    void run() {
        epoll_event evs[64];
        std::vector<char> buf(65536);
        while (!stop_) {
            const int n = ::epoll_wait(ep_, evs, 64, 100);
            for (int i = 0; i < n; ++i) {
                const int fd = evs[i].data.fd;
                if (fd == listenFd_) {
                    for (;;) {
                        const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK);
                        if (c < 0)
                            break;
                        int one = 1;
                        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        epoll_event ev{};
                        ev.events = EPOLLIN;
                        ev.data.fd = c;
                        ::epoll_ctl(ep_, EPOLL_CTL_ADD, c, &ev);
                        conns_[c];
                        ::send(c, "204\r\n", 5, MSG_NOSIGNAL);
                    }
                    continue;
                }
                const ssize_t r = ::recv(fd, buf.data(), buf.size(), 0);
                if (r <= 0) {
                    ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
                    ::close(fd);
                    conns_.erase(fd);
                    continue;
                }
                auto& reader = conns_[fd];
                reader.feed(std::string_view(buf.data(), static_cast<size_t>(r)));
                std::string line, out;
                while (reader.next(line) == vx::protocol::LineReader::Status::Line)
                    out += "200\r\n";
                if (!out.empty())
                    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
    }
    int listenFd_ = -1;
    int ep_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::map<int, vx::protocol::LineReader> conns_;
};

// ---- the receiver with a thread playing its main thread ----
struct Receiver {
    vx::SimPlatform sim;
    vx::SimInputCapture capture;
    // Cursor windows off the simulated window list: the main thread's share stays what a real
    // desktop costs, not the simulator's bookkeeping.
    vx::SimCursorWindowFactory factory{sim, nullptr};
    vx::RecordingPointerImages images;
    vx::SteadyClock clock;
    std::unique_ptr<vx::ReceiverCore> core;
    std::atomic<bool> stop{false};
    std::thread mainThread;
    int port = 0;

    Receiver() {
        vx::ReceiverSettings s;
        s.TCPPort = 0;
        core = std::make_unique<vx::ReceiverCore>(
            vx::ReceiverCore::Deps{sim, capture, factory, images, clock, nullptr, {}}, s);
        std::string err;
        if (!core->Start(&err)) {
            std::fprintf(stderr, "receiver did not start: %s\n", err.c_str());
            std::exit(1);
        }
        port = core->Server().port();
        mainThread = std::thread([this] {
            while (!stop) {
                core->queue().waitAndProcess(20);
                sim.clearEvents();  // the simulator logs every pointer move
            }
        });
    }
    ~Receiver() {
        stop = true;
        mainThread.join();
        core->Close();
    }
};

struct Result {
    double perSecond = 0;
    double p50us = 0;
    double p99us = 0;
    double minSenderRate = 0;
};

std::string senderAddress(int i) {
    return "127.0.0." + std::to_string(10 + i);
}

Result runLoad(int port, int n, double seconds, bool receiver) {
    std::vector<std::vector<double>> rtts(static_cast<size_t>(n));
    std::vector<long> counts(static_cast<size_t>(n), 0);
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            LineClient c;
            if (!c.connect(port, senderAddress(i)) || c.readLine() != "204") {
                failed = true;
                ++ready;
                return;
            }
            std::string slot = "1";
            if (receiver) {
                c.command("CHANGECURSOR -1 12639424 Sender" + std::to_string(i) + " u c 8");
                const std::string r = c.command("ADDCURSOR 100 100 1920 1080 1 0 3 100 0");
                slot = std::to_string(std::atoi(r.c_str()) - 901);
            }
            const std::string right = "MOVECURSORREL " + slot + " 1 0";
            const std::string left = "MOVECURSORREL " + slot + " -1 0";
            auto& mine = rtts[static_cast<size_t>(i)];
            mine.reserve(200000);
            ++ready;
            while (!go)
                std::this_thread::yield();
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            long k = 0;
            for (;;) {
                const auto t0 = Clock::now();
                if (t0 >= end)
                    break;
                if (c.command((k & 1) ? left : right) != "200") {
                    failed = true;
                    break;
                }
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                ++k;
            }
            counts[static_cast<size_t>(i)] = k;
        });
    }
    while (ready < n)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    go = true;
    for (auto& t : threads)
        t.join();
    if (failed)
        std::fprintf(stderr, "  (a sender failed)\n");
    std::vector<double> all;
    long total = 0;
    long minCount = counts.empty() ? 0 : counts[0];
    for (int i = 0; i < n; ++i) {
        all.insert(all.end(), rtts[static_cast<size_t>(i)].begin(),
                   rtts[static_cast<size_t>(i)].end());
        total += counts[static_cast<size_t>(i)];
        minCount = std::min(minCount, counts[static_cast<size_t>(i)]);
    }
    std::sort(all.begin(), all.end());
    Result r;
    r.perSecond = static_cast<double>(total) / seconds;
    if (!all.empty()) {
        r.p50us = all[all.size() / 2];
        r.p99us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    r.minSenderRate = static_cast<double>(minCount) / seconds;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::printf("Lockstep MOVECURSORREL, %.1f s per server and N (median of 10 rounds)\n", seconds);
    std::printf("%4s  %-8s %12s %10s %10s %14s %8s\n", "N", "server", "cmds/s", "p50 us", "p99 us",
                "min/sender/s", "ratio");
    std::vector<int> ns = {1, 8, 98};
    if (argc > 2) {
        ns.clear();
        for (int i = 2; i < argc; ++i)
            ns.push_back(std::atoi(argv[i]));
    }
    // The machine is shared: baseline and receiver runs alternate in short rounds, each round's
    // receiver is compared with the baseline run just before it, and the medians are printed,
    // so a load spike hits both alike.
    constexpr int kRounds = 10;
    for (int n : ns) {
        std::vector<Result> base, recv;
        for (int round = 0; round < kRounds; ++round) {
            {
                EchoServer echo;
                base.push_back(runLoad(echo.port, n, seconds / kRounds, false));
            }
            {
                Receiver r;
                recv.push_back(runLoad(r.port, n, seconds / kRounds, true));
            }
        }
        auto median = [](std::vector<Result> v) {
            std::sort(v.begin(), v.end(),
                      [](const Result& a, const Result& b) { return a.perSecond < b.perSecond; });
            return v[v.size() / 2];
        };
        const Result b = median(base), r = median(recv);
        std::vector<double> ratios;
        for (int i = 0; i < kRounds; ++i)
            ratios.push_back(recv[static_cast<size_t>(i)].perSecond /
                             std::max(1.0, base[static_cast<size_t>(i)].perSecond));
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 2];
        std::printf("%4d  %-8s %12.0f %10.1f %10.1f %14.0f %8s\n", n, "baseline", b.perSecond,
                    b.p50us, b.p99us, b.minSenderRate, "");
        std::printf("%4d  %-8s %12.0f %10.1f %10.1f %14.0f %8.2f\n", n, "receiver", r.perSecond,
                    r.p50us, r.p99us, r.minSenderRate, ratio);
    }

    // Memory: idle connections and connect/disconnect cycles against the receiver.
    Receiver r;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = rssKiB();
    std::vector<std::unique_ptr<LineClient>> idle;
    for (int i = 0; i < 1000; ++i) {
        auto c = std::make_unique<LineClient>();
        if (!c->connect(r.port, "127.0.0.9") || c->readLine() != "204") {
            std::fprintf(stderr, "idle connection %d failed\n", i);
            break;
        }
        idle.push_back(std::move(c));
    }
    while (r.core->ConnectCount() < static_cast<int>(idle.size()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const long withIdle = rssKiB();
    std::printf("1000 idle connections: %ld KiB resident more, %.2f KiB each (clients included)\n",
                withIdle - before, static_cast<double>(withIdle - before) / 1000.0);
    idle.clear();
    while (r.core->ConnectCount() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // Warm up, then measure 10,000 cycles.
    auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            LineClient c;
            if (!c.connect(r.port, senderAddress(i % 200)) || c.readLine() != "204") {
                std::fprintf(stderr, "cycle %d failed\n", i);
                return;
            }
        }
        while (r.core->ConnectCount() > 0 || r.core->MsgWaitCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    cycles(500);
    const long startCycles = rssKiB();
    cycles(10000);
    const long endCycles = rssKiB();
    std::printf("10000 connect/disconnect cycles: resident %ld KiB -> %ld KiB (%+ld KiB)\n",
                startCycles, endCycles, endCycles - startCycles);
    return 0;
}
