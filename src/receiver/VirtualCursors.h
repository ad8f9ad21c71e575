// The virtual cursor registry: one cursor window per user in numbered slots (slot 0 is the local
// user, "Local"), and the decision which of them is the active cursor, the one the real system
// pointer stands for. Moves of the active cursor move the real pointer; buttons, wheel and keys
// of a cursor act where it is. Main thread only; slot changes are published to the network
// thread through SharedState under the shared-state lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/Platform.h"
#include "receiver/CursorWindow.h"
#include "receiver/SharedState.h"

namespace vx {

class TVirtualCursors {
  public:
    // (CursorIP, Pos, MoveSwitch)
    using TCursorEvent = std::function<void(const std::string&, Point, bool)>;
    using Log = std::function<void(const std::string&)>;

    struct Deps {
        Platform& platform;
        CursorWindowFactory& factory;
        PointerImages& images;
        InputCapture* capture = nullptr;  // where the capture mode messages go
        uint64_t hookThreadId = 0;
        SharedState* shared = nullptr;  // slot publication (optional)
        Log log;
    };

    static constexpr int kLocalColor = 12639424;

    // Create: adds the local cursor in slot 0 at the pointer's position.
    explicit TVirtualCursors(Deps deps);
    // Destroy: removes every cursor, highest slot first.
    ~TVirtualCursors();
    TVirtualCursors(const TVirtualCursors&) = delete;
    TVirtualCursors& operator=(const TVirtualCursors&) = delete;

    // Adds a cursor window; `slot` >= 0 fills that (reserved) slot, growing the arrays as
    // needed; -1 takes FreeCursorSlot. Returns the slot.
    int AddCursor(int LocalX, int LocalY, int NewX, int NewY, int MonitorSide, int SwitchSpeed,
                  int SwitchTime, int SwitchDistance, const std::string& IP,
                  const std::string& AName, int AColor, int AFontSize, bool IsLocalCursor,
                  bool IsForcedCursor, bool Activate, int slot = -1);
    void RemoveCursor(int Index);
    void RemoveCursor(const std::string& AName);
    void ChangeCursorProps(int Index, const std::string& AName, int AColor, int AFontSize);
    void MoveCursorRelative(int Index, int X, int Y);
    void MoveCursorDelta(int Index, int X, int Y);
    void UpdateLocal(int Index, int X, int Y);
    void CursorButtonAction(int Index, uint16_t AButton, bool DoDown);
    void CursorWheelAction(int Index, int ACommand, int ADelta);
    void KeyAction(int Index, uint16_t vKey, uint16_t ScanCode, bool KeyDown, bool isExtended);
    void PrepareLocalCursor();
    void OldLocalCursor();
    void UpdateLocalCursor();
    bool IsCursorWnd(WindowId h) const;

    int CursorCount() const { return fCursorCount; }
    int SlotsCount() const { return static_cast<int>(fCursors.size()); }
    int FreeCursorSlot() const;
    int ActiveCursorIndex() const { return fActiveCursor; }
    void SetActiveCursorIndex(int Value);
    CursorWindow* ActiveCursor() const { return CursorAt(fActiveCursor); }
    CursorWindow* CursorAt(int index) const;
    CursorWindow* CursorByIP(const std::string& ip) const;
    bool MultiKeys() const { return fMultiKeys; }
    void SetMultiKeys(bool v) { fMultiKeys = v; }
    bool OverrideFontSize() const { return fOverrideFontSize; }
    void SetOverrideFontSize(bool v) { fOverrideFontSize = v; }
    int FontSize() const { return fFontSize; }
    void SetFontSize(int Value);
    bool LocalCursorVirtual() const { return fActiveCursor != 0; }
    void SetOnCursorRemoved(TCursorEvent e) { fOnCursorRemoved = std::move(e); }
    void SetHookThreadId(uint64_t id) { deps_.hookThreadId = id; }

    // Handlers of the input-capture messages (local button, wheel, pointer position).
    void HookButton(intptr_t wParam, intptr_t lParam);
    void HookWheel(intptr_t lParam);
    void HookPointer(intptr_t wParam, intptr_t lParam);

    // Where the receiver last put the system pointer (also the local-move handler's origin).
    Point LastPointerPos{0, 0};
    std::array<uint8_t, 5> ButtonState{};  // index 1..4
    std::vector<Point> LocalPoints;
    bool LastSimulated = false;
    int LastButtonIndex() const { return fLastButtonIndex; }
    bool AnyButtonDown() const;

  private:
    void ReleaseHeldButtons();
    void releaseButtonsOf(int index);
    void CaptureLocalInput();
    void ReleaseLocalInput();
    void CursorHideQuery(int CursorIndex, bool& CanHide);
    void publishSlot(int slot);
    void log(const std::string& s) const {
        if (deps_.log)
            deps_.log(s);
    }

    Deps deps_;
    int fLastButtonIndex = -1;
    std::vector<std::unique_ptr<CursorWindow>> fCursors;
    int fCursorCount = 0;
    int fActiveCursor = 0;
    bool fMultiKeys = true;
    bool fOverrideFontSize = true;
    int fFontSize = 8;
    TCursorEvent fOnCursorRemoved;
};

}  // namespace vx
