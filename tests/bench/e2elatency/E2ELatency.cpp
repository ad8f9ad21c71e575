// End-to-end pointer latency with the real programs, timed with X events: a relative XTest
// motion is injected on each sender's display and the tool waits, on the receiver's display, for
// what that motion makes there:
//   - the sender whose cursor holds the receiver's real pointer: the pointer's raw motion (XI2
//     XI_RawMotion on the root window; the receiver moves its pointer with XTest) at the
//     expected place;
//   - every other sender: its cursor window's ConfigureNotify at the expected place (the cursor
//     windows are children of the root window; SubstructureNotify on the root reports them).
// Beside it, the bare loopback round trip of the same run: a small TCP echo over 127.0.0.1 in
// this process, Nagle off on both ends.
//
//   vx_bench_e2elatency --receiver :R --sender :S [--sender :S2 ...] [--moves N]
//                       [--interval-ms MS] [--step PX] [--timeout-ms MS]
//
// The senders must already have their cursors on the receiver's desktop, away from its edges.
// Every round moves every sender by one step at once (right, then back left, so nothing drifts)
// and waits for all arrivals before the next round, which starts --interval-ms after the last
// one (8 ms: a 125 Hz mouse). Output, one line each (times in microseconds):
//   calibrate <display> pointer|window <window id>
//   result <kind> <display> n=<arrived> lost=<n> p50=<us> p95=<us> p99=<us> max=<us>
//   result loopback 127.0.0.1 n=<n> lost=0 p50=... p95=... p99=... max=...
// Exit status: 0 when measured, 2 on bad arguments, 1 when a display or the calibration fails.
//
//   vx_bench_e2elatency --screenshot :D FILE [WIDTH]
// writes what a person would see on display :D to FILE (binary PPM, scaled down to WIDTH
// pixels across if given): the root window with the pointer drawn in at its place (XFixes
// cursor image). Screenshot tools leave the pointer out,
// yet on the receiver's desktop the active sender's labelled cursor is the pointer. Used by the
// demonstration for its pictures.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clk = std::chrono::steady_clock;

double Us(Clk::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Options {
    std::string receiver;
    std::vector<std::string> senders;
    int moves = 1000;
    int intervalMs = 8;
    int step = 4;
    int timeoutMs = 1000;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: vx_bench_e2elatency --receiver :R --sender :S [--sender :S2 ...] "
                 "[--moves N] [--interval-ms MS] [--step PX] [--timeout-ms MS]\n"
                 "       vx_bench_e2elatency --screenshot :D FILE.ppm [WIDTH]\n");
}

bool ParseInt(const char* s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        const char* v = argv[++i];
        if (a == "--receiver")
            o.receiver = v;
        else if (a == "--sender")
            o.senders.emplace_back(v);
        else if (a == "--moves") {
            if (!ParseInt(v, 1, 1000000, o.moves))
                return std::nullopt;
        } else if (a == "--interval-ms") {
            if (!ParseInt(v, 0, 10000, o.intervalMs))
                return std::nullopt;
        } else if (a == "--step") {
            if (!ParseInt(v, 1, 100, o.step))
                return std::nullopt;
        } else if (a == "--timeout-ms") {
            if (!ParseInt(v, 10, 60000, o.timeoutMs))
                return std::nullopt;
        } else
            return std::nullopt;
    }
    if (o.receiver.empty() || o.senders.empty())
        return std::nullopt;
    return o;
}

struct Percentiles {
    double p50 = 0, p95 = 0, p99 = 0, max = 0;
};

Percentiles Summarise(std::vector<double> v) {
    Percentiles p;
    if (v.empty())
        return p;
    std::sort(v.begin(), v.end());
    // Nearest rank: the smallest sample with at least q of all samples at or below it.
    auto at = [&](double q) {
        const auto rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
        return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
    };
    p.p50 = at(0.50);
    p.p95 = at(0.95);
    p.p99 = at(0.99);
    p.max = v.back();
    return p;
}

void PrintResult(const char* kind, const std::string& who, const std::vector<double>& v, int lost) {
    const Percentiles p = Summarise(v);
    std::printf("result %s %s n=%zu lost=%d p50=%.0f p95=%.0f p99=%.0f max=%.0f\n", kind,
                who.c_str(), v.size(), lost, p.p50, p.p95, p.p99, p.max);
    std::fflush(stdout);
}

// ---- the bare loopback round trip ----

std::vector<double> LoopbackRoundTrips(int n) {
    std::vector<double> out;
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (lfd < 0)
        return out;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(lfd, 1) != 0 ||
        ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(lfd);
        return out;
    }
    std::thread echo([lfd] {
        const int c = ::accept(lfd, nullptr, nullptr);
        if (c < 0)
            return;
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[256];
        ssize_t r;
        while ((r = ::recv(c, buf, sizeof buf, 0)) > 0)
            if (::send(c, buf, static_cast<size_t>(r), 0) != r)
                break;
        ::close(c);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        static const char line[] = "MOVECURSORREL 1 4 0\r\n";
        constexpr size_t kLen = sizeof line - 1;
        char buf[64];
        for (int i = 0; i < n + 100; ++i) {  // the first 100 warm the path up
            const auto t0 = Clk::now();
            if (::send(fd, line, kLen, 0) != static_cast<ssize_t>(kLen))
                break;
            size_t got = 0;
            while (got < kLen) {
                const ssize_t r = ::recv(fd, buf + got, sizeof buf - got, 0);
                if (r <= 0)
                    break;
                got += static_cast<size_t>(r);
            }
            if (got < kLen)
                break;
            if (i >= 100)
                out.push_back(Us(Clk::now() - t0));
        }
    }
    if (fd >= 0)
        ::close(fd);
    echo.join();
    ::close(lfd);
    return out;
}

// ---- the displays ----

struct Sender {
    std::string name;
    Display* dpy = nullptr;
    bool pointer = false;  // holds the receiver's real pointer
    Window window = 0;     // its cursor window otherwise
    int x = 0, y = 0;      // where its pointer or window stands now on the receiver
    std::vector<double> samples;
    int lost = 0;
    // This round:
    Clk::time_point t0;
    bool arrived = true;
};

struct Receiver {
    Display* dpy = nullptr;
    Window root = 0;
    int xiOpcode = 0;
};

// What one event on the receiver's display says: a pointer move, a window move, or nothing.
struct Seen {
    enum Kind { kNone, kPointer, kWindow } kind = kNone;
    Window window = 0;
    int x = 0, y = 0;
};

bool PointerPos(Display* dpy, Window root, int& x, int& y) {
    Window r, c;
    int wx, wy;
    unsigned mask;
    return XQueryPointer(dpy, root, &r, &c, &x, &y, &wx, &wy, &mask);
}

// Reads one queued event. A raw motion does not say where the pointer went (XTest's absolute
// motion may come in device units), so the pointer's place is asked for afterwards; the time of
// arrival was taken before that.
Seen Decode(Receiver& r, XEvent& ev) {
    Seen s;
    if (ev.type == ConfigureNotify) {
        s.kind = Seen::kWindow;
        s.window = ev.xconfigure.window;
        s.x = ev.xconfigure.x;
        s.y = ev.xconfigure.y;
    } else if (ev.type == GenericEvent && ev.xcookie.extension == r.xiOpcode) {
        if (XGetEventData(r.dpy, &ev.xcookie)) {
            if (ev.xcookie.evtype == XI_RawMotion)
                s.kind = Seen::kPointer;
            XFreeEventData(r.dpy, &ev.xcookie);
        }
    }
    return s;
}

// Waits up to `ms` for events on the receiver's display; calls f(seen, arrival time) for each
// until f returns true (then returns true) or the time is up.
template <typename F>
bool Pump(Receiver& r, int ms, F f) {
    const auto deadline = Clk::now() + std::chrono::milliseconds(ms);
    for (;;) {
        while (XPending(r.dpy) > 0) {
            const auto t = Clk::now();
            XEvent ev;
            XNextEvent(r.dpy, &ev);
            if (f(Decode(r, ev), t))
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clk::now()).count();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(r.dpy), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    }
}

void Drain(Receiver& r, int quietMs) {
    while (Pump(r, quietMs, [](const Seen&, Clk::time_point) { return true; })) {
    }
}

std::map<Window, std::pair<int, int>> RootChildren(Receiver& r) {
    std::map<Window, std::pair<int, int>> out;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(r.dpy, r.root, &root, &parent, &kids, &n))
        return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(r.dpy, kids[i], &a) && a.map_state == IsViewable)
            out[kids[i]] = {a.x, a.y};
    }
    if (kids)
        XFree(kids);
    return out;
}

void Inject(Sender& s, int dx) {
    XTestFakeRelativeMotionEvent(s.dpy, dx, 0, CurrentTime);
    XFlush(s.dpy);
}

// Finds out what a move of each sender changes on the receiver: its real pointer or one window.
bool Calibrate(Receiver& r, std::vector<Sender>& senders, int step) {
    for (Sender& s : senders) {
        for (int attempt = 0; attempt < 3 && !s.pointer && !s.window; ++attempt) {
            Drain(r, 150);
            const auto before = RootChildren(r);
            int px0, py0;
            PointerPos(r.dpy, r.root, px0, py0);
            Inject(s, step);
            bool moved = false;
            std::map<Window, std::pair<int, int>> windows;
            Pump(r, 400, [&](const Seen& e, Clk::time_point) {
                if (e.kind == Seen::kPointer)
                    moved = true;
                else if (e.kind == Seen::kWindow)
                    windows[e.window] = {e.x, e.y};
                return false;
            });
            int px1, py1;
            PointerPos(r.dpy, r.root, px1, py1);
            if (moved && px1 == px0 + step && py1 == py0) {
                s.pointer = true;
                s.x = px1;
                s.y = py1;
            } else {
                for (const auto& [w, pos] : windows) {
                    const auto b = before.find(w);
                    if (b != before.end() && pos.first == b->second.first + step &&
                        pos.second == b->second.second) {
                        s.window = w;
                        s.x = pos.first;
                        s.y = pos.second;
                        break;
                    }
                }
            }
            // Back to where it was.
            Inject(s, -step);
            Drain(r, 150);
            if (s.pointer)
                PointerPos(r.dpy, r.root, s.x, s.y);
            else if (s.window) {
                const auto now = RootChildren(r);
                const auto it = now.find(s.window);
                if (it == now.end())
                    s.window = 0;
                else {
                    s.x = it->second.first;
                    s.y = it->second.second;
                }
            }
        }
        if (!s.pointer && !s.window) {
            std::fprintf(stderr, "a move on %s changed nothing on the receiver's display\n",
                         s.name.c_str());
            return false;
        }
        if (s.pointer)
            std::printf("calibrate %s pointer\n", s.name.c_str());
        else
            std::printf("calibrate %s window 0x%lx\n", s.name.c_str(), s.window);
        std::fflush(stdout);
    }
    // A window that moves with the real pointer belongs to the pointer's sender: the pointer is
    // what is timed for it. Two senders sharing one window cannot be told apart.
    for (size_t i = 0; i < senders.size(); ++i)
        for (size_t j = i + 1; j < senders.size(); ++j)
            if ((senders[i].pointer && senders[j].pointer) ||
                (senders[i].window && senders[i].window == senders[j].window)) {
                std::fprintf(stderr, "%s and %s move the same thing on the receiver\n",
                             senders[i].name.c_str(), senders[j].name.c_str());
                return false;
            }
    return true;
}

// Puts every sender's known place back in line with the receiver after a lost move.
void Resync(Receiver& r, std::vector<Sender>& senders) {
    Drain(r, 200);
    const auto now = RootChildren(r);
    for (Sender& s : senders) {
        if (s.pointer)
            PointerPos(r.dpy, r.root, s.x, s.y);
        else if (const auto it = now.find(s.window); it != now.end()) {
            s.x = it->second.first;
            s.y = it->second.second;
        }
    }
}

void Measure(Receiver& r, std::vector<Sender>& senders, const Options& o) {
    constexpr int kWarmup = 20;
    for (int round = 0; round < o.moves + kWarmup; ++round) {
        const auto start = Clk::now();
        const int dx = round % 2 == 0 ? o.step : -o.step;
        for (Sender& s : senders) {
            s.arrived = false;
            s.t0 = Clk::now();
            Inject(s, dx);
        }
        size_t pending = senders.size();
        const bool all = Pump(r, o.timeoutMs, [&](const Seen& e, Clk::time_point t) {
            for (Sender& s : senders) {
                if (s.arrived)
                    continue;
                bool hit = false;
                if (s.pointer && e.kind == Seen::kPointer) {
                    int x, y;
                    PointerPos(r.dpy, r.root, x, y);
                    hit = x == s.x + dx && y == s.y;
                } else if (!s.pointer && e.kind == Seen::kWindow && e.window == s.window) {
                    hit = e.x == s.x + dx && e.y == s.y;
                }
                if (hit) {
                    s.arrived = true;
                    s.x += dx;
                    if (round >= kWarmup)
                        s.samples.push_back(Us(t - s.t0));
                    --pending;
                    break;
                }
            }
            return pending == 0;
        });
        if (!all) {
            for (Sender& s : senders)
                if (!s.arrived && round >= kWarmup)
                    ++s.lost;
            Resync(r, senders);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(o.intervalMs));
    }
}

// ---- a screenshot with the pointer ----

int Screenshot(const char* display, const char* file, int width) {
    Display* dpy = XOpenDisplay(display);
    if (!dpy) {
        std::fprintf(stderr, "cannot open the display %s\n", display);
        return 1;
    }
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes a;
    XGetWindowAttributes(dpy, root, &a);
    XImage* img = XGetImage(dpy, root, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) {
        std::fprintf(stderr, "cannot read the screen of %s\n", display);
        XCloseDisplay(dpy);
        return 1;
    }
    const int w = a.width, h = a.height;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    auto shiftOf = [](unsigned long m) {
        int s = 0;
        while (m && !(m & 1)) {
            m >>= 1;
            ++s;
        }
        return s;
    };
    const int rs = shiftOf(img->red_mask), gs = shiftOf(img->green_mask),
              bs = shiftOf(img->blue_mask);
    // Most servers hand out 32-bit pixels in the client's byte order: read those directly.
    const bool direct = img->bits_per_pixel == 32 && img->byte_order == LSBFirst;
    for (int y = 0; y < h; ++y) {
        const char* line = img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line;
        for (int x = 0; x < w; ++x) {
            unsigned long px;
            if (direct) {
                uint32_t v;
                std::memcpy(&v, line + static_cast<ptrdiff_t>(x) * 4, 4);
                px = v;
            } else {
                px = XGetPixel(img, x, y);
            }
            unsigned char* o =
                &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
                     3];
            o[0] = static_cast<unsigned char>((px & img->red_mask) >> rs);
            o[1] = static_cast<unsigned char>((px & img->green_mask) >> gs);
            o[2] = static_cast<unsigned char>((px & img->blue_mask) >> bs);
        }
    }
    XDestroyImage(img);

    // The pointer: premultiplied ARGB, one pixel per unsigned long, placed by its hotspot.
    int fe, fr;
    if (XFixesQueryExtension(dpy, &fe, &fr)) {
        if (XFixesCursorImage* c = XFixesGetCursorImage(dpy)) {
            for (int cy = 0; cy < c->height; ++cy)
                for (int cx = 0; cx < c->width; ++cx) {
                    const int x = c->x - c->xhot + cx, y = c->y - c->yhot + cy;
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const auto p = static_cast<uint32_t>(c->pixels[cy * c->width + cx]);
                    const uint32_t alpha = p >> 24;
                    if (!alpha)
                        continue;
                    unsigned char* o = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                             static_cast<size_t>(x)) *
                                            3];
                    const uint32_t src[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
                    for (int i = 0; i < 3; ++i)
                        o[i] = static_cast<unsigned char>(
                            std::min<uint32_t>(255, src[i] + o[i] * (255 - alpha) / 255));
                }
            XFree(c);
        }
    }
    XCloseDisplay(dpy);

    // Scaled down to `width` by averaging the source pixels each target pixel covers.
    int ow = w, oh = h;
    if (width > 0 && width < w) {
        ow = width;
        oh = std::max(1, static_cast<int>(static_cast<long long>(h) * width / w));
        std::vector<unsigned char> small(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 3);
        for (int y = 0; y < oh; ++y) {
            const int y0 = static_cast<int>(static_cast<long long>(y) * h / oh);
            const int y1 =
                std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * h / oh));
            for (int x = 0; x < ow; ++x) {
                const int x0 = static_cast<int>(static_cast<long long>(x) * w / ow);
                const int x1 =
                    std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * w / ow));
                uint32_t sum[3] = {0, 0, 0};
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        for (int i = 0; i < 3; ++i)
                            sum[i] += rgb[(static_cast<size_t>(sy) * static_cast<size_t>(w) +
                                           static_cast<size_t>(sx)) *
                                              3 +
                                          static_cast<size_t>(i)];
                const auto n = static_cast<uint32_t>((y1 - y0) * (x1 - x0));
                for (int i = 0; i < 3; ++i)
                    small[(static_cast<size_t>(y) * static_cast<size_t>(ow) +
                           static_cast<size_t>(x)) *
                              3 +
                          static_cast<size_t>(i)] = static_cast<unsigned char>(sum[i] / n);
            }
        }
        rgb.swap(small);
    }

    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << "P6\n" << ow << " " << oh << "\n255\n";
    f.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", file);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--screenshot") == 0) {
        int width = 0;
        if ((argc != 4 && argc != 5) || (argc == 5 && !ParseInt(argv[4], 1, 100000, width))) {
            Usage();
            return 2;
        }
        return Screenshot(argv[2], argv[3], width);
    }
    const std::optional<Options> opt = Parse(argc, argv);
    if (!opt) {
        Usage();
        return 2;
    }
    const Options& o = *opt;

    Receiver r;
    r.dpy = XOpenDisplay(o.receiver.c_str());
    if (!r.dpy) {
        std::fprintf(stderr, "cannot open the receiver's display %s\n", o.receiver.c_str());
        return 1;
    }
    r.root = DefaultRootWindow(r.dpy);
    int ev, err, major = 2, minor = 2;
    if (!XQueryExtension(r.dpy, "XInputExtension", &r.xiOpcode, &ev, &err) ||
        XIQueryVersion(r.dpy, &major, &minor) != Success) {
        std::fprintf(stderr, "the receiver's display has no XInput 2\n");
        return 1;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(r.dpy, r.root, &mask, 1);
    XSelectInput(r.dpy, r.root, SubstructureNotifyMask);
    XSync(r.dpy, False);

    std::vector<Sender> senders(o.senders.size());
    for (size_t i = 0; i < o.senders.size(); ++i) {
        senders[i].name = o.senders[i];
        senders[i].dpy = XOpenDisplay(o.senders[i].c_str());
        int a, b, c, d;
        if (!senders[i].dpy || !XTestQueryExtension(senders[i].dpy, &a, &b, &c, &d)) {
            std::fprintf(stderr, "cannot open the sender's display %s with XTest\n",
                         o.senders[i].c_str());
            return 1;
        }
    }

    if (!Calibrate(r, senders, o.step))
        return 1;
    const std::vector<double> before = LoopbackRoundTrips(o.moves);
    Measure(r, senders, o);
    for (const Sender& s : senders)
        PrintResult(s.pointer ? "pointer" : "window", s.name, s.samples, s.lost);
    PrintResult("loopback", "127.0.0.1", before, 0);

    for (Sender& s : senders)
        XCloseDisplay(s.dpy);
    XCloseDisplay(r.dpy);
    return 0;
}
