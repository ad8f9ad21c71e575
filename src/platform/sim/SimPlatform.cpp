#include "platform/sim/SimPlatform.h"

#include <algorithm>

#include "platform/KeyTables.h"

namespace vx {

SimPlatform::SimPlatform() {
    setSingleMonitor(1920, 1080);
    for (auto& c : cursors)
        c = makeArrow(32);
}

CursorImage SimPlatform::makeArrow(int size) {
    CursorImage img;
    img.width = img.height = size;
    img.pixels.assign(static_cast<size_t>(size) * size, 0);
    // A plain arrow: a right triangle with a black outline and a white fill.
    const int h = size * 2 / 3;
    for (int y = 0; y < h; ++y) {
        const int w = y / 2 + 1;
        for (int x = 0; x < w && x < size; ++x) {
            const bool edge = x == 0 || x == w - 1 || y == h - 1;
            img.pixels[static_cast<size_t>(y) * size + x] = edge ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    return img;
}

void SimPlatform::setSingleMonitor(int width, int height, int taskbarHeight) {
    Monitor m;
    m.bounds = {0, 0, width, height};
    m.workArea = {0, 0, width, height - taskbarHeight};
    m.primary = true;
    monitorList = {m};
    taskbar = taskbarHeight > 0 ? msBottom : msNone;
}

void SimPlatform::setMonitors(std::vector<Monitor> mons) {
    monitorList = std::move(mons);
}

WindowId SimPlatform::addWindow(Rect r, int64_t pid, const std::string& program, bool own) {
    SimWindow w;
    w.id = nextId_++;
    w.rect = r;
    w.pid = pid;
    w.ownInterface = own;
    windows.push_back(w);
    if (!program.empty())
        programs[pid] = program;
    if (own)
        own_.insert(w.id);
    return w.id;
}

void SimPlatform::fireForegroundChanged() {
    if (foregroundChanged_)
        foregroundChanged_(foregroundWindow());
}
void SimPlatform::fireSession(SessionEvent e) {
    if (session_)
        session_(e);
}
void SimPlatform::fireHotkey(int id) {
    if (hotkey_)
        hotkey_(id);
}
void SimPlatform::fireDesktopChanged() {
    if (desktopChanged_)
        desktopChanged_();
}

Rect SimPlatform::virtualDesktop() const {
    Rect r;
    for (const auto& m : monitorList)
        r = r.united(m.bounds);
    return r;
}

std::vector<Monitor> SimPlatform::monitors() const {
    return monitorList;
}

Point SimPlatform::pointerPos() const {
    std::lock_guard lock(mutex_);
    return pointer;
}

bool SimPlatform::movePointer(Point p) {
    std::lock_guard lock(mutex_);
    if (!acceptInput)
        return false;
    // The real pointer cannot leave the desktop.
    const Rect d = virtualDesktop();
    if (!d.empty()) {
        p.x = std::clamp(p.x, d.left, d.right - 1);
        p.y = std::clamp(p.y, d.top, d.bottom - 1);
    }
    pointer = p;
    SimEvent e;
    e.kind = SimEvent::Move;
    e.pos = p;
    events.push_back(e);
    return true;
}

bool SimPlatform::sendButton(MouseButton button, bool down) {
    std::lock_guard lock(mutex_);
    if (!acceptInput)
        return false;
    SimEvent e;
    e.kind = SimEvent::Button;
    e.pos = pointer;
    e.button = button;
    e.down = down;
    events.push_back(e);
    return true;
}

bool SimPlatform::sendWheel(int flags, int delta) {
    std::lock_guard lock(mutex_);
    if (!acceptInput)
        return false;
    SimEvent e;
    e.kind = SimEvent::Wheel;
    e.pos = pointer;
    e.flags = flags;
    e.delta = delta;
    events.push_back(e);
    return true;
}

bool SimPlatform::sendKey(uint16_t vk, uint16_t scan, bool down, bool extended) {
    std::lock_guard lock(mutex_);
    if (!acceptInput)
        return false;
    SimEvent e;
    e.kind = SimEvent::Key;
    e.pos = pointer;
    e.vk = vk;
    e.scan = scan;
    e.down = down;
    e.extended = extended;
    events.push_back(e);
    if (down) {
        if (!keysDown.count(vk) && (vk == 0x14 || vk == 0x90 || vk == 0x91)) {
            if (keysToggled.count(vk))
                keysToggled.erase(vk);
            else
                keysToggled.insert(vk);
        }
        keysDown.insert(vk);
    } else {
        keysDown.erase(vk);
    }
    return true;
}

bool SimPlatform::isKeyDown(uint16_t vk) const {
    std::lock_guard lock(mutex_);
    return keysDown.count(vk) > 0;
}

bool SimPlatform::isKeyToggled(uint16_t vk) const {
    std::lock_guard lock(mutex_);
    return keysToggled.count(vk) > 0;
}

uint16_t SimPlatform::vkToScan(uint16_t vk) const {
    return vkToScanCode(vk) & 0xFF;
}

uint16_t SimPlatform::scanToVk(uint16_t scan) const {
    return scanCodeToVk(scan);
}

std::string SimPlatform::keyName(uint16_t scanWithExtended) const {
    // Letters and digits are named by themselves; everything else is left to the callers'
    // built-in name tables.
    const uint16_t vk = scanCodeToVk(scanWithExtended);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, char(vk));
    return "";
}

CursorImage SimPlatform::systemCursor(int index) const {
    if (index < 0 || index >= kSystemCursorCount)
        return {};
    std::lock_guard lock(mutex_);
    return cursors[index];
}

bool SimPlatform::setSystemCursor(int index, const CursorImage& image) {
    if (index < 0 || index >= kSystemCursorCount || image.empty())
        return false;
    std::lock_guard lock(mutex_);
    cursors[index] = image;
    SimEvent e;
    e.kind = SimEvent::CursorSet;
    e.cursorIndex = index;
    events.push_back(e);
    return true;
}

WindowInfo SimPlatform::windowAt(Point p) const {
    for (const auto& w : windows) {
        if (w.visible && w.rect.contains(p))
            return {w.id, w.pid, own_.count(w.id) > 0};
    }
    return {};
}

std::string SimPlatform::programOfProcess(int64_t pid) const {
    auto it = programs.find(pid);
    return it == programs.end() ? std::string() : it->second;
}

WindowInfo SimPlatform::foregroundWindow() const {
    for (const auto& w : windows)
        if (w.id == foreground)
            return {w.id, w.pid, own_.count(w.id) > 0};
    return {};
}

void SimPlatform::registerOwnWindow(WindowId id) {
    own_.insert(id);
}
void SimPlatform::unregisterOwnWindow(WindowId id) {
    own_.erase(id);
}

bool SimPlatform::registerHotkey(int id, unsigned modifiers, uint16_t vk) {
    for (const auto& [other, combo] : hotkeys)
        if (other != id && combo == std::make_pair(modifiers, vk))
            return false;  // taken
    hotkeys[id] = {modifiers, vk};
    return true;
}

uint64_t SimInputCapture::setHook(MessageTarget* t) {
    std::lock_guard lock(mutex_);
    target = t;
    return threadId;
}

bool SimInputCapture::postThreadMessage(uint64_t tid, uint32_t msg, intptr_t wParam,
                                        intptr_t lParam) {
    std::lock_guard lock(mutex_);
    if (tid != threadId || threadId == 0)
        return false;
    received.push_back({msg, wParam, lParam});
    switch (msg) {
        case WM_QUIT:
            quit = true;
            break;
        case MSG_CAPTURE_REMOTE:
            remoteMode = wParam != 0;
            break;
        case MSG_CAPTURE_RECEIVER_LOCAL:
            receiverLocalVirtual = wParam != 0;
            break;
        case MSG_CAPTURE_SENDER_LOCAL:
            senderLocal = wParam == 0;
            break;
        case MSG_CAPTURE_SET_HOTKEY:
            hotkey = static_cast<uint16_t>(wParam);
            break;
        default:
            break;
    }
    return true;
}

void SimInputCapture::inject(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    MessageTarget* t;
    {
        std::lock_guard lock(mutex_);
        t = target;
    }
    if (t)
        t->postMessage({msg, wParam, lParam, nullptr});
}

}  // namespace vx
