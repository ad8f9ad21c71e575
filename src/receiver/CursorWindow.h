// What the cursor registry, the command server and the input rules need of one cursor window:
// the on-screen window of the receiver implements it, SimCursorWindow stands in for tests.
// The window owns its drawing, its switch-back watch and its key memory; the registry decides
// everything else (which cursor is active, where the pointer goes, which images it carries).
//
// Threading: main thread only. When the switch-back watch marks the cursor, the window first
// computes SideRelation and (for "any side") stores the found side through SetMonitorSide, then
// calls OnCursorHide, then sets HidePending to the answer; the registry publishes those values
// to the network thread from inside OnCursorHide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace vx {

class CursorWindow {
  public:
    // (CursorIndex, var CanHide)
    using HideQuery = std::function<void(int, bool&)>;

    virtual ~CursorWindow() = default;

    virtual WindowId windowId() const = 0;

    // ---- geometry ----
    // Window corner (left, top).
    virtual Point position() const = 0;
    virtual void setPosition(Point corner) = 0;
    // Hotspot offset of the arrow inside the window (xHotspot, yHotspot).
    virtual Point hotspotOffset() const = 0;
    // CursorX, CursorY: the hotspot on the desktop.
    Point cursorPos() const { return position() + hotspotOffset(); }
    // Puts the hotspot at desktop point (x, y), clamped to the desktop, and runs the
    // switch-back watch.
    virtual void SetFormPosition(int x, int y) = 0;

    // ---- visibility ----
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    virtual bool isVisible() const = 0;
    // Top of the z-order (topmost), without moving or sizing.
    virtual void bringToTop() = 0;
    // The window's own show message (WM_USER + 400): remembers its position, then shows.
    virtual void postShow() = 0;
    virtual void repaint() = 0;

    // ---- properties ----
    virtual int CursorIndex() const = 0;
    virtual void SetCursorIndex(int v) = 0;
    virtual std::string CursorName() const = 0;
    virtual void SetCursorName(const std::string& v) = 0;
    virtual std::string CursorIP() const = 0;
    virtual void SetCursorIP(const std::string& v) = 0;
    virtual int CursorColor() const = 0;
    virtual void SetCursorColor(int v) = 0;
    virtual int BorderColor() const = 0;
    virtual int TextColor() const = 0;
    virtual int CursorFontSize() const = 0;
    virtual void SetCursorFontSize(int v) = 0;
    virtual bool IsLocal() const = 0;
    virtual void SetIsLocal(bool v) = 0;
    virtual bool IsForced() const = 0;
    virtual void SetIsForced(bool v) = 0;
    virtual int MonitorSide() const = 0;
    // Stores the side, or its opposite when it is the taskbar's side.
    virtual void SetMonitorSide(int v) = 0;
    virtual int SwitchTime() const = 0;
    virtual void SetSwitchTime(int v) = 0;
    virtual int SwitchSpeed() const = 0;
    virtual void SetSwitchSpeed(int v) = 0;
    virtual int SwitchDistance() const = 0;
    virtual void SetSwitchDistance(int v) = 0;
    virtual bool HidePending() const = 0;
    virtual void SetHidePending(bool v) = 0;
    virtual int SideRelation() const = 0;
    virtual void SetOnCursorHide(HideQuery q) = 0;

    // ---- input as this cursor ----
    virtual void DoButtonAction(uint16_t button, bool down) = 0;
    virtual void DoKeyAction(uint16_t vKey, uint16_t scanCode, bool keyDown, bool extended) = 0;
    // Releases every key this cursor holds down.
    virtual void UnPressKeys() = 0;
};

class CursorWindowFactory {
  public:
    virtual ~CursorWindowFactory() = default;
    virtual std::unique_ptr<CursorWindow> createCursorWindow() = 0;
};

// The labelled system pointer images of the active cursor.
class PointerImages {
  public:
    virtual ~PointerImages() = default;
    virtual void BuildLabelledCursors(const std::string& name, int fontSize, int color,
                                      int textColor, int borderColor) = 0;
    virtual void ApplyLabelledCursors() = 0;
    virtual void ResetSystemCursors() = 0;
};

}  // namespace vx
