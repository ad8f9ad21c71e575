// Small Xlib helpers shared by the X11 backend and the input-capture component: an error trap
// that turns asynchronous X errors into a result, and typed property reads. Included only by
// .cpp files inside platform/x11 (Xlib's macros must not leak into the rest of the code).
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vx::x11 {

// While alive, X errors caused on this thread's display are recorded instead of ending the
// process. error() waits for the server (XSync) and gives the first error code, 0 for none.
// Outside a trap, errors are ignored (a window that vanished between two requests is normal).
class ErrorTrap {
  public:
    explicit ErrorTrap(Display* dpy);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    int error();

  private:
    Display* dpy_;
    ErrorTrap* outer_;
    int code_ = 0;
    friend int handleXError(Display*, XErrorEvent*);
};
// Installs the process's lenient error handler (idempotent). ErrorTrap calls it.
void installErrorHandler();

Atom atom(Display* dpy, const char* name);
// A 32-bit property as longs (CARDINAL, WINDOW, ATOM); empty when missing or of another type.
std::vector<long> cardinals(Display* dpy, Window w, Atom property, Atom type);
// First value of a WINDOW property, 0 when missing.
Window windowProperty(Display* dpy, Window w, Atom property);

}  // namespace vx::x11
