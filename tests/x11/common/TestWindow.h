// A small top-level window of the test itself on its own X connection: it records the button,
// key and motion events that reach it, so a test can check what synthesis and grabs deliver.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "x11/common/XvfbSession.h"

namespace vx::test {

class TestWindow {
  public:
    TestWindow(int x, int y, int w, int h, const char* name = "vx-test-window") {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            throw std::runtime_error("no display");
        const int s = DefaultScreen(dpy_);
        win_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, s), x, y, w, h, 0, BlackPixel(dpy_, s),
                                   WhitePixel(dpy_, s));
        XStoreName(dpy_, win_, name);
        XSizeHints hints{};
        hints.flags = USPosition | USSize | PPosition | PSize;
        hints.x = x;
        hints.y = y;
        hints.width = w;
        hints.height = h;
        XSetWMNormalHints(dpy_, win_, &hints);
        const long pid = getpid();
        XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSelectInput(dpy_, win_,
                     ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                         PointerMotionMask | StructureNotifyMask | FocusChangeMask);
        XMapRaised(dpy_, win_);
        XSync(dpy_, False);
        // Mapped, with its inside where we asked: a window manager puts its frame at the
        // requested place, so the request is corrected once by the frame's offset.
        waitUntil([&] {
            XWindowAttributes a;
            XGetWindowAttributes(dpy_, win_, &a);
            return a.map_state == IsViewable;
        });
        int reqX = x, reqY = y;
        waitUntil(
            [&] {
                int rx = 0, ry = 0;
                Window child;
                XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &rx, &ry, &child);
                if (rx == x && ry == y)
                    return true;
                reqX -= rx - x;
                reqY -= ry - y;
                XMoveWindow(dpy_, win_, reqX, reqY);
                XSync(dpy_, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            },
            2000);
    }
    ~TestWindow() {
        XDestroyWindow(dpy_, win_);
        XCloseDisplay(dpy_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Display* display() const { return dpy_; }
    Window id() const { return win_; }

    void focus() {
        XRaiseWindow(dpy_, win_);
        XSetInputFocus(dpy_, win_, RevertToParent, CurrentTime);
        XSync(dpy_, False);
    }

    // Collects the events that arrived so far into events().
    void drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.xany.window == win_)
                events_.push_back(ev);
        }
    }
    std::vector<XEvent>& events() { return events_; }

    // Waits until at least n events of the type have arrived; returns them.
    std::vector<XEvent> waitFor(int type, size_t n, int timeoutMs = 5000) {
        std::vector<XEvent> out;
        waitUntil(
            [&] {
                drain();
                out.clear();
                for (const auto& e : events_)
                    if (e.type == type)
                        out.push_back(e);
                return out.size() >= n;
            },
            timeoutMs);
        return out;
    }

    // The text the key events typed (as a client would look it up).
    std::string typedText() {
        drain();
        std::string text;
        for (auto& e : events_) {
            if (e.type != KeyPress)
                continue;
            char buf[16];
            KeySym sym;
            const int n = XLookupString(&e.xkey, buf, sizeof buf, &sym, nullptr);
            text.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
        }
        return text;
    }

  private:
    Display* dpy_ = nullptr;
    Window win_ = 0;
    std::vector<XEvent> events_;
};

}  // namespace vx::test
