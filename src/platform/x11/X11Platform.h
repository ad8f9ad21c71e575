// The Platform of an X11 desktop: RandR monitors with work areas from the window manager's
// docks, XTest synthesis through our own key tables, XFixes/Xcursor system pointers, EWMH window
// facts, XScreenSaver, logind session signals over D-Bus and XGrabKey hotkeys.
//
// Threading: create and use it on the main thread. The handlers (desktop change, foreground
// change, hotkeys, session) are called on the thread that runs the Qt event loop; the X
// connection is watched with a QSocketNotifier when a QCoreApplication exists. Without one,
// call processEvents() to dispatch. Synthesis calls are serialised and may come from any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace vx {

class X11Platform : public Platform {
  public:
    // Connects to the display (nullptr: $DISPLAY). Returns nullptr when no X server answers or
    // a required extension (XTest, XInput 2.2 is not needed here, RandR, XFixes) is missing.
    static std::unique_ptr<X11Platform> create(const char* displayName = nullptr);
    ~X11Platform() override;

    // ---- Platform ----
    Rect virtualDesktop() const override;
    std::vector<Monitor> monitors() const override;
    MonitorSide taskbarSide() const override;
    int colorDepth() const override;
    void setDesktopChangedHandler(std::function<void()> handler) override;

    Point pointerPos() const override;
    bool movePointer(Point p) override;
    Size pointerSize() const override;
    CursorImage arrowImage() const override;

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
    void setForegroundChangedHandler(std::function<void(const WindowInfo&)> handler) override;
    void registerOwnWindow(WindowId id) override;
    void unregisterOwnWindow(WindowId id) override;

    bool screenSaverRunning() const override;
    // Follows logind over the system bus (X11SessionWatcher); needs the QCoreApplication to
    // exist when it is called, and reports nothing where no logind runs.
    void setSessionHandler(std::function<void(SessionEvent)> handler) override;

    bool registerHotkey(int id, unsigned modifiers, uint16_t vk) override;
    void unregisterHotkey(int id) override;
    void setHotkeyHandler(std::function<void(int id)> handler) override;

    std::string userName() const override;
    std::string computerName() const override;

    // ---- X11 specifics ----
    // Dispatches the X events that have arrived (the socket notifier does this in a Qt program).
    void processEvents();
    // The X cursor names of a system pointer shape (index 0..15 of kSystemCursorIds): the main
    // name first, then the aliases that themes and toolkits use for the same shape.
    static const std::vector<const char*>& cursorNames(int index);
    // The raw Display* (for tests and the programs' own X code); never closed by the caller.
    void* display() const;

    struct Impl;

  private:
    explicit X11Platform(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace vx
