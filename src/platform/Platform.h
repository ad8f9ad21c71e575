// The one door to the operating system. Everything the programs need from the desktop, the
// input system and the session goes through this interface; backends live in x11/, sim/ (and
// later win32/). Callers pass typed values (a button, a key with its codes, a point), never
// protocol text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vx {

// Desktop sides as used on the wire, in the settings and for the taskbar.
enum MonitorSide : int {
    msNone = 0,
    msAny = 1,
    msLeft = 2,
    msRight = 3,
    msTop = 4,
    msBottom = 5,
};

struct Monitor {
    Rect bounds;
    Rect workArea;
    bool primary = false;
};

// Mouse buttons by their virtual-key codes.
enum MouseButton : int { mbLeft = 1, mbRight = 2, mbMiddle = 4 };

// Wheel event flags as the protocol carries them.
constexpr int kWheelVertical = 0x0800;    // 2048
constexpr int kWheelHorizontal = 0x1000;  // 4096

// A pointer image: 32-bit ARGB pixels (premultiplied alpha is not used; alpha is 0 or 255),
// row-major, plus its hotspot.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const CursorImage&) const = default;
};

// The 16 system pointer shapes that get replaced, in their fixed order. The values are the
// identifiers the protocol of the pointer functions uses on every platform.
constexpr int kSystemCursorCount = 16;
extern const int kSystemCursorIds[kSystemCursorCount];

// Opaque window identity of the platform (an X window id, an HWND, a simulated id). 0 = none.
using WindowId = uint64_t;

struct WindowInfo {
    WindowId id = 0;
    int64_t pid = 0;
    bool ownInterface = false;  // created by this program's user-interface thread
};

// Session notifications (lock/unlock, console connect/disconnect), numbered like the platform's
// session-change reasons so handlers can share one table.
enum class SessionEvent : int {
    ConsoleConnect = 1,
    ConsoleDisconnect = 2,
    RemoteConnect = 3,
    RemoteDisconnect = 4,
    Logon = 5,
    Logoff = 6,
    Lock = 7,
    Unlock = 8,
};

// Key identification of a synthesised or captured key.
struct KeyCode {
    uint16_t vk = 0;    // Windows virtual-key code (1..255)
    uint16_t scan = 0;  // set-1 scan code
    bool extended = false;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // ---- desktop ----
    virtual Rect virtualDesktop() const = 0;
    virtual std::vector<Monitor> monitors() const = 0;
    // The monitor nearest to a point (the one containing it, else the closest by distance).
    virtual Monitor monitorNearest(Point p) const;
    // Side of the desktop where the taskbar (panel/dock) sits, msNone when there is none.
    virtual MonitorSide taskbarSide() const = 0;
    virtual int colorDepth() const = 0;
    // Called (on the main thread) when the monitor layout changes.
    virtual void setDesktopChangedHandler(std::function<void()> handler) = 0;

    // ---- pointer ----
    virtual Point pointerPos() const = 0;
    // One absolute pointer move over the virtual desktop. Returns whether it was accepted.
    virtual bool movePointer(Point p) = 0;
    // Size of a system pointer image (width, height).
    virtual Size pointerSize() const = 0;
    // A copy of the standard arrow with its hotspot.
    virtual CursorImage arrowImage() const = 0;

    // ---- input synthesis ----
    virtual bool sendButton(MouseButton button, bool down) = 0;
    virtual bool sendWheel(int flags, int delta) = 0;
    // vk is a Windows virtual-key code; scan 0 means "the platform's scan code for vk".
    virtual bool sendKey(uint16_t vk, uint16_t scan, bool down, bool extended) = 0;
    // Whether a key (virtual-key code; also VK_LSHIFT etc.) is down now.
    virtual bool isKeyDown(uint16_t vk) const = 0;
    // Whether a toggle key (Caps Lock 0x14, Num Lock 0x90, Scroll Lock 0x91) is on.
    virtual bool isKeyToggled(uint16_t vk) const = 0;
    virtual uint16_t vkToScan(uint16_t vk) const = 0;
    virtual uint16_t scanToVk(uint16_t scan) const = 0;
    // The keyboard's name of a key given by its scan code (with extended bit 0x100), "" if none.
    virtual std::string keyName(uint16_t scanWithExtended) const = 0;

    // ---- system pointer images (index 0..15 of kSystemCursorIds) ----
    virtual CursorImage systemCursor(int index) const = 0;
    virtual bool setSystemCursor(int index, const CursorImage& image) = 0;

    // ---- windows ----
    virtual WindowInfo windowAt(Point p) const = 0;
    // File name with folder of the program that owns a process ("" when unknown).
    virtual std::string programOfProcess(int64_t pid) const = 0;
    virtual WindowInfo foregroundWindow() const = 0;
    // Called on the main thread whenever the foreground window changes.
    virtual void setForegroundChangedHandler(std::function<void(const WindowInfo&)> handler) = 0;
    // Marks a window as belonging to this program's own interface.
    virtual void registerOwnWindow(WindowId id) = 0;
    virtual void unregisterOwnWindow(WindowId id) = 0;

    // ---- session ----
    virtual bool screenSaverRunning() const = 0;
    virtual void setSessionHandler(std::function<void(SessionEvent)> handler) = 0;

    // ---- hotkeys ----
    // modifiers: the platform-neutral hotkey modifier bits (1 Alt, 2 Ctrl, 4 Shift, 8 Win).
    virtual bool registerHotkey(int id, unsigned modifiers, uint16_t vk) = 0;
    virtual void unregisterHotkey(int id) = 0;
    virtual void setHotkeyHandler(std::function<void(int id)> handler) = 0;

    // ---- system facts ----
    virtual std::string userName() const = 0;
    virtual std::string computerName() const = 0;
};

}  // namespace vx
