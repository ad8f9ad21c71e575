#include "platform/x11/X11Util.h"

#include <X11/Xatom.h>

#include <mutex>

namespace vx::x11 {

namespace {
thread_local ErrorTrap* tCurrentTrap = nullptr;
XErrorHandler gPrevious = nullptr;
XErrorHandler gXlibDefault = nullptr;
std::once_flag gInstalled;
}  // namespace

int handleXError(Display* dpy, XErrorEvent* ev) {
    for (ErrorTrap* t = tCurrentTrap; t; t = t->outer_) {
        if (t->dpy_ == dpy) {
            if (t->code_ == 0)
                t->code_ = ev->error_code;
            return 0;
        }
    }
    // Another copy of these helpers (the capture library has its own) may have installed the
    // handler before us; let it see errors of its own traps. Xlib's default handler would end
    // the process, so it is never called.
    if (gPrevious && gPrevious != gXlibDefault)
        return gPrevious(dpy, ev);
    return 0;
}

void installErrorHandler() {
    std::call_once(gInstalled, [] {
        XErrorHandler current = XSetErrorHandler(nullptr);
        gXlibDefault = XSetErrorHandler(handleXError);
        gPrevious = current;
    });
}

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy), outer_(tCurrentTrap) {
    installErrorHandler();
    tCurrentTrap = this;
}

ErrorTrap::~ErrorTrap() {
    if (dpy_)
        XSync(dpy_, False);
    tCurrentTrap = outer_;
}

int ErrorTrap::error() {
    XSync(dpy_, False);
    return code_;
}

Atom atom(Display* dpy, const char* name) {
    return XInternAtom(dpy, name, False);
}

std::vector<long> cardinals(Display* dpy, Window w, Atom property, Atom type) {
    std::vector<long> out;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ErrorTrap trap(dpy);
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (actualType == type && format == 32) {
            const long* values = reinterpret_cast<const long*>(data);
            out.assign(values, values + count);
        }
        XFree(data);
    }
    return out;
}

Window windowProperty(Display* dpy, Window w, Atom property) {
    const auto v = cardinals(dpy, w, property, XA_WINDOW);
    return v.empty() ? 0 : static_cast<Window>(v.front());
}

}  // namespace vx::x11
