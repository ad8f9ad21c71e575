// TCursorFrm: one user's cursor on the receiver's desktop. It keeps the cursor's properties, lays
// out and colours its picture (a copy of the system arrow and, to the right of and below it, the
// user's label in a rounded box of the user's colour), runs the switch-back watch that marks a
// sender's cursor for return when it rests at its return edge, and remembers the keys the cursor
// holds so that they can be let go when it leaves.
//
// The on-screen part is a CursorFrmSurface: a frameless, top-most, click-through window shaped by
// the transparent key colour (src/receiver/ui/), or a recording double in tests. Time comes from
// a vx::Clock, the desktop and input synthesis from vx::Platform, so the whole logic runs without
// a display. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "receiver/CursorWindow.h"
#include "shared/Clock.h"
#include "shared/Colors.h"
#include "shared/CursorResources.h"

namespace vx {

class TLogger;

// Everything the window shows, computed by TCursorFrm.
struct CursorFrmPicture {
    Size clientSize;      // the window's size
    TColor keyColor = 1;  // window colour: pixels left in it are cut out of the window's shape
    const CursorImage* arrow = nullptr;  // drawn at (0, 0); owned by the TCursorFrm
    Rect labelRect;                      // NameDrawRect; empty without a label
    int corner = 0;                      // RoundOffset: corner ellipse size
    CursorLabelStyle label;              // text, size, fill, text and border colours
};

// The window system's side of a cursor window.
class CursorFrmSurface {
  public:
    virtual ~CursorFrmSurface() = default;
    virtual WindowId windowId() const = 0;
    // Window corner on the desktop.
    virtual void moveTo(Point corner) = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool shown() const = 0;
    // Top of the z-order without moving, sizing or activating.
    virtual void raiseToTop() = 0;
    // The picture changed (size, colours, label): take it and draw it.
    virtual void setPicture(const CursorFrmPicture& picture) = 0;
    // Draw the current picture again.
    virtual void redraw() = 0;
    // Runs f later on the main thread, from the event loop, unless the surface is gone by then
    // (the window's show message).
    virtual void post(std::function<void()> f) = 0;
};

class TCursorFrm : public CursorWindow {
  public:
    // (CursorIndex, var CanHide)
    using TCursorHideEvent = CursorWindow::HideQuery;

    // What every cursor window of the program shares.
    struct Shared {
        Platform& platform;
        Clock& clock;
        TLogger* log = nullptr;  // the debug log (may be null)
        // Measures the label text (bold, the label's size); null: labels take no room.
        CursorLabelPainter* measure = nullptr;
        // ArrowCopy, TransparentKeyColor and ScreenColorDepth of the pointer resources.
        const CursorImage* arrow = nullptr;
        TColor keyColor = 1;
        int screenDepth = 32;
        // The message of a failed creation (language text 61).
        std::string noArrowText = "The mouse pointer image could not be copied.";
    };

    // FormCreate. Throws std::runtime_error(noArrowText) when there is no arrow copy.
    TCursorFrm(const Shared& shared, std::unique_ptr<CursorFrmSurface> surface);
    ~TCursorFrm() override;
    TCursorFrm(const TCursorFrm&) = delete;
    TCursorFrm& operator=(const TCursorFrm&) = delete;

    // ---- CursorWindow ----
    WindowId windowId() const override { return surface_->windowId(); }
    Point position() const override { return pos_; }
    void setPosition(Point corner) override;
    Point hotspotOffset() const override { return IconInfo; }
    void SetFormPosition(int X, int Y) override;

    void showWindow() override;
    void hideWindow() override;
    bool isVisible() const override { return surface_->shown(); }
    void bringToTop() override { surface_->raiseToTop(); }
    // WM_USER + 400: remember the position, then show.
    void postShow() override;
    void repaint() override { surface_->redraw(); }

    int CursorIndex() const override { return fCursorIndex; }
    void SetCursorIndex(int v) override { fCursorIndex = v; }
    std::string CursorName() const override { return fCursorName; }
    void SetCursorName(const std::string& v) override;
    std::string CursorIP() const override { return fCursorIP; }
    void SetCursorIP(const std::string& v) override { fCursorIP = v; }
    int CursorColor() const override { return static_cast<int>(fCursorColor); }
    void SetCursorColor(int v) override;
    int BorderColor() const override { return static_cast<int>(fBorderColor); }
    int TextColor() const override { return static_cast<int>(fTextColor); }
    int CursorFontSize() const override { return fCursorFontSize; }
    void SetCursorFontSize(int v) override;
    bool IsLocal() const override { return fIsLocal; }
    void SetIsLocal(bool v) override { fIsLocal = v; }
    bool IsForced() const override { return fIsForced; }
    void SetIsForced(bool v) override { fIsForced = v; }
    int MonitorSide() const override { return fMonitorSide; }
    void SetMonitorSide(int v) override;
    int SwitchTime() const override { return fSwitchTime; }
    void SetSwitchTime(int v) override;
    int SwitchSpeed() const override { return fSwitchSpeed; }
    void SetSwitchSpeed(int v) override { fSwitchSpeed = v; }
    int SwitchDistance() const override { return fSwitchDistance; }
    void SetSwitchDistance(int v) override { fSwitchDistance = v; }
    bool HidePending() const override { return fHidePending; }
    void SetHidePending(bool v) override { fHidePending = v; }
    int SideRelation() const override { return fSideRelation; }
    void SetOnCursorHide(TCursorHideEvent q) override { fOnCursorHide = std::move(q); }

    void DoButtonAction(uint16_t AButton, bool DoDown) override;
    void DoKeyAction(uint16_t vKey, uint16_t ScanCode, bool KeyDown, bool isExtended) override;
    void UnPressKeys() override;

    // ---- beyond the registry's interface ----
    int CursorX() const { return pos_.x + IconInfo.x; }
    int CursorY() const { return pos_.y + IconInfo.y; }
    bool KeysDown() const;
    uint8_t KeyState(uint16_t vKey) const { return KeyboardState[vKey & 0xFF]; }
    int IgnoreSideValue() const { return IgnoreSide; }
    bool SwitchTimerActive() const { return SwitchTimer->isActive(); }
    int SwitchTimerInterval() const { return SwitchTimer->interval(); }
    bool SkipFirstMoveSet() const { return SkipFirstMove; }
    const CursorFrmPicture& Picture() const { return picture_; }
    TColor KeyColor() const { return shared_.keyColor; }

    // The rounded box padding and the corner size of a label size (RectOffset, RoundOffset).
    static int RectOffsetFor(int fontSize);
    static int RoundOffsetFor(int fontSize);
    // The border colour of a label colour: 529720 darker (integer subtraction).
    static TColor BorderColorFor(TColor labelColor);

  private:
    void LayoutLabel();
    bool MovedFastEnough(Point C) const;
    bool InSwitchPosition(Point C, bool record);
    void SwitchTimerTimer();
    void RequestSwitch();
    void TrackKeyState(uint16_t vKey, bool KeyDown);
    TColor awayFromKey(TColor c) const;
    void updatePicture();
    void log(const char* s) const;

    Shared shared_;
    std::unique_ptr<CursorFrmSurface> surface_;
    std::unique_ptr<Timer> SwitchTimer;

    std::string fCursorName;
    TColor fCursorColor = 12639424;
    TColor fBorderColor = 12109704;
    TColor fTextColor = 0;
    int fCursorFontSize = 8;
    std::string fCursorIP;
    bool fIsLocal = false;
    bool fIsForced = false;
    int fMonitorSide = msNone;
    int fSwitchSpeed = 3;
    int fSwitchTime = 200;
    int fSwitchDistance = 0;
    int fCursorIndex = -1;
    bool fHidePending = false;
    int fSideRelation = 0;
    TCursorHideEvent fOnCursorHide;

    Rect NameDrawRect;
    int NameLength = 0;
    int CursorWidth = 32;
    int CursorHeight = 32;
    int RectOffset = 6;
    int RoundOffset = 6;
    CursorImage Cursor;  // the arrow
    Point IconInfo;      // the arrow's hotspot (xHotspot, yHotspot)
    int IgnoreSide = msNone;
    Point LastPt{50, 50};
    bool SkipFirstMove = false;
    std::array<uint8_t, 256> KeyboardState{};

    Point pos_{50, 50};
    Size clientSize_{32, 32};
    CursorFrmPicture picture_;
    bool building_ = true;  // no pictures while the constructor sets the defaults
};

// Makes TCursorFrm windows on some surface (the Qt one in the program, a double in tests).
class TCursorFrmFactory : public CursorWindowFactory {
  public:
    using SurfaceMaker = std::function<std::unique_ptr<CursorFrmSurface>()>;
    TCursorFrmFactory(TCursorFrm::Shared shared, SurfaceMaker makeSurface)
        : shared_(std::move(shared)), makeSurface_(std::move(makeSurface)) {}
    std::unique_ptr<CursorWindow> createCursorWindow() override {
        return std::make_unique<TCursorFrm>(shared_, makeSurface_());
    }
    TCursorFrm::Shared& shared() { return shared_; }

  private:
    TCursorFrm::Shared shared_;
    SurfaceMaker makeSurface_;
};

}  // namespace vx
