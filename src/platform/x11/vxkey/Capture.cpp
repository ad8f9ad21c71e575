// The X11 input-capture thread. One Capture per SetHook: its own X connection, XInput 2.2 raw
// events of every slave device selected on the root window (raw events arrive whoever holds a
// grab), and the grabs that hold local input back:
//  - sender remote mode (1045 and 1031 on): an active pointer and keyboard grab on the root. The
//    pointer still moves (the sender keeps it away from the borders); no other program sees the
//    input. The program's hotkeys are handed over to the platform (see passHotkey).
//  - receiver mode (1046 on, then 1045 on): every physical pointer device is grabbed on its own
//    (XIGrabDevice), which detaches it from the master pointer for the grab's duration: the real
//    pointer stays with the active remote cursor while the local user's movement is reported as
//    the pointer position plus the movement.
// Grabs end with the connection, so a crashed program never leaves the desktop without input.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/KeyTables.h"
#include "platform/Types.h"
#include "platform/x11/X11Util.h"
#include "platform/x11/vxkey/vxkey.h"
#include "shared/Messages.h"

namespace vx::vxkey {

static_assert(std::string_view(VXKEY_VERSION_TEXT) == kInputCaptureVersion,
              "the component's version is the one the programs require");

namespace {

using Clock = std::chrono::steady_clock;

// ---- own injections (only consulted while XTest input is accepted) ----
struct Injection {
    int kind, a, b;
    Clock::time_point at;
};
std::mutex gLedgerMutex;
std::deque<Injection> gLedger;
std::atomic<bool> gAcceptXTest{false};

std::mutex gSinkMutex;
VxkeyHotkeySink gSink = nullptr;
void* gSinkContext = nullptr;

bool callHotkeySink(uint16_t vk, unsigned mods) {
    std::lock_guard lock(gSinkMutex);
    return gSink && gSink(gSinkContext, vk, mods) != 0;
}

void noteInjection(int kind, int a, int b) {
    if (!gAcceptXTest)
        return;
    std::lock_guard lock(gLedgerMutex);
    gLedger.push_back({kind, a, b, Clock::now()});
    while (gLedger.size() > 256)
        gLedger.pop_front();
}

// Whether an XTest event is one of our own injections (then it is consumed).
bool consumeInjection(int kind, int a, int b, bool matchB) {
    std::lock_guard lock(gLedgerMutex);
    const auto old = Clock::now() - std::chrono::seconds(1);
    while (!gLedger.empty() && gLedger.front().at < old)
        gLedger.pop_front();
    for (auto it = gLedger.begin(); it != gLedger.end(); ++it) {
        if (it->kind == kind && it->a == a && (!matchB || it->b == b)) {
            gLedger.erase(it);
            return true;
        }
    }
    return false;
}

struct ThreadMsg {
    uint32_t msg;
    intptr_t wParam;
    intptr_t lParam;
};

struct Device {
    bool xtest = false;
    bool pointer = false;
    bool keyboard = false;
    bool absolute[2] = {false, false};
    double min[2] = {0, 0}, max[2] = {0, 0};
    double last[2] = {NAN, NAN};
};

struct PointD {
    double x = 0, y = 0;
};

}  // namespace

class Capture {
  public:
    explicit Capture(MessageTarget* target) : target_(target) {}
    ~Capture() {
        if (wake_[0] >= 0)
            close(wake_[0]);
        if (wake_[1] >= 0)
            close(wake_[1]);
    }

    uint64_t start() {
        x11::installErrorHandler();
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            return 0;
        int event = 0, error = 0, major = 2, minor = 2;
        if (!XQueryExtension(dpy_, "XInputExtension", &xiOpcode_, &event, &error) ||
            XIQueryVersion(dpy_, &major, &minor) != Success || major < 2 ||
            (major == 2 && minor < 2)) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return 0;
        }
        if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return 0;
        }
        root_ = DefaultRootWindow(dpy_);
        std::promise<uint64_t> tid;
        auto result = tid.get_future();
        thread_ = std::thread([this, &tid] {
            tid.set_value(static_cast<uint64_t>(syscall(SYS_gettid)));
            run();
        });
        tid_ = result.get();
        return tid_;
    }

    // False once the thread has ended (after WM_QUIT).
    bool post(const ThreadMsg& m) {
        if (ended_)
            return false;
        {
            std::lock_guard lock(inboxMutex_);
            inbox_.push_back(m);
        }
        const char c = 1;
        [[maybe_unused]] const ssize_t n = write(wake_[1], &c, 1);
        return true;
    }

    void join() {
        if (thread_.joinable()) {
            post({WM_QUIT, 0, 0});
            thread_.join();
        }
    }

  private:
    // ---- thread ----
    void run() {
        XIEventMask mask;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_HierarchyChanged);
        mask.deviceid = XIAllDevices;
        mask.mask_len = sizeof bits;
        mask.mask = bits;
        XISelectEvents(dpy_, root_, &mask, 1);
        refreshDevices();
        readButtonMap();
        lastActual_ = queryPointer();
        XSync(dpy_, False);

        const int xfd = ConnectionNumber(dpy_);
        while (!quit_) {
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            int timeout = grabMissing() ? 100 : -1;
            if (XEventsQueued(dpy_, QueuedAlready) > 0)
                timeout = 0;
            poll(fds, 2, timeout);
            char buf[64];
            while (read(wake_[0], buf, sizeof buf) > 0) {
            }
            handleInbox();
            if (quit_)
                break;
            handleX();
            applyGrabs();
        }
        releaseGrabs();
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
        ended_ = true;
    }

    void handleInbox() {
        std::deque<ThreadMsg> msgs;
        {
            std::lock_guard lock(inboxMutex_);
            msgs.swap(inbox_);
        }
        for (const auto& m : msgs) {
            switch (m.msg) {
                case WM_QUIT:
                    quit_ = true;
                    return;
                case MSG_CAPTURE_REMOTE:
                    remote_ = m.wParam != 0;
                    break;
                case MSG_CAPTURE_RECEIVER_LOCAL:
                    receiverVirtual_ = m.wParam != 0;
                    break;
                case MSG_CAPTURE_SENDER_LOCAL:
                    senderRemote_ = m.wParam != 0;
                    break;
                case MSG_CAPTURE_SET_HOTKEY:
                    hotkey_ = static_cast<uint16_t>(m.wParam & 0xFFFF);
                    postToTarget(MSG_HOOK_KEYNOTICE, 12, hotkey_);
                    break;
                default:
                    break;
            }
        }
        applyGrabs();
    }

    void postToTarget(uint32_t msg, intptr_t w, intptr_t l) {
        Message m;
        m.msg = msg;
        m.wParam = w;
        m.lParam = l;
        target_->postMessage(std::move(m));
    }

    // ---- devices ----
    void refreshDevices() {
        devices_.clear();
        int n = 0;
        XIDeviceInfo* info = XIQueryDevice(dpy_, XIAllDevices, &n);
        for (int i = 0; info && i < n; ++i) {
            const XIDeviceInfo& di = info[i];
            if (di.use != XISlavePointer && di.use != XISlaveKeyboard && di.use != XIFloatingSlave)
                continue;
            Device d;
            d.xtest = di.name && strstr(di.name, "XTEST") != nullptr;
            d.keyboard = di.use == XISlaveKeyboard;
            d.pointer = di.use == XISlavePointer;
            for (int c = 0; c < di.num_classes; ++c) {
                if (di.classes[c]->type != XIValuatorClass)
                    continue;
                auto* v = reinterpret_cast<XIValuatorClassInfo*>(di.classes[c]);
                if (v->number > 1)
                    continue;
                d.absolute[v->number] = v->mode == XIModeAbsolute;
                d.min[v->number] = v->min;
                d.max[v->number] = v->max;
                if (di.use == XIFloatingSlave)
                    d.pointer = true;
            }
            devices_[di.deviceid] = d;
        }
        if (info)
            XIFreeDeviceInfo(info);
    }

    bool accepted(const Device& d) const { return !d.xtest || gAcceptXTest; }

    void readButtonMap() {
        unsigned char map[32] = {};
        const int n = XGetPointerMapping(dpy_, map, sizeof map);
        buttonMap_.assign(map, map + std::max(n, 0));
    }

    int logicalButton(int physical) const {
        if (physical >= 1 && physical <= static_cast<int>(buttonMap_.size()))
            return buttonMap_[physical - 1];
        return physical;
    }

    Point queryPointer() const {
        Window r = 0, c = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned m = 0;
        XQueryPointer(dpy_, root_, &r, &c, &x, &y, &wx, &wy, &m);
        return {x, y};
    }

    // ---- events ----
    void handleX() {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == MappingNotify) {
                XRefreshKeyboardMapping(&ev.xmapping);
                readButtonMap();
                continue;
            }
            if (ev.xcookie.type != GenericEvent || ev.xcookie.extension != xiOpcode_ ||
                !XGetEventData(dpy_, &ev.xcookie))
                continue;
            if (ev.xcookie.evtype == XI_HierarchyChanged) {
                refreshDevices();
                grabbedDevicesStale_ = true;
            } else {
                handleRaw(ev.xcookie.evtype, static_cast<XIRawEvent*>(ev.xcookie.data));
            }
            XFreeEventData(dpy_, &ev.xcookie);
        }
        if (motionPending_)
            reportMotion();
    }

    void handleRaw(int type, const XIRawEvent* re) {
        // Slave events only: the same event also comes through the master device.
        if (re->deviceid != re->sourceid)
            return;
        auto it = devices_.find(re->sourceid);
        if (it == devices_.end()) {
            refreshDevices();
            it = devices_.find(re->sourceid);
            if (it == devices_.end())
                return;
        }
        Device& dev = it->second;
        if (!accepted(dev))
            return;
        switch (type) {
            case XI_RawMotion:
                handleMotion(dev, re);
                break;
            case XI_RawButtonPress:
            case XI_RawButtonRelease:
                if (dev.xtest && consumeInjection(2, re->detail, type == XI_RawButtonPress, true))
                    return;
                handleButton(re->detail, type == XI_RawButtonPress);
                break;
            case XI_RawKeyPress:
            case XI_RawKeyRelease:
                if (dev.xtest && consumeInjection(3, re->detail, type == XI_RawKeyPress, true))
                    return;
                handleKey(static_cast<unsigned>(re->detail), type == XI_RawKeyPress);
                break;
            default:
                break;
        }
    }

    void handleMotion(Device& dev, const XIRawEvent* re) {
        double value[2] = {NAN, NAN};
        int index = 0;
        for (int bit = 0; bit < re->valuators.mask_len * 8; ++bit) {
            if (!XIMaskIsSet(re->valuators.mask, bit))
                continue;
            if (bit < 2)
                value[bit] = re->valuators.values[index];
            ++index;
        }
        if (std::isnan(value[0]) && std::isnan(value[1]))
            return;  // scrolling only: the wheel arrives as buttons 4..7
        if (dev.xtest) {
            // XTest motion carries screen coordinates; our own ones do not count.
            const Point to{static_cast<int>(std::lround(value[0])),
                           static_cast<int>(std::lround(value[1]))};
            if (consumeInjection(1, to.x, to.y, true)) {
                // The program moved the pointer (in receiver mode: to the active remote
                // cursor); that is where it stays.
                held_ = to;
                return;
            }
            foreignTestMotion_ = true;
            motionPending_ = true;
            return;
        }
        const int w = DisplayWidth(dpy_, DefaultScreen(dpy_));
        const int h = DisplayHeight(dpy_, DefaultScreen(dpy_));
        for (int a = 0; a < 2; ++a) {
            if (std::isnan(value[a]))
                continue;
            double delta = value[a];
            if (dev.absolute[a]) {
                // Tablets and touch screens: the change of the position, in screen pixels.
                const double range = dev.max[a] - dev.min[a];
                const double scaled =
                    range > 0 ? (value[a] - dev.min[a]) * (a == 0 ? w : h) / range : value[a];
                delta = std::isnan(dev.last[a]) ? 0 : scaled - dev.last[a];
                dev.last[a] = scaled;
            }
            (a == 0 ? movement_.x : movement_.y) += delta;
        }
        motionPending_ = true;
    }

    // Reports the pointer once for all motion read in one go.
    void reportMotion() {
        motionPending_ = false;
        const Point actual = queryPointer();
        const int dx = static_cast<int>(std::trunc(movement_.x));
        const int dy = static_cast<int>(std::trunc(movement_.y));
        movement_.x -= dx;
        movement_.y -= dy;
        if (devicesGrabbed_) {
            // Receiver mode: the real pointer belongs to the active remote cursor; report where
            // the local user's pointer would be.
            Point report{actual.x + dx, actual.y + dy};
            if (foreignTestMotion_) {
                // Test input through XTest moved the real pointer: report it and put the
                // pointer back where the remote cursor had it.
                report = actual;
                if (!(actual == held_)) {
                    noteInjection(1, held_.x, held_.y);
                    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), held_.x, held_.y, CurrentTime);
                    XFlush(dpy_);
                }
            } else {
                held_ = actual;
            }
            foreignTestMotion_ = false;
            postToTarget(MSG_HOOK_RECEIVER_POS, report.x, report.y);
            return;
        }
        foreignTestMotion_ = false;
        // A push against the desktop's border keeps the pointer where it is; report the position
        // the movement aimed at, as the programs' edge switching expects.
        Point report = actual;
        const int w = DisplayWidth(dpy_, DefaultScreen(dpy_));
        const int h = DisplayHeight(dpy_, DefaultScreen(dpy_));
        const Point aimed{lastActual_.x + dx, lastActual_.y + dy};
        if ((aimed.x < 0 && actual.x == 0) || (aimed.x >= w && actual.x == w - 1))
            report.x = aimed.x;
        if ((aimed.y < 0 && actual.y == 0) || (aimed.y >= h && actual.y == h - 1))
            report.y = aimed.y;
        lastActual_ = actual;
        if (report == lastReported_)
            return;
        lastReported_ = report;
        postToTarget(MSG_HOOK_SENDER_POS, report.x, report.y);
    }

    void handleButton(int physical, bool down) {
        if (motionPending_)
            reportMotion();  // the position first, then the click at it
        const int b = logicalButton(physical);
        if (b >= 4 && b <= 7) {
            if (down)
                postToTarget(MSG_HOOK_WHEEL, b <= 5 ? 0x0800 : 0x1000,
                             (b == 4 || b == 7) ? 120 : -120);
            return;
        }
        int vk = 0;
        switch (b) {
            case 1:
                vk = 1;
                break;
            case 3:
                vk = 2;
                break;
            case 2:
                vk = 4;
                break;
            default:
                return;
        }
        postToTarget(MSG_HOOK_BUTTON, vk, down ? 1 : 0);
    }

    // Hotkey modifier bit of a modifier key's virtual key, 0 for other keys.
    static unsigned modifierBit(uint16_t vk) {
        switch (vk) {
            case 0xA0:
            case 0xA1:
                return 0x200;
            case 0xA2:
            case 0xA3:
                return 0x400;
            case 0xA4:
            case 0xA5:
                return 0x800;
            case 0x5B:
            case 0x5C:
                return 0x1000;
            default:
                return 0;
        }
    }

    // The modifiers the user holds, from the key events read so far (the server's state may
    // already be ahead of the event being handled).
    unsigned heldModifiers() const {
        unsigned bits = 0;
        for (const auto& [kc, bit] : heldModifierKeys_)
            bits |= bit;
        return bits;
    }

    bool numLockOn() const {
        XkbStateRec st;
        if (XkbGetState(dpy_, XkbUseCoreKbd, &st) != Success)
            return false;
        const ::KeyCode num = XKeysymToKeycode(dpy_, 0xff7f);
        XModifierKeymap* map = XGetModifierMapping(dpy_);
        unsigned mask = 0;
        for (int m = 0; map && m < 8 && num; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[m * map->max_keypermod + k] == num)
                    mask = 1u << m;
        if (map)
            XFreeModifiermap(map);
        return mask && (st.locked_mods & mask);
    }

    void handleKey(unsigned keycode, bool down) {
        const uint16_t scan = xKeycodeToScanCode(static_cast<uint16_t>(keycode));
        KeySym sym = XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(keycode), 0, 0);
        if (isKeypadKeysym(static_cast<uint32_t>(sym)) && numLockOn()) {
            const KeySym shifted = XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(keycode), 0, 1);
            if (shifted != NoSymbol)
                sym = shifted;
        }
        uint16_t vk = keysymToVk(static_cast<uint32_t>(sym));
        if (!vk)
            vk = scanCodeToVk(scan);  // a layout without Latin letters: the key's US meaning
        if (!vk)
            return;
        const bool extended = (scan & 0x100) != 0;
        if (const unsigned bit = modifierBit(vk)) {
            if (down)
                heldModifierKeys_[keycode] = bit;
            else
                heldModifierKeys_.erase(keycode);
        }
        postToTarget(MSG_HOOK_KEY, static_cast<intptr_t>(vk) | (down ? (1 << 16) : 0),
                     static_cast<intptr_t>(scan & 0xFF) | (extended ? (1 << 16) : 0));
        if (down && keyboardGrabbed_ && !modifierBit(vk))
            passHotkey(vk);
    }

    // While our keyboard grab is active the program's passive key grabs (its hotkeys, the
    // switch hotkey first of all) cannot fire. The platform tells us where its hotkeys go
    // instead (VxkeySetHotkeySink); a press of one of them is handed over there.
    void passHotkey(uint16_t vk) {
        const unsigned held = heldModifiers();
        unsigned mods = 0;
        if (held & 0x200)
            mods |= 4;
        if (held & 0x400)
            mods |= 2;
        if (held & 0x800)
            mods |= 1;
        if (held & 0x1000)
            mods |= 8;
        if (callHotkeySink(vk, mods))
            postToTarget(MSG_HOOK_KEYNOTICE, 10, static_cast<intptr_t>(vk | held));
    }

    // ---- grabs ----
    // The sender switches with 1045 then 1031 (on and off alike), the receiver with 1046 then
    // 1045 and never sends 1031: requiring both messages of a program keeps the other
    // program's grab from flashing up between its two messages.
    bool wantCore() const { return remote_ && senderRemote_ && !receiverVirtual_; }
    bool wantDevices() const { return remote_ && receiverVirtual_; }
    bool grabMissing() const {
        return (wantCore() && !(pointerGrabbed_ && keyboardGrabbed_)) ||
               (wantDevices() && grabbedDevicesStale_);
    }

    void applyGrabs() {
        if (wantCore()) {
            if (!pointerGrabbed_)
                pointerGrabbed_ =
                    XGrabPointer(dpy_, root_, False,
                                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 GrabModeAsync, GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
            if (!keyboardGrabbed_)
                keyboardGrabbed_ = XGrabKeyboard(dpy_, root_, False, GrabModeAsync, GrabModeAsync,
                                                 CurrentTime) == GrabSuccess;
            coreGrabbed_ = pointerGrabbed_ || keyboardGrabbed_;
        } else if (pointerGrabbed_ || keyboardGrabbed_) {
            XUngrabPointer(dpy_, CurrentTime);
            XUngrabKeyboard(dpy_, CurrentTime);
            pointerGrabbed_ = keyboardGrabbed_ = coreGrabbed_ = false;
        }

        if (wantDevices()) {
            if (!devicesGrabbed_) {
                held_ = queryPointer();
                movement_ = {};
                devicesGrabbed_ = true;
                grabbedDevicesStale_ = true;
            }
            if (grabbedDevicesStale_)
                grabDevices();
        } else if (devicesGrabbed_) {
            for (int id : grabbedDevices_)
                XIUngrabDevice(dpy_, id, CurrentTime);
            grabbedDevices_.clear();
            devicesGrabbed_ = false;
            lastActual_ = queryPointer();
        }
        XFlush(dpy_);
    }

    void grabDevices() {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XIEventMask mask{XIAllDevices, sizeof bits, bits};
        bool all = true;
        for (const auto& [id, dev] : devices_) {
            // XTest devices are never grabbed: the programs' own injections go through them.
            if (!dev.pointer || dev.xtest)
                continue;
            if (std::find(grabbedDevices_.begin(), grabbedDevices_.end(), id) !=
                grabbedDevices_.end())
                continue;
            mask.deviceid = id;
            if (XIGrabDevice(dpy_, id, root_, CurrentTime, 0, XIGrabModeAsync, XIGrabModeAsync,
                             False, &mask) == GrabSuccess)
                grabbedDevices_.push_back(id);
            else
                all = false;
        }
        grabbedDevicesStale_ = !all;
    }

    void releaseGrabs() {
        remote_ = receiverVirtual_ = senderRemote_ = false;
        applyGrabs();
        XSync(dpy_, False);
    }

    MessageTarget* target_;
    Display* dpy_ = nullptr;
    Window root_ = 0;
    int xiOpcode_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    uint64_t tid_ = 0;
    std::mutex inboxMutex_;
    std::deque<ThreadMsg> inbox_;
    std::atomic<bool> ended_{false};

    // Owned by the capture thread.
    bool quit_ = false;
    bool remote_ = false, receiverVirtual_ = false, senderRemote_ = false;
    uint16_t hotkey_ = 0;
    std::map<int, Device> devices_;
    std::vector<unsigned char> buttonMap_;
    std::map<unsigned, unsigned> heldModifierKeys_;  // keycode -> hotkey modifier bit
    bool pointerGrabbed_ = false, keyboardGrabbed_ = false, coreGrabbed_ = false;
    bool devicesGrabbed_ = false, grabbedDevicesStale_ = false;
    std::vector<int> grabbedDevices_;
    bool motionPending_ = false, foreignTestMotion_ = false;
    PointD movement_;
    Point lastActual_, lastReported_{INT32_MIN, INT32_MIN}, held_;
};

namespace {
// Defined before gCleanup so that it is destroyed after it.
std::mutex gRegistryMutex;
std::map<uint64_t, std::unique_ptr<Capture>> gRegistry;
std::map<uint64_t, std::unique_ptr<Capture>>& registry() {
    return gRegistry;
}

// Threads still running when the library unloads are ended in order.
struct Cleanup {
    ~Cleanup() {
        std::lock_guard lock(gRegistryMutex);
        for (auto& [id, c] : registry())
            c->join();
        registry().clear();
    }
} gCleanup;
}  // namespace

}  // namespace vx::vxkey

using namespace vx::vxkey;

extern "C" {

uint64_t SetHook(void* target) {
    if (!target)
        return 0;
    if (const char* e = getenv("VXKEY_ACCEPT_XTEST"); e && strcmp(e, "1") == 0)
        gAcceptXTest = true;
    auto capture = std::make_unique<Capture>(static_cast<vx::MessageTarget*>(target));
    const uint64_t tid = capture->start();
    if (!tid)
        return 0;
    std::lock_guard lock(gRegistryMutex);
    registry()[tid] = std::move(capture);
    return tid;
}

int VxkeyPostThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    std::lock_guard lock(gRegistryMutex);
    auto it = registry().find(threadId);
    if (it == registry().end())
        return 0;
    return it->second->post({msg, wParam, lParam}) ? 1 : 0;
}

void VxkeyUnhook(uint64_t threadId) {
    std::unique_ptr<Capture> c;
    {
        std::lock_guard lock(gRegistryMutex);
        auto it = registry().find(threadId);
        if (it == registry().end())
            return;
        c = std::move(it->second);
        registry().erase(it);
    }
    c->join();
}

const char* VxkeyVersion(void) {
    return VXKEY_VERSION_TEXT;
}

void VxkeySetHotkeySink(VxkeyHotkeySink sink, void* context) {
    std::lock_guard lock(gSinkMutex);
    gSink = sink;
    gSinkContext = context;
}

void VxkeySetAcceptXTest(int on) {
    gAcceptXTest = on != 0;
}

void VxkeyNoteInjection(int kind, int a, int b) {
    noteInjection(kind, a, b);
}

}  // extern "C"
