// Qt headers come first: Xlib defines macros (None, Bool, Status, KeyPress) that clash with them.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include "platform/x11/X11Platform.h"
#include "platform/x11/X11SessionWatcher.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#ifdef VX_HAVE_XRES
#include <X11/extensions/XRes.h>
#endif
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <chrono>
#include <climits>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/KeyTables.h"
#include "platform/sim/SimPlatform.h"
#include "platform/x11/X11Util.h"
#include "platform/x11/vxkey/vxkey.h"

namespace vx {

using x11::ErrorTrap;

namespace {

// X cursor names of the 16 system pointer shapes, in the order of kSystemCursorIds. The first
// name is the classic cursor-font name, the rest are the aliases of freedesktop themes and
// toolkits; all of them are replaced together so that every program's copy of the shape changes.
const std::array<std::vector<const char*>, kSystemCursorCount> kCursorNames = {{
    {"left_ptr", "default", "arrow", "top_left_arrow"},  // 32512 arrow
    {"xterm", "text", "ibeam"},                          // 32513 text beam
    {"watch", "wait"},                                   // 32514 wait
    {"crosshair", "cross", "tcross"},                    // 32515 cross
    {"sb_up_arrow", "up-arrow", "center_ptr"},           // 32516 up arrow
    {"sizing"},                                          // 32640 size
    {"icon"},                                            // 32641 icon
    {"bd_double_arrow", "nwse-resize", "size_fdiag"},    // 32642 NW-SE
    {"fd_double_arrow", "nesw-resize", "size_bdiag"},    // 32643 NE-SW
    {"sb_h_double_arrow", "ew-resize", "size_hor", "h_double_arrow", "col-resize"},  // 32644
    {"sb_v_double_arrow", "ns-resize", "size_ver", "v_double_arrow", "row-resize"},  // 32645
    {"fleur", "all-scroll", "move", "size_all"},                          // 32646 size all
    {"dotbox", "draped_box"},                                             // 32647 icon cursor
    {"crossed_circle", "not-allowed", "forbidden", "no-drop", "circle"},  // 32648 no
    {"hand2", "pointer", "pointing_hand", "hand1", "hand"},               // 32649 hand
    {"left_ptr_watch", "progress", "half-busy"},                          // 32650 app starting
}};

// Cursor-font glyphs of the shapes, used when no cursor theme has the shape.
constexpr unsigned kFontShapes[kSystemCursorCount] = {XC_left_ptr,
                                                      XC_xterm,
                                                      XC_watch,
                                                      XC_crosshair,
                                                      XC_sb_up_arrow,
                                                      XC_sizing,
                                                      XC_icon,
                                                      XC_sizing,
                                                      XC_sizing,
                                                      XC_sb_h_double_arrow,
                                                      XC_sb_v_double_arrow,
                                                      XC_fleur,
                                                      XC_dotbox,
                                                      XC_X_cursor,
                                                      XC_hand2,
                                                      XC_watch};

// A side of the desktop reserved by a dock window.
struct Reserved {
    MonitorSide side = msNone;
    Rect rect;
};

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

long long area(const Rect& r) {
    return r.empty() ? 0 : 1LL * r.width() * r.height();
}

CursorImage toCursorImage(const XcursorImage* x) {
    CursorImage img;
    img.width = static_cast<int>(x->width);
    img.height = static_cast<int>(x->height);
    img.hotX = static_cast<int>(x->xhot);
    img.hotY = static_cast<int>(x->yhot);
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        // Themes use premultiplied soft edges; the programs work with opaque-or-clear pixels.
        const uint32_t p = x->pixels[i];
        const uint32_t a = p >> 24;
        if (a < 128) {
            img.pixels[i] = 0;
            continue;
        }
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, c * 255 / a); };
        img.pixels[i] =
            0xFF000000u | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
    return img;
}

// The original of one system pointer shape, kept to put it back exactly.
struct SavedShape {
    XcursorImages* theme = nullptr;  // all frames of the theme's cursor, or null
    CursorImage image;               // what systemCursor() reports for it
};

}  // namespace

struct X11Platform::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    int screen = 0;
    int rrEventBase = 0;
    mutable std::recursive_mutex mutex;

    Atom aWorkarea = 0, aActive = 0, aPid = 0, aWmState = 0, aType = 0, aDock = 0,
         aStrutPartial = 0, aStrut = 0, aCurrentDesktop = 0, aClientList = 0;

    std::function<void()> desktopChanged;
    std::function<void(const WindowInfo&)> foregroundChanged;
    std::function<void(SessionEvent)> sessionHandler;
    std::function<void(int)> hotkeyHandler;

    std::set<WindowId> ownWindows;
    WindowId lastForeground = 0;

    struct Hotkey {
        ::KeyCode keycode;
        unsigned mods;       // X modifier mask
        unsigned modifiers;  // as registered (1 Alt, 2 Ctrl, 4 Shift, 8 Win)
        uint16_t vk;
    };
    // A hidden window of ours: hotkeys that the capture component saw during its keyboard
    // grab arrive on it as client messages, so that they are handled on the main thread.
    Window hotkeyWindow = 0;
    Atom aHotkeyMessage = 0;
    std::map<int, Hotkey> hotkeys;
    std::set<std::pair<::KeyCode, unsigned>> hotkeysDown;  // to drop auto-repeat presses

    mutable std::array<std::optional<SavedShape>, kSystemCursorCount> originals;
    std::array<std::optional<CursorImage>, kSystemCursorCount> applied;

    int wheelAccV = 0, wheelAccH = 0;

    // Blank pointers: replacing the named shapes misses cursors that programs created without
    // a name, so while any shape is blank the pointer is also hidden outright (XFixes). The
    // server shows it again when we say so or when our connection ends.
    std::bitset<kSystemCursorCount> blankShapes;
    bool pointerHidden = false;
    void updateHidden() {
        const bool hide = blankShapes.any();
        if (hide == pointerHidden)
            return;
        if (hide)
            XFixesHideCursor(dpy, root);
        else
            XFixesShowCursor(dpy, root);
        pointerHidden = hide;
        XSync(dpy, False);
    }

    // Monitor cache: refreshed on layout events and at most every 500 ms without them.
    mutable std::vector<Monitor> monitorCache;
    mutable MonitorSide taskbarCache = msNone;
    mutable std::chrono::steady_clock::time_point monitorStamp{};

    QPointer<QSocketNotifier> notifier;
    QMetaObject::Connection blockConnection;
    std::unique_ptr<X11SessionWatcher> session;

    ~Impl() {
        VxkeySetHotkeySink(nullptr, nullptr);
        if (notifier)
            delete notifier.data();
        QObject::disconnect(blockConnection);
        session.reset();
        for (auto& o : originals)
            if (o && o->theme)
                XcursorImagesDestroy(o->theme);
        if (dpy)
            XCloseDisplay(dpy);
    }

    void ensureNotifier() {
        if (notifier || !QCoreApplication::instance())
            return;
        notifier = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read);
        QObject::connect(notifier.data(), &QSocketNotifier::activated, [this] { dispatch(); });
        // Replies read by other calls may leave events in Xlib's queue without the socket
        // becoming readable again; look at the queue each time the loop is about to sleep.
        if (auto* ed = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
            blockConnection = QObject::connect(ed, &QAbstractEventDispatcher::aboutToBlock,
                                               notifier.data(), [this] { dispatch(); });
    }

    void invalidateMonitors() { monitorStamp = {}; }

    // ---- desktop ----
    Rect rootRect() const { return {0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)}; }

    std::vector<Rect> monitorBounds(std::vector<bool>* primary) const {
        std::vector<Rect> out;
        int n = 0;
        XRRMonitorInfo* mi = XRRGetMonitors(dpy, root, True, &n);
        for (int i = 0; mi && i < n; ++i) {
            if (mi[i].width <= 0 || mi[i].height <= 0)
                continue;
            out.push_back({mi[i].x, mi[i].y, mi[i].x + mi[i].width, mi[i].y + mi[i].height});
            primary->push_back(mi[i].primary != 0);
        }
        if (mi)
            XRRFreeMonitors(mi);
        if (out.empty()) {
            out.push_back(rootRect());
            primary->push_back(true);
        }
        return out;
    }

    Rect windowRect(Window w) const {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
            return {};
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
        return {x, y, x + a.width, y + a.height};
    }

    bool isDock(Window w) const {
        for (long t : x11::cardinals(dpy, w, aType, XA_ATOM))
            if (static_cast<Atom>(t) == aDock)
                return true;
        return false;
    }

    // The strips that dock windows (panels, trays) keep for themselves: from their struts when
    // they publish them, else from where they sit (a dock along a monitor edge).
    std::vector<Reserved> dockReservations(const std::vector<Rect>& mons) const {
        std::vector<Reserved> out;
        ErrorTrap trap(dpy);
        Window r = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, root, &r, &parent, &children, &count))
            return out;
        std::vector<Window> candidates(children, children + count);
        if (children)
            XFree(children);
        const Rect rt = rootRect();
        for (Window w : candidates) {
            if (!isDock(w))
                continue;
            const Rect wr = windowRect(w);
            if (wr.empty())
                continue;
            auto partial = x11::cardinals(dpy, w, aStrutPartial, XA_CARDINAL);
            if (partial.size() < 12) {
                auto s = x11::cardinals(dpy, w, aStrut, XA_CARDINAL);
                if (s.size() >= 4)
                    partial = {s[0], s[1],          s[2], s[3],         0, rt.bottom - 1,
                               0,    rt.bottom - 1, 0,    rt.right - 1, 0, rt.right - 1};
            }
            if (partial.size() >= 12) {
                const auto v = [&](int i) { return static_cast<int>(partial[i]); };
                if (v(0) > 0)
                    out.push_back({msLeft, {0, v(4), v(0), v(5) + 1}});
                if (v(1) > 0)
                    out.push_back({msRight, {rt.right - v(1), v(6), rt.right, v(7) + 1}});
                if (v(2) > 0)
                    out.push_back({msTop, {v(8), 0, v(9) + 1, v(2)}});
                if (v(3) > 0)
                    out.push_back({msBottom, {v(10), rt.bottom - v(3), v(11) + 1, rt.bottom}});
                continue;
            }
            // No strut: the dock keeps the strip between itself and the nearest monitor edge.
            const Point c{(wr.left + wr.right) / 2, (wr.top + wr.bottom) / 2};
            const Rect* m = nullptr;
            for (const auto& b : mons)
                if (b.contains(c))
                    m = &b;
            if (!m)
                continue;
            if (wr.width() >= wr.height()) {
                if (wr.top - m->top <= m->bottom - wr.bottom)
                    out.push_back({msTop, {wr.left, m->top, wr.right, wr.bottom}});
                else
                    out.push_back({msBottom, {wr.left, wr.top, wr.right, m->bottom}});
            } else {
                if (wr.left - m->left <= m->right - wr.right)
                    out.push_back({msLeft, {m->left, wr.top, wr.right, wr.bottom}});
                else
                    out.push_back({msRight, {wr.left, wr.top, m->right, wr.bottom}});
            }
        }
        return out;
    }

    std::optional<Rect> netWorkarea() const {
        auto wa = x11::cardinals(dpy, root, aWorkarea, XA_CARDINAL);
        if (wa.size() < 4)
            return std::nullopt;
        size_t desk = 0;
        auto cur = x11::cardinals(dpy, root, aCurrentDesktop, XA_CARDINAL);
        if (!cur.empty() && (static_cast<size_t>(cur[0]) + 1) * 4 <= wa.size())
            desk = static_cast<size_t>(cur[0]);
        const long* v = &wa[desk * 4];
        return Rect{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                    static_cast<int>(v[1] + v[3])};
    }

    void refreshMonitors() const {
        const auto now = std::chrono::steady_clock::now();
        if (!monitorCache.empty() && now - monitorStamp < std::chrono::milliseconds(500))
            return;
        std::vector<bool> primary;
        const auto bounds = monitorBounds(&primary);
        const auto reserved = dockReservations(bounds);
        const auto netWa = reserved.empty() ? netWorkarea() : std::nullopt;
        std::vector<Monitor> mons;
        for (size_t i = 0; i < bounds.size(); ++i) {
            Monitor m;
            m.bounds = bounds[i];
            m.primary = primary[i];
            Rect wa = m.bounds;
            for (const auto& r : reserved) {
                if (intersect(r.rect, m.bounds).empty())
                    continue;
                switch (r.side) {
                    case msLeft:
                        wa.left = std::max(wa.left, r.rect.right);
                        break;
                    case msRight:
                        wa.right = std::min(wa.right, r.rect.left);
                        break;
                    case msTop:
                        wa.top = std::max(wa.top, r.rect.bottom);
                        break;
                    case msBottom:
                        wa.bottom = std::min(wa.bottom, r.rect.top);
                        break;
                    default:
                        break;
                }
            }
            if (netWa) {
                const Rect cut = intersect(wa, *netWa);
                if (!cut.empty())
                    wa = cut;
            }
            m.workArea = wa.empty() ? m.bounds : wa;
            mons.push_back(m);
        }
        // The primary monitor first, as callers expect.
        std::stable_partition(mons.begin(), mons.end(), [](const Monitor& m) { return m.primary; });
        if (!mons.empty() &&
            std::none_of(mons.begin(), mons.end(), [](const Monitor& m) { return m.primary; }))
            mons.front().primary = true;

        MonitorSide side = msNone;
        long long best = 0;
        for (const auto& r : reserved)
            if (area(r.rect) > best) {
                best = area(r.rect);
                side = r.side;
            }
        if (side == msNone && netWa) {
            const Rect rt = rootRect();
            if (netWa->bottom < rt.bottom)
                side = msBottom;
            else if (netWa->top > rt.top)
                side = msTop;
            else if (netWa->left > rt.left)
                side = msLeft;
            else if (netWa->right < rt.right)
                side = msRight;
        }
        monitorCache = std::move(mons);
        taskbarCache = side;
        monitorStamp = now;
    }

    // ---- windows ----
    bool hasWmState(Window w) const {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        const bool ok = XGetWindowProperty(dpy, w, aWmState, 0, 0, False, AnyPropertyType, &type,
                                           &format, &n, &after, &data) == Success &&
                        type != 0;
        if (data)
            XFree(data);
        return ok;
    }

    // The client window inside a window manager frame (the window with WM_STATE), else w.
    Window clientOf(Window w) const {
        if (hasWmState(w))
            return w;
        std::deque<std::pair<Window, int>> queue{{w, 0}};
        while (!queue.empty()) {
            auto [cur, depth] = queue.front();
            queue.pop_front();
            Window r = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, cur, &r, &parent, &children, &count))
                continue;
            for (unsigned i = 0; i < count; ++i) {
                if (hasWmState(children[i])) {
                    const Window found = children[i];
                    XFree(children);
                    return found;
                }
                if (depth < 3)
                    queue.push_back({children[i], depth + 1});
            }
            if (children)
                XFree(children);
        }
        return w;
    }

    // The top-level ancestor (child of the root) of a window.
    Window topLevelOf(Window w) const {
        while (w && w != root) {
            Window r = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, w, &r, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root)
                return w;
            w = parent;
        }
        return 0;
    }

    // The process of the X client that created a window, as the server knows it (X-Resource
    // 1.2); for programs that do not publish _NET_WM_PID. 0 when unknown (remote clients).
    int64_t clientPid([[maybe_unused]] Window w) const {
#ifndef VX_HAVE_XRES
        return 0;
#else
        int ev = 0, err = 0;
        if (!XResQueryExtension(dpy, &ev, &err))
            return 0;
        XResClientIdSpec idQuery{w, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        int64_t pid = 0;
        if (XResQueryClientIds(dpy, 1, &idQuery, &count, &ids) == Success) {
            for (long i = 0; i < count && pid <= 0; ++i)
                pid = XResGetClientPid(&ids[i]);
            XResClientIdsDestroy(count, ids);
        }
        return pid > 0 ? pid : 0;
#endif
    }

    WindowInfo infoOf(Window client, Window frame) const {
        WindowInfo info;
        if (!client)
            return info;
        info.id = client;
        const auto pid = x11::cardinals(dpy, client, aPid, XA_CARDINAL);
        if (!pid.empty())
            info.pid = pid.front();
        else
            info.pid = clientPid(client);
        info.ownInterface = ownWindows.count(client) || ownWindows.count(frame) ||
                            (info.pid != 0 && info.pid == static_cast<int64_t>(getpid()));
        return info;
    }

    WindowInfo foreground() const {
        ErrorTrap trap(dpy);
        Window w = x11::windowProperty(dpy, root, aActive);
        if (!w) {
            // No window manager: the window with the keyboard focus.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy, &focus, &revert);
            if (focus <= PointerRoot)
                return {};
            w = topLevelOf(focus);
            if (!w)
                return {};
            w = clientOf(w);
        }
        return infoOf(w, w);
    }

    // ---- keys ----
    // The key that gives a keysym without Shift or AltGr (XKeysymToKeycode may name a key that
    // has it only on a shifted level, such as "<" on the comma key). Rebuilt when the keyboard
    // mapping changes.
    mutable std::map<KeySym, ::KeyCode> plainKeys;
    ::KeyCode keycodeOfKeysym(KeySym sym) const {
        if (plainKeys.empty()) {
            int minKc = 0, maxKc = 0;
            XDisplayKeycodes(dpy, &minKc, &maxKc);
            for (int kc = maxKc; kc >= minKc; --kc) {
                const KeySym s = XkbKeycodeToKeysym(dpy, static_cast<::KeyCode>(kc), 0, 0);
                if (s != NoSymbol)
                    plainKeys[s] = static_cast<::KeyCode>(kc);  // lowest keycode wins
            }
        }
        const auto it = plainKeys.find(sym);
        return it != plainKeys.end() ? it->second : XKeysymToKeycode(dpy, sym);
    }

    ::KeyCode keycodeOf(uint16_t vk, uint16_t scan, bool extended) const {
        if (vk) {
            if (const uint32_t sym = vkToKeysym(vk, extended)) {
                if (::KeyCode kc = keycodeOfKeysym(sym))
                    return kc;
            }
            if (!scan)
                scan = vkToScanCode(vk);
        }
        if (scan) {
            const uint16_t s = extended ? static_cast<uint16_t>(scan | 0x100) : scan;
            if (uint16_t kc = scanCodeToXKeycode(s))
                return static_cast<::KeyCode>(kc);
            if (uint16_t kc = scanCodeToXKeycode(scan))
                return static_cast<::KeyCode>(kc);
        }
        return 0;
    }

    unsigned numLockMask() const {
        unsigned mask = 0;
        const ::KeyCode num = XKeysymToKeycode(dpy, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(dpy);
        if (!map)
            return 0;
        for (int m = 0; m < 8 && num; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == num)
                    mask = 1u << m;
        XFreeModifiermap(map);
        return mask;
    }

    // ---- pointer images ----
    const SavedShape& original(int index) const {
        auto& slot = originals[index];
        if (slot)
            return *slot;
        SavedShape s;
        const char* theme = XcursorGetTheme(dpy);
        const int size = XcursorGetDefaultSize(dpy);
        for (const char* name : kCursorNames[index]) {
            s.theme = XcursorLibraryLoadImages(name, theme ? theme : "default", size);
            if (!s.theme && theme)
                s.theme = XcursorLibraryLoadImages(name, "default", size);
            if (s.theme && s.theme->nimage > 0)
                break;
            if (s.theme)
                XcursorImagesDestroy(s.theme);
            s.theme = nullptr;
        }
        if (s.theme)
            s.image = toCursorImage(s.theme->images[0]);
        else
            s.image = SimPlatform::makeArrow(size > 0 ? size : 32);
        slot = std::move(s);
        return *slot;
    }

    bool changeByName(int index, Cursor c) {
        // Windows that showed the shape now refer to c; it carries the shape's name so that the
        // next change (or the restore) finds them again.
        XFixesSetCursorName(dpy, c, kCursorNames[index][0]);
        for (const char* name : kCursorNames[index])
            XFixesChangeCursorByName(dpy, c, name);
        XFreeCursor(dpy, c);
        XSync(dpy, False);
        return true;
    }

    bool applyOriginal(int index) {
        const SavedShape& o = original(index);
        Cursor c = o.theme ? XcursorImagesLoadCursor(dpy, o.theme)
                           : XCreateFontCursor(dpy, kFontShapes[index]);
        if (!c)
            return false;
        return changeByName(index, c);
    }

    bool applyImage(int index, const CursorImage& img) {
        if (img.empty() || img.pixels.size() != static_cast<size_t>(img.width) * img.height)
            return false;
        XcursorImage* x = XcursorImageCreate(img.width, img.height);
        if (!x)
            return false;
        x->xhot = static_cast<XcursorDim>(std::clamp(img.hotX, 0, img.width - 1));
        x->yhot = static_cast<XcursorDim>(std::clamp(img.hotY, 0, img.height - 1));
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            const uint32_t p = img.pixels[i];
            // Opaque or clear: premultiplying is the identity or zero.
            x->pixels[i] = (p >> 24) >= 128 ? (0xFF000000u | (p & 0xFFFFFF)) : 0;
        }
        Cursor c = XcursorImageLoadCursor(dpy, x);
        XcursorImageDestroy(x);
        if (!c)
            return false;
        return changeByName(index, c);
    }

    // ---- events ----
    void dispatch();

    // Runs on the capture thread (see VxkeySetHotkeySink).
    static int hotkeySink(void* context, uint16_t vk, unsigned modifiers) {
        auto* self = static_cast<Impl*>(context);
        std::lock_guard lock(self->mutex);
        int matched = 0;
        for (const auto& [id, hk] : self->hotkeys) {
            if (hk.vk != vk || hk.modifiers != modifiers)
                continue;
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = self->hotkeyWindow;
            ev.xclient.message_type = self->aHotkeyMessage;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = id;
            XSendEvent(self->dpy, self->hotkeyWindow, False, NoEventMask, &ev);
            matched = 1;
        }
        if (matched)
            XFlush(self->dpy);
        return matched;
    }
};

// ---------------------------------------------------------------------------------------------

std::unique_ptr<X11Platform> X11Platform::create(const char* displayName) {
    x11::installErrorHandler();
    auto d = std::make_unique<Impl>();
    d->dpy = XOpenDisplay(displayName);
    if (!d->dpy)
        return nullptr;
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d->dpy, &ev, &err, &major, &minor) ||
        !XRRQueryExtension(d->dpy, &d->rrEventBase, &err) ||
        !XFixesQueryExtension(d->dpy, &ev, &err))
        return nullptr;
    // XFixes 2 is needed to name and replace cursors.
    major = 5;
    minor = 0;
    XFixesQueryVersion(d->dpy, &major, &minor);
    if (major < 2)
        return nullptr;
    d->screen = DefaultScreen(d->dpy);
    d->root = RootWindow(d->dpy, d->screen);
    d->aWorkarea = x11::atom(d->dpy, "_NET_WORKAREA");
    d->aActive = x11::atom(d->dpy, "_NET_ACTIVE_WINDOW");
    d->aPid = x11::atom(d->dpy, "_NET_WM_PID");
    d->aWmState = x11::atom(d->dpy, "WM_STATE");
    d->aType = x11::atom(d->dpy, "_NET_WM_WINDOW_TYPE");
    d->aDock = x11::atom(d->dpy, "_NET_WM_WINDOW_TYPE_DOCK");
    d->aStrutPartial = x11::atom(d->dpy, "_NET_WM_STRUT_PARTIAL");
    d->aStrut = x11::atom(d->dpy, "_NET_WM_STRUT");
    d->aCurrentDesktop = x11::atom(d->dpy, "_NET_CURRENT_DESKTOP");
    d->aClientList = x11::atom(d->dpy, "_NET_CLIENT_LIST");
    // The root tells us about layout, work-area, foreground and client-list changes.
    XSelectInput(d->dpy, d->root, PropertyChangeMask | StructureNotifyMask);
    XRRSelectInput(d->dpy, d->root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(d->dpy, True, &detectable);
    XTestGrabControl(d->dpy, True);  // synthesis keeps working while another client grabs
    XSetWindowAttributes wa{};
    d->hotkeyWindow =
        XCreateWindow(d->dpy, d->root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &wa);
    d->aHotkeyMessage = x11::atom(d->dpy, "_VELLOX_HOTKEY");
    VxkeySetHotkeySink(&Impl::hotkeySink, d.get());
    XSync(d->dpy, False);
    d->lastForeground = d->foreground().id;
    d->refreshMonitors();  // the layout that later changes are compared with
    d->ensureNotifier();
    return std::unique_ptr<X11Platform>(new X11Platform(std::move(d)));
}

X11Platform::X11Platform(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
X11Platform::~X11Platform() = default;

void* X11Platform::display() const {
    return d->dpy;
}

const std::vector<const char*>& X11Platform::cursorNames(int index) {
    static const std::vector<const char*> none;
    return index >= 0 && index < kSystemCursorCount ? kCursorNames[index] : none;
}

// ---- desktop ----

Rect X11Platform::virtualDesktop() const {
    Rect r;
    for (const auto& m : monitors())
        r = r.united(m.bounds);
    return r;
}

std::vector<Monitor> X11Platform::monitors() const {
    std::lock_guard lock(d->mutex);
    d->refreshMonitors();
    return d->monitorCache;
}

MonitorSide X11Platform::taskbarSide() const {
    std::lock_guard lock(d->mutex);
    d->refreshMonitors();
    return d->taskbarCache;
}

int X11Platform::colorDepth() const {
    std::lock_guard lock(d->mutex);
    const int depth = DefaultDepth(d->dpy, d->screen);
    int count = 0;
    int bpp = depth;
    if (XPixmapFormatValues* f = XListPixmapFormats(d->dpy, &count)) {
        for (int i = 0; i < count; ++i)
            if (f[i].depth == depth)
                bpp = f[i].bits_per_pixel;
        XFree(f);
    }
    return bpp;
}

void X11Platform::setDesktopChangedHandler(std::function<void()> handler) {
    std::lock_guard lock(d->mutex);
    d->desktopChanged = std::move(handler);
    d->ensureNotifier();
}

// ---- pointer ----

Point X11Platform::pointerPos() const {
    std::lock_guard lock(d->mutex);
    Window r = 0, c = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d->dpy, d->root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
}

bool X11Platform::movePointer(Point p) {
    std::lock_guard lock(d->mutex);
    const Rect rt = d->rootRect();
    const int x = std::clamp(p.x, rt.left, rt.right - 1);
    const int y = std::clamp(p.y, rt.top, rt.bottom - 1);
    VxkeyNoteInjection(1, x, y);
    if (!XTestFakeMotionEvent(d->dpy, d->screen, x, y, CurrentTime))
        return false;
    XSync(d->dpy, False);
    return true;
}

Size X11Platform::pointerSize() const {
    std::lock_guard lock(d->mutex);
    const int s = XcursorGetDefaultSize(d->dpy);
    return {s > 0 ? s : 32, s > 0 ? s : 32};
}

CursorImage X11Platform::arrowImage() const {
    std::lock_guard lock(d->mutex);
    return d->original(0).image;
}

// ---- synthesis ----

bool X11Platform::sendButton(MouseButton button, bool down) {
    unsigned xButton = 0;
    switch (button) {
        case mbLeft:
            xButton = 1;
            break;
        case mbRight:
            xButton = 3;
            break;
        case mbMiddle:
            xButton = 2;
            break;
        default:
            return false;
    }
    std::lock_guard lock(d->mutex);
    VxkeyNoteInjection(2, static_cast<int>(xButton), down ? 1 : 0);
    if (!XTestFakeButtonEvent(d->dpy, xButton, down ? True : False, CurrentTime))
        return false;
    XSync(d->dpy, False);
    return true;
}

bool X11Platform::sendWheel(int flags, int delta) {
    // One notch is 120 units; finer deltas (precision touchpads) add up until a notch is full.
    int* acc = nullptr;
    unsigned plus = 0, minus = 0;
    if (flags & kWheelHorizontal) {
        acc = &d->wheelAccH;
        plus = 7;  // positive: to the right
        minus = 6;
    } else if (flags & kWheelVertical) {
        acc = &d->wheelAccV;
        plus = 4;  // positive: away from the user (up)
        minus = 5;
    } else {
        return false;
    }
    std::lock_guard lock(d->mutex);
    *acc += delta;
    const int notches = *acc / 120;
    *acc -= notches * 120;
    const unsigned button = notches > 0 ? plus : minus;
    for (int i = 0; i < std::abs(notches); ++i) {
        VxkeyNoteInjection(2, static_cast<int>(button), 1);
        VxkeyNoteInjection(2, static_cast<int>(button), 0);
        if (!XTestFakeButtonEvent(d->dpy, button, True, CurrentTime) ||
            !XTestFakeButtonEvent(d->dpy, button, False, CurrentTime))
            return false;
    }
    XSync(d->dpy, False);
    return true;
}

bool X11Platform::sendKey(uint16_t vk, uint16_t scan, bool down, bool extended) {
    std::lock_guard lock(d->mutex);
    const ::KeyCode kc = d->keycodeOf(vk, scan, extended);
    if (!kc)
        return false;
    VxkeyNoteInjection(3, kc, down ? 1 : 0);
    if (!XTestFakeKeyEvent(d->dpy, kc, down ? True : False, CurrentTime))
        return false;
    XSync(d->dpy, False);
    return true;
}

bool X11Platform::isKeyDown(uint16_t vk) const {
    std::lock_guard lock(d->mutex);
    if (vk == 1 || vk == 2 || vk == 4) {
        Window r = 0, c = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(d->dpy, d->root, &r, &c, &rx, &ry, &wx, &wy, &mask);
        const unsigned bit = vk == 1 ? Button1Mask : vk == 2 ? Button3Mask : Button2Mask;
        return (mask & bit) != 0;
    }
    char keys[32] = {};
    XQueryKeymap(d->dpy, keys);
    auto down = [&](uint16_t v) {
        const ::KeyCode kc = d->keycodeOf(v, 0, v == 0xA3 || v == 0xA5);
        return kc && (keys[kc / 8] & (1 << (kc % 8)));
    };
    switch (vk) {
        case 0x10:
            return down(0xA0) || down(0xA1);
        case 0x11:
            return down(0xA2) || down(0xA3);
        case 0x12:
            return down(0xA4) || down(0xA5);
        default:
            return down(vk);
    }
}

bool X11Platform::isKeyToggled(uint16_t vk) const {
    std::lock_guard lock(d->mutex);
    const char* indicator = vk == 0x14   ? "Caps Lock"
                            : vk == 0x90 ? "Num Lock"
                            : vk == 0x91 ? "Scroll Lock"
                                         : nullptr;
    if (!indicator)
        return false;
    if (vk != 0x91) {
        // Locked modifiers are the truth for Caps and Num Lock (indicators may lag).
        XkbStateRec state;
        if (XkbGetState(d->dpy, XkbUseCoreKbd, &state) == Success) {
            const unsigned mask = vk == 0x14 ? LockMask : d->numLockMask();
            return mask && (state.locked_mods & mask);
        }
    }
    Bool on = False;
    XkbGetNamedIndicator(d->dpy, x11::atom(d->dpy, indicator), nullptr, &on, nullptr, nullptr);
    return on;
}

uint16_t X11Platform::vkToScan(uint16_t vk) const {
    return vkToScanCode(vk);
}
uint16_t X11Platform::scanToVk(uint16_t scan) const {
    return scanCodeToVk(scan);
}

std::string X11Platform::keyName(uint16_t scan) const {
    std::string name = scanCodeName(scan);
    if (!name.empty())
        return name;
    const uint16_t kc = scanCodeToXKeycode(scan);
    if (!kc)
        return {};
    std::lock_guard lock(d->mutex);
    const KeySym sym = XkbKeycodeToKeysym(d->dpy, static_cast<::KeyCode>(kc), 0, 0);
    if (sym > 0x20 && sym < 0x100) {
        // The layout's character on the key, upper-cased like the keyboard's label.
        unsigned c = static_cast<unsigned>(sym);
        if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c -= 0x20;
        if (c < 0x80)
            return std::string(1, static_cast<char>(c));
        return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    if (sym == NoSymbol)
        return {};
    const char* s = XKeysymToString(sym);
    return s ? s : "";
}

// ---- system pointer images ----

CursorImage X11Platform::systemCursor(int index) const {
    if (index < 0 || index >= kSystemCursorCount)
        return {};
    std::lock_guard lock(d->mutex);
    if (d->applied[index])
        return *d->applied[index];
    return d->original(index).image;
}

bool X11Platform::setSystemCursor(int index, const CursorImage& image) {
    if (index < 0 || index >= kSystemCursorCount)
        return false;
    std::lock_guard lock(d->mutex);
    // Handing back the image we reported for the user's own pointer restores the original
    // itself (all frames of an animated theme cursor, or the cursor-font glyph).
    bool ok = false;
    if (image == d->original(index).image) {
        ok = d->applyOriginal(index);
        if (ok)
            d->applied[index].reset();
    } else {
        ok = d->applyImage(index, image);
        if (ok)
            d->applied[index] = image;
    }
    if (ok) {
        const bool blank =
            !image.empty() && std::all_of(image.pixels.begin(), image.pixels.end(),
                                          [](uint32_t p) { return (p >> 24) < 128; });
        d->blankShapes.set(static_cast<size_t>(index), blank);
        d->updateHidden();
    }
    return ok;
}

// ---- windows ----

WindowInfo X11Platform::windowAt(Point p) const {
    std::lock_guard lock(d->mutex);
    ErrorTrap trap(d->dpy);
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(d->dpy, d->root, d->root, p.x, p.y, &x, &y, &child) || !child)
        return {};
    return d->infoOf(d->clientOf(child), child);
}

std::string X11Platform::programOfProcess(int64_t pid) const {
    if (pid <= 0)
        return {};
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buf[4096];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<size_t>(n));
    // A program replaced on disk while running still names its old file.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

WindowInfo X11Platform::foregroundWindow() const {
    std::lock_guard lock(d->mutex);
    return d->foreground();
}

void X11Platform::setForegroundChangedHandler(std::function<void(const WindowInfo&)> handler) {
    std::lock_guard lock(d->mutex);
    d->foregroundChanged = std::move(handler);
    d->ensureNotifier();
}

void X11Platform::registerOwnWindow(WindowId id) {
    std::lock_guard lock(d->mutex);
    d->ownWindows.insert(id);
}

void X11Platform::unregisterOwnWindow(WindowId id) {
    std::lock_guard lock(d->mutex);
    d->ownWindows.erase(id);
}

// ---- session ----

bool X11Platform::screenSaverRunning() const {
    std::lock_guard lock(d->mutex);
    int ev = 0, err = 0;
    if (!XScreenSaverQueryExtension(d->dpy, &ev, &err))
        return false;
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info)
        return false;
    bool on = false;
    if (XScreenSaverQueryInfo(d->dpy, d->root, info))
        on = info->state == ScreenSaverOn;
    XFree(info);
    return on;
}

void X11Platform::setSessionHandler(std::function<void(SessionEvent)> handler) {
    std::lock_guard lock(d->mutex);
    d->sessionHandler = std::move(handler);
    d->session.reset();
    if (d->sessionHandler && QCoreApplication::instance())
        d->session = std::make_unique<X11SessionWatcher>([this](SessionEvent e) {
            if (d->sessionHandler)
                d->sessionHandler(e);
        });
}

// ---- hotkeys ----

bool X11Platform::registerHotkey(int id, unsigned modifiers, uint16_t vk) {
    unregisterHotkey(id);
    std::lock_guard lock(d->mutex);
    const ::KeyCode kc = d->keycodeOf(vk, 0, false);
    if (!kc)
        return false;
    unsigned mods = 0;
    if (modifiers & 1)
        mods |= Mod1Mask;
    if (modifiers & 2)
        mods |= ControlMask;
    if (modifiers & 4)
        mods |= ShiftMask;
    if (modifiers & 8)
        mods |= Mod4Mask;
    // Caps Lock and Num Lock must not stop the hotkey: grab every combination of them.
    const unsigned num = d->numLockMask();
    const unsigned variants[] = {0, LockMask, num, LockMask | num};
    ErrorTrap trap(d->dpy);
    for (unsigned v : variants)
        XGrabKey(d->dpy, kc, mods | v, d->root, False, GrabModeAsync, GrabModeAsync);
    if (trap.error()) {
        // Another program holds the combination.
        for (unsigned v : variants)
            XUngrabKey(d->dpy, kc, mods | v, d->root);
        return false;
    }
    d->hotkeys[id] = {kc, mods, modifiers & 15, vk};
    d->ensureNotifier();
    return true;
}

void X11Platform::unregisterHotkey(int id) {
    std::lock_guard lock(d->mutex);
    auto it = d->hotkeys.find(id);
    if (it == d->hotkeys.end())
        return;
    const unsigned num = d->numLockMask();
    const unsigned variants[] = {0, LockMask, num, LockMask | num};
    ErrorTrap trap(d->dpy);
    for (unsigned v : variants)
        XUngrabKey(d->dpy, it->second.keycode, it->second.mods | v, d->root);
    d->hotkeys.erase(it);
}

void X11Platform::setHotkeyHandler(std::function<void(int id)> handler) {
    std::lock_guard lock(d->mutex);
    d->hotkeyHandler = std::move(handler);
    d->ensureNotifier();
}

// ---- system facts ----

std::string X11Platform::userName() const {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    const char* user = getenv("USER");
    return user ? user : "";
}

std::string X11Platform::computerName() const {
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return buf;
}

// ---- events ----

void X11Platform::processEvents() {
    d->dispatch();
}

void X11Platform::Impl::dispatch() {
    // Handlers run without our lock being needed by them, but the lock is recursive, so a
    // handler that calls back into the platform is fine.
    std::unique_lock lock(mutex);
    bool layout = false, active = false;
    std::vector<int> fired;
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == rrEventBase + RRScreenChangeNotify) {
            XRRUpdateConfiguration(&ev);
            layout = true;
        } else if (ev.type == rrEventBase + RRNotify) {
            layout = true;
        } else if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(&ev.xmapping);
            plainKeys.clear();
        } else if (ev.type == ConfigureNotify && ev.xconfigure.window == root) {
            layout = true;
        } else if (ev.type == PropertyNotify && ev.xproperty.window == root) {
            const Atom a = ev.xproperty.atom;
            if (a == aWorkarea || a == aClientList || a == aCurrentDesktop)
                layout = true;
            else if (a == aActive)
                active = true;
        } else if (ev.type == ClientMessage && ev.xclient.window == hotkeyWindow &&
                   ev.xclient.message_type == aHotkeyMessage) {
            const int id = static_cast<int>(ev.xclient.data.l[0]);
            if (hotkeys.count(id))
                fired.push_back(id);
        } else if (ev.type == KeyPress || ev.type == KeyRelease) {
            const unsigned clean = ev.xkey.state & ~(LockMask | numLockMask()) &
                                   (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
            const auto key = std::make_pair(static_cast<::KeyCode>(ev.xkey.keycode), clean);
            if (ev.type == KeyRelease) {
                for (auto it = hotkeysDown.begin(); it != hotkeysDown.end();)
                    it = it->first == key.first ? hotkeysDown.erase(it) : std::next(it);
                continue;
            }
            if (!hotkeysDown.insert(key).second)
                continue;  // auto-repeat of a held hotkey
            for (const auto& [id, hk] : hotkeys)
                if (hk.keycode == key.first && hk.mods == clean)
                    fired.push_back(id);
        }
    }
    if (layout) {
        // Windows come and go all the time (the client list changes with them); report a
        // layout change only when monitors, work areas or the taskbar really changed.
        const auto before = monitorCache;
        const auto sideBefore = taskbarCache;
        invalidateMonitors();
        refreshMonitors();
        auto same = [](const Monitor& a, const Monitor& b) {
            return a.bounds == b.bounds && a.workArea == b.workArea && a.primary == b.primary;
        };
        layout = sideBefore != taskbarCache || before.size() != monitorCache.size() ||
                 !std::equal(before.begin(), before.end(), monitorCache.begin(), same);
    }
    std::optional<WindowInfo> fg;
    if (active) {
        const WindowInfo info = foreground();
        if (info.id != lastForeground) {
            lastForeground = info.id;
            fg = info;
        }
    }
    const auto desktopCb = desktopChanged;
    const auto fgCb = foregroundChanged;
    const auto hotkeyCb = hotkeyHandler;
    lock.unlock();
    if (layout && desktopCb)
        desktopCb();
    if (fg && fgCb)
        fgCb(*fg);
    for (int id : fired)
        if (hotkeyCb)
            hotkeyCb(id);
}

}  // namespace vx
