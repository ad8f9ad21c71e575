// An in-memory desktop for unit and integration tests: monitors with work areas, a pointer,
// windows with owners and program names, key state, system pointer images and a log of every
// synthesised event. Tests set the public state directly and read the log.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/Platform.h"

namespace vx {

struct SimEvent {
    enum Kind { Move, Button, Wheel, Key, CursorSet } kind = Move;
    Point pos;              // Move: target; Button/Wheel: pointer position at the time
    int button = 0;         // Button
    bool down = false;      // Button, Key
    int flags = 0;          // Wheel
    int delta = 0;          // Wheel
    uint16_t vk = 0;        // Key
    uint16_t scan = 0;      // Key
    bool extended = false;  // Key
    int cursorIndex = -1;   // CursorSet
    bool operator==(const SimEvent&) const = default;
};

struct SimWindow {
    WindowId id = 0;
    Rect rect;
    int64_t pid = 0;
    bool ownInterface = false;
    bool visible = true;
};

class SimPlatform : public Platform {
  public:
    SimPlatform();

    // ---- state tests set ----
    std::vector<Monitor> monitorList;  // first is primary
    MonitorSide taskbar = msNone;
    int depth = 32;
    Point pointer{0, 0};
    Size cursorSize{32, 32};
    std::vector<SimWindow> windows;           // top of the z-order first
    std::map<int64_t, std::string> programs;  // pid -> program file path
    WindowId foreground = 0;
    std::set<uint16_t> keysDown;
    std::set<uint16_t> keysToggled;
    bool screenSaver = false;
    bool acceptInput = true;  // false: every synthesis call fails
    std::string user = "tester";
    std::string computer = "simhost";
    CursorImage cursors[kSystemCursorCount];
    std::map<int, std::pair<unsigned, uint16_t>> hotkeys;

    // ---- what was synthesised ----
    std::vector<SimEvent> events;
    void clearEvents() { events.clear(); }

    // Convenience set-ups.
    void setSingleMonitor(int width, int height, int taskbarHeight = 0);
    void setMonitors(std::vector<Monitor> mons);
    WindowId addWindow(Rect r, int64_t pid, const std::string& program, bool own = false);
    // Fire the handlers as the platform would.
    void fireForegroundChanged();
    void fireSession(SessionEvent e);
    void fireHotkey(int id);
    void fireDesktopChanged();

    // ---- Platform ----
    Rect virtualDesktop() const override;
    std::vector<Monitor> monitors() const override;
    MonitorSide taskbarSide() const override { return taskbar; }
    int colorDepth() const override { return depth; }
    void setDesktopChangedHandler(std::function<void()> h) override {
        desktopChanged_ = std::move(h);
    }
    Point pointerPos() const override;
    bool movePointer(Point p) override;
    Size pointerSize() const override { return cursorSize; }
    CursorImage arrowImage() const override { return cursors[0]; }
    bool sendButton(MouseButton button, bool down) override;
    bool sendWheel(int flags, int delta) override;
    bool sendKey(uint16_t vk, uint16_t scan, bool down, bool extended) override;
    bool isKeyDown(uint16_t vk) const override;
    bool isKeyToggled(uint16_t vk) const override;
    uint16_t vkToScan(uint16_t vk) const override;
    uint16_t scanToVk(uint16_t scan) const override;
    std::string keyName(uint16_t scanWithExtended) const override;
    CursorImage systemCursor(int index) const override;
    bool setSystemCursor(int index, const CursorImage& image) override;
    WindowInfo windowAt(Point p) const override;
    std::string programOfProcess(int64_t pid) const override;
    WindowInfo foregroundWindow() const override;
    void setForegroundChangedHandler(std::function<void(const WindowInfo&)> h) override {
        foregroundChanged_ = std::move(h);
    }
    void registerOwnWindow(WindowId id) override;
    void unregisterOwnWindow(WindowId id) override;
    bool screenSaverRunning() const override { return screenSaver; }
    void setSessionHandler(std::function<void(SessionEvent)> h) override {
        session_ = std::move(h);
    }
    bool registerHotkey(int id, unsigned modifiers, uint16_t vk) override;
    void unregisterHotkey(int id) override { hotkeys.erase(id); }
    void setHotkeyHandler(std::function<void(int)> h) override { hotkey_ = std::move(h); }
    std::string userName() const override { return user; }
    std::string computerName() const override { return computer; }

    // A simple arrow image (black outline, white fill) used as the default pointer.
    static CursorImage makeArrow(int size);

  private:
    mutable std::mutex mutex_;  // synthesis may be called from a test's worker thread
    std::set<WindowId> own_;
    WindowId nextId_ = 100;
    std::function<void()> desktopChanged_;
    std::function<void(const WindowInfo&)> foregroundChanged_;
    std::function<void(SessionEvent)> session_;
    std::function<void(int)> hotkey_;
};

// The simulated input-capture component: records the thread messages it is sent and lets a
// test inject the messages the real component would post to its target.
class SimInputCapture : public InputCapture {
  public:
    struct ThreadMsg {
        uint32_t msg;
        intptr_t wParam;
        intptr_t lParam;
        bool operator==(const ThreadMsg&) const = default;
    };
    uint64_t setHook(MessageTarget* target) override;
    bool postThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam,
                           intptr_t lParam) override;
    std::string version() const override { return versionText; }

    // Post a hook message to the target as the capture thread would.
    void inject(uint32_t msg, intptr_t wParam, intptr_t lParam);

    std::string versionText = kInputCaptureVersion;
    uint64_t threadId = 4242;  // 0 makes setHook fail
    bool quit = false;
    MessageTarget* target = nullptr;
    std::vector<ThreadMsg> received;
    // Mode flags as the real component keeps them.
    bool remoteMode = false;            // 1045
    bool receiverLocalVirtual = false;  // 1046
    bool senderLocal = true;            // 1031
    uint16_t hotkey = 0;                // 1034

  private:
    mutable std::mutex mutex_;
};

}  // namespace vx
