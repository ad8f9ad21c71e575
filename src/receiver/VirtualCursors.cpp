#include "receiver/VirtualCursors.h"

#include "shared/InputSynthesis.h"

namespace vx {

TVirtualCursors::TVirtualCursors(Deps deps) : deps_(std::move(deps)) {
    const Point p = deps_.platform.pointerPos();
    LastPointerPos = p;
    AddCursor(p.x, p.y, p.x, p.y, msNone, 3, 100, 0, "", "Local", kLocalColor, 8, true, true, true);
}

TVirtualCursors::~TVirtualCursors() {
    for (int i = SlotsCount() - 1; i >= 0; --i)
        if (fCursors[static_cast<size_t>(i)])
            RemoveCursor(i);
    fCursorCount = 0;
    fActiveCursor = 0;
    fCursors.clear();
    LocalPoints.clear();
}

CursorWindow* TVirtualCursors::CursorAt(int index) const {
    if (index < 0 || index >= SlotsCount())
        return nullptr;
    return fCursors[static_cast<size_t>(index)].get();
}

CursorWindow* TVirtualCursors::CursorByIP(const std::string& ip) const {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string want = lower(ip);
    for (const auto& w : fCursors)
        if (w && lower(w->CursorIP()) == want)
            return w.get();
    return nullptr;
}

int TVirtualCursors::FreeCursorSlot() const {
    if (fCursorCount == SlotsCount())
        return SlotsCount();
    for (int i = 0; i < SlotsCount(); ++i)
        if (!fCursors[static_cast<size_t>(i)])
            return i;
    return SlotsCount();
}

bool TVirtualCursors::AnyButtonDown() const {
    return ButtonState[1] != 0 || ButtonState[2] != 0 || ButtonState[4] != 0;
}

void TVirtualCursors::publishSlot(int slot) {
    if (!deps_.shared)
        return;
    std::lock_guard lock(deps_.shared->mutex);
    SlotInfo& s = deps_.shared->slotLocked(slot);
    CursorWindow* w = CursorAt(slot);
    s.reserved = false;
    if (w) {
        s.occupied = true;
        s.ip = w->CursorIP();
        s.hidePending = w->HidePending();
        s.sideRelation = w->SideRelation();
        s.monitorSide = w->MonitorSide();
        deps_.shared->cursorWindows.insert(w->windowId());
    } else {
        s = SlotInfo{};
    }
}

int TVirtualCursors::AddCursor(int LocalX, int LocalY, int NewX, int NewY, int MonitorSide,
                               int SwitchSpeed, int SwitchTime, int SwitchDistance,
                               const std::string& IP, const std::string& AName, int AColor,
                               int AFontSize, bool IsLocalCursor, bool IsForcedCursor,
                               bool Activate, int slot) {
    if (slot >= 0 && CursorAt(slot) != nullptr)
        slot = -1;  // a handed-out slot is filled only once
    if (slot < 0)
        slot = FreeCursorSlot();
    if (slot >= SlotsCount()) {
        fCursors.resize(static_cast<size_t>(slot) + 1);
        LocalPoints.resize(static_cast<size_t>(slot) + 1);
    }
    const auto s = static_cast<size_t>(slot);
    ++fCursorCount;
    LocalPoints[s] = {LocalX, LocalY};

    auto w = deps_.factory.createCursorWindow();
    w->SetCursorIndex(slot);
    w->setPosition({NewX, NewY});
    w->SetCursorName(AName);
    w->SetCursorIP(IP);
    w->SetCursorColor(AColor);
    w->SetIsLocal(IsLocalCursor);
    w->SetIsForced(IsForcedCursor);
    w->SetMonitorSide(OppositeSide(MonitorSide));
    w->SetSwitchTime(SwitchTime);
    w->SetSwitchSpeed(SwitchSpeed);
    w->SetSwitchDistance(SwitchDistance);
    w->SetCursorFontSize(fOverrideFontSize ? fFontSize : AFontSize);
    w->SetOnCursorHide([this](int index, bool& canHide) { CursorHideQuery(index, canHide); });
    fCursors[s] = std::move(w);
    publishSlot(slot);

    if (!IsLocalCursor && !Activate)
        fCursors[s]->postShow();
    log("Cursor created #" + std::to_string(slot) + ", X: " + std::to_string(NewX) +
        ", Y: " + std::to_string(NewY));
    if (Activate)
        SetActiveCursorIndex(slot);
    return slot;
}

void TVirtualCursors::SetActiveCursorIndex(int Value) {
    CursorWindow* nw = CursorAt(Value);
    if (Value == fActiveCursor || !nw)
        return;
    const Point p = deps_.platform.pointerPos();
    const int old = fActiveCursor;

    deps_.images.BuildLabelledCursors(nw->CursorName(), nw->CursorFontSize(), nw->CursorColor(),
                                      nw->TextColor(), nw->BorderColor());
    nw->hideWindow();
    LastPointerPos = nw->cursorPos();
    MovePointerTo(deps_.platform, LastPointerPos.x, LastPointerPos.y);

    if (Value != 0 && old == 0) {
        CaptureLocalInput();
        deps_.images.ApplyLabelledCursors();
    } else if (Value == 0) {
        ReleaseLocalInput();
        if (fCursorCount > 1)
            deps_.images.ApplyLabelledCursors();
        else
            deps_.images.ResetSystemCursors();
    } else {
        deps_.images.ApplyLabelledCursors();
    }

    if (CursorWindow* ow = CursorAt(old)) {
        ow->showWindow();
        ow->bringToTop();
        ow->SetFormPosition(p.x, p.y);
    }
    fActiveCursor = Value;
}

void TVirtualCursors::CaptureLocalInput() {
    if (fCursors.empty())
        return;
    if (deps_.capture) {
        deps_.capture->postThreadMessage(deps_.hookThreadId, MSG_CAPTURE_RECEIVER_LOCAL, 1, 0);
        deps_.capture->postThreadMessage(deps_.hookThreadId, MSG_CAPTURE_REMOTE, 1, 0);
    }
    const Point p = deps_.platform.pointerPos();
    LocalPoints[0] = p;
    if (CursorWindow* local = CursorAt(0)) {
        local->setPosition(p);
        local->showWindow();
    }
}

void TVirtualCursors::ReleaseLocalInput() {
    if (!deps_.capture)
        return;
    deps_.capture->postThreadMessage(deps_.hookThreadId, MSG_CAPTURE_RECEIVER_LOCAL, 0, 0);
    deps_.capture->postThreadMessage(deps_.hookThreadId, MSG_CAPTURE_REMOTE, 0, 0);
}

void TVirtualCursors::releaseButtonsOf(int index) {
    CursorWindow* w = CursorAt(index);
    for (uint16_t b = 1; b <= 4; ++b) {
        if (!ButtonState[b])
            continue;
        ButtonState[b] = 0;
        if (w)
            w->DoButtonAction(b, false);
        else
            SendInputCodes(deps_.platform, {b}, false, false);
    }
    fLastButtonIndex = -1;
}

void TVirtualCursors::ReleaseHeldButtons() {
    if (fLastButtonIndex < 0 || fLastButtonIndex >= SlotsCount())
        return;
    releaseButtonsOf(fLastButtonIndex);
    ReleaseLocalInput();
    fLastButtonIndex = -1;
}

void TVirtualCursors::RemoveCursor(int Index) {
    if (CursorWindow* w = CursorAt(Index)) {
        // A cursor that goes away in the middle of a drag (its sender left or timed out) lets
        // its button go, so the desktop is never left with a button held down.
        if (Index == fLastButtonIndex && AnyButtonDown()) {
            log("Cursor #" + std::to_string(Index) + " removed while holding a mouse button");
            releaseButtonsOf(Index);
        }
        --fCursorCount;
        if (fOnCursorRemoved)
            fOnCursorRemoved(w->CursorIP(), w->cursorPos(), w->HidePending() && !w->IsForced());
        w->UnPressKeys();
        const WindowId id = w->windowId();
        fCursors[static_cast<size_t>(Index)].reset();
        if (deps_.shared) {
            std::lock_guard lock(deps_.shared->mutex);
            deps_.shared->cursorWindows.erase(id);
        }
        publishSlot(Index);
        log("Cursor removed #" + std::to_string(Index));
    } else {
        log("RemoveCursor -> Wrong cursor index: " + std::to_string(Index));
    }
    if (Index == fActiveCursor)
        SetActiveCursorIndex(0);
    if (Index == fLastButtonIndex)
        fLastButtonIndex = -1;
}

void TVirtualCursors::RemoveCursor(const std::string& AName) {
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string want = lower(AName);
    for (int i = 0; i < SlotsCount(); ++i) {
        if (CursorWindow* w = CursorAt(i); w && lower(w->CursorName()) == want) {
            RemoveCursor(i);
            return;
        }
    }
}

void TVirtualCursors::ChangeCursorProps(int Index, const std::string& AName, int AColor,
                                        int AFontSize) {
    CursorWindow* w = CursorAt(Index);
    if (!w)
        return;
    w->SetCursorName(AName);
    w->SetCursorColor(AColor);
    w->SetCursorFontSize(fOverrideFontSize ? fFontSize : AFontSize);
    w->repaint();
}

void TVirtualCursors::MoveCursorRelative(int Index, int X, int Y) {
    CursorWindow* w = CursorAt(Index);
    if (!w)
        return;
    Point& last = LocalPoints[static_cast<size_t>(Index)];
    if (last == Point{X, Y})
        return;
    const Point d{X - last.x, Y - last.y};
    last = {X, Y};
    const Point hot = w->cursorPos();
    w->SetFormPosition(hot.x + d.x, hot.y + d.y);
    if (Index != 0 && Index == fActiveCursor) {
        LastPointerPos = w->cursorPos();
        MovePointerTo(deps_.platform, LastPointerPos.x, LastPointerPos.y);
    }
}

void TVirtualCursors::MoveCursorDelta(int Index, int X, int Y) {
    CursorWindow* w = CursorAt(Index);
    if (!w || (X == 0 && Y == 0))
        return;
    const Point hot = w->cursorPos();
    w->SetFormPosition(hot.x + X, hot.y + Y);
    if (Index != 0 && Index == fActiveCursor) {
        LastPointerPos = w->cursorPos();
        MovePointerTo(deps_.platform, LastPointerPos.x, LastPointerPos.y);
    }
}

void TVirtualCursors::UpdateLocal(int Index, int X, int Y) {
    if (Index >= 0 && Index < static_cast<int>(LocalPoints.size()))
        LocalPoints[static_cast<size_t>(Index)] = {X, Y};
}

void TVirtualCursors::SetFontSize(int Value) {
    fFontSize = Value;
    if (fOverrideFontSize)
        for (auto& w : fCursors)
            if (w)
                w->SetCursorFontSize(Value);
    if (CursorWindow* a = ActiveCursor()) {
        deps_.images.BuildLabelledCursors(a->CursorName(), a->CursorFontSize(), a->CursorColor(),
                                          a->TextColor(), a->BorderColor());
        if (fCursorCount > 1)
            deps_.images.ApplyLabelledCursors();
    }
}

void TVirtualCursors::PrepareLocalCursor() {
    deps_.images.ApplyLabelledCursors();
}

void TVirtualCursors::OldLocalCursor() {
    deps_.images.ResetSystemCursors();
}

void TVirtualCursors::UpdateLocalCursor() {
    if (fActiveCursor != 0)
        return;
    CursorWindow* local = CursorAt(0);
    if (!local)
        return;
    deps_.images.BuildLabelledCursors(local->CursorName(), local->CursorFontSize(),
                                      local->CursorColor(), local->TextColor(),
                                      local->BorderColor());
    if (fCursorCount < 2)
        deps_.images.ResetSystemCursors();
    else
        deps_.images.ApplyLabelledCursors();
}

bool TVirtualCursors::IsCursorWnd(WindowId h) const {
    for (const auto& w : fCursors)
        if (w && w->windowId() == h)
            return true;
    return false;
}

void TVirtualCursors::CursorButtonAction(int Index, uint16_t AButton, bool DoDown) {
    CursorWindow* w = CursorAt(Index);
    if (!w || AButton < 1 || AButton > 4)
        return;
    // A cursor cannot click while another one drags.
    if (Index != 0 && fLastButtonIndex >= 0 && fLastButtonIndex != Index && AnyButtonDown())
        return;
    const bool changed = Index != fActiveCursor;
    if (changed)
        ReleaseHeldButtons();
    SetActiveCursorIndex(Index);
    fLastButtonIndex = Index;
    if (Index != 0) {
        LastSimulated = false;
        ButtonState[AButton] = DoDown ? 1 : 0;
        w->DoButtonAction(AButton, DoDown);
    } else {
        ButtonState[AButton] = DoDown ? 1 : 0;
        // The physical event was held back while the local cursor was a window.
        if (changed || LastSimulated) {
            w->DoButtonAction(AButton, DoDown);
            LastSimulated = DoDown;
        }
    }
    if (!AnyButtonDown())
        fLastButtonIndex = -1;
    log("Mouse Button: #" + std::to_string(AButton) + ", Down: " + (DoDown ? "1" : "0"));
}

void TVirtualCursors::CursorWheelAction(int Index, int ACommand, int ADelta) {
    if (!CursorAt(Index) || AnyButtonDown())
        return;
    const bool synth = Index != 0 || Index != fActiveCursor;
    SetActiveCursorIndex(Index);
    if (synth)
        SendWheel(deps_.platform, ACommand, ADelta);
    log("Mouse Wheel: #" + std::to_string(Index) + ", Delta: " + std::to_string(ADelta));
}

void TVirtualCursors::KeyAction(int Index, uint16_t vKey, uint16_t /*ScanCode*/, bool KeyDown,
                                bool isExtended) {
    CursorWindow* w = CursorAt(Index);
    if (!w || !(fMultiKeys || Index == fActiveCursor))
        return;
    // The sender's scan code is not passed on: the receiver's own keyboard decides.
    w->DoKeyAction(vKey, 0, KeyDown, isExtended);
}

void TVirtualCursors::CursorHideQuery(int CursorIndex, bool& CanHide) {
    CanHide = !(CursorIndex == fActiveCursor && AnyButtonDown());
    CursorWindow* w = CursorAt(CursorIndex);
    if (!w || !deps_.shared)
        return;
    std::lock_guard lock(deps_.shared->mutex);
    SlotInfo& s = deps_.shared->slotLocked(CursorIndex);
    s.hidePending = CanHide;
    s.sideRelation = w->SideRelation();
    s.monitorSide = w->MonitorSide();
}

void TVirtualCursors::HookButton(intptr_t wParam, intptr_t lParam) {
    CursorButtonAction(0, static_cast<uint16_t>(wParam & 0xFFFF), lParam != 0);
}

void TVirtualCursors::HookWheel(intptr_t lParam) {
    // The capture component reports the vertical wheel; synthesise it as such when the local
    // cursor takes the pointer back.
    CursorWheelAction(0, kWheelVertical, static_cast<int>(lParam));
}

void TVirtualCursors::HookPointer(intptr_t wParam, intptr_t lParam) {
    if (!LocalCursorVirtual())
        return;
    MoveCursorDelta(0, static_cast<int>(wParam) - LastPointerPos.x,
                    static_cast<int>(lParam) - LastPointerPos.y);
    LastPointerPos = deps_.platform.pointerPos();
}

}  // namespace vx
