// What the X server shows for the pointer now (XFixes), for tests that check pointer images.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace vx::test {

// The current pointer image as opaque-or-clear pixels, with its hotspot; name receives the
// cursor's name when asked for.
inline CursorImage ServerCursor(Display* dpy, std::string* name = nullptr) {
    CursorImage img;
    XFixesCursorImage* x = XFixesGetCursorImage(dpy);
    if (!x)
        return img;
    img.width = x->width;
    img.height = x->height;
    img.hotX = x->xhot;
    img.hotY = x->yhot;
    for (int i = 0; i < x->width * x->height; ++i) {
        const uint32_t p = static_cast<uint32_t>(x->pixels[i]);
        img.pixels.push_back(p >> 24 >= 128 ? (0xFF000000u | (p & 0xFFFFFF)) : 0);
    }
    if (name)
        *name = x->name ? x->name : "";
    XFree(x);
    return img;
}

}  // namespace vx::test
