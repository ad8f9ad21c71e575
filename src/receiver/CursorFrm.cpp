#include "receiver/CursorFrm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "shared/EdgeTests.h"
#include "shared/InputSynthesis.h"
#include "shared/Logger.h"

namespace vx {

namespace {

constexpr uint16_t kVkShiftKey = 16, kVkCtrlKey = 17, kVkAltKey = 18, kVkCapsLock = 20,
                   kVkNumLock = 144;
constexpr int kCornerDistance = 10;  // the corner zone of the switch-back watch, in pixels
constexpr int kLabelBelowHotspot = 16;

// Characters of a UTF-8 text (continuation bytes do not count).
int CharCount(const std::string& s) {
    int n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

EdgeDesktop DesktopOf(const Platform& p) {
    EdgeDesktop d;
    d.desktop = p.virtualDesktop();
    for (const Monitor& m : p.monitors())
        d.monitors.push_back(m.bounds);
    return d;
}

}  // namespace

int TCursorFrm::RectOffsetFor(int /*fontSize*/) {
    return 6;
}

int TCursorFrm::RoundOffsetFor(int fontSize) {
    return static_cast<int>(std::ceil(0.75 * fontSize));
}

TColor TCursorFrm::BorderColorFor(TColor labelColor) {
    const long long v = static_cast<long long>(labelColor & 0xFFFFFF) - 529720;
    if (v >= 0)
        return static_cast<TColor>(v);
    // Below 529720 the subtraction would give a negative value, which is no colour at all; such
    // (very dark, almost blue-free) colours get each channel darkened by the same steps instead.
    auto down = [&](int shift, int step) {
        const int c = static_cast<int>((labelColor >> shift) & 0xFF);
        return static_cast<TColor>(std::max(c - step, 0)) << shift;
    };
    return down(0, 0x38) | down(8, 0x15) | down(16, 0x08);
}

TCursorFrm::TCursorFrm(const Shared& shared, std::unique_ptr<CursorFrmSurface> surface)
    : shared_(shared), surface_(std::move(surface)) {
    if (!shared_.arrow || shared_.arrow->empty())
        throw std::runtime_error(shared_.noArrowText);
    SwitchTimer = shared_.clock.createTimer();
    SwitchTimer->setSingleShot(false);
    SwitchTimer->setInterval(200);
    SwitchTimer->setCallback([this] { SwitchTimerTimer(); });

    const Size ps = shared_.platform.pointerSize();
    Cursor = *shared_.arrow;
    IconInfo = {Cursor.hotX, Cursor.hotY};
    // The window holds the whole arrow even where a theme's image is larger than the nominal
    // pointer size.
    CursorWidth = std::max(ps.width, Cursor.width);
    CursorHeight = std::max(ps.height, Cursor.height);
    IgnoreSide = shared_.platform.taskbarSide();
    surface_->moveTo(pos_);
    SetCursorColor(12639424);
    building_ = false;
    LayoutLabel();
}

TCursorFrm::~TCursorFrm() {
    if (SwitchTimer) {
        SwitchTimer->stop();
        SwitchTimer->setCallback(nullptr);
    }
}

void TCursorFrm::log(const char* s) const {
    if (shared_.log)
        shared_.log->Add(s);
}

// ---- properties -----------------------------------------------------------------------------

void TCursorFrm::SetCursorName(const std::string& v) {
    fCursorName = v;
    NameLength = CharCount(v);
    LayoutLabel();
}

void TCursorFrm::SetCursorFontSize(int v) {
    if (v == fCursorFontSize)
        return;
    fCursorFontSize = v;
    LayoutLabel();
}

TColor TCursorFrm::awayFromKey(TColor c) const {
    c &= 0xFFFFFF;
    // One step at a time until the screen shows it differently from the key colour, so that no
    // pixel of the picture is cut out of the window.
    for (int i = 0; i < 0x10000 && ColorsMatchOnScreen(c, shared_.keyColor, shared_.screenDepth);
         ++i)
        c = (c + 1) & 0xFFFFFF;
    return c;
}

void TCursorFrm::SetCursorColor(int v) {
    const TColor value = static_cast<TColor>(v) & 0xFFFFFF;
    fCursorColor = awayFromKey(value);
    fBorderColor = awayFromKey(BorderColorFor(value));
    fTextColor = awayFromKey(GetContrastTextColor(fCursorColor));
    updatePicture();
}

void TCursorFrm::SetMonitorSide(int v) {
    fMonitorSide = (v == IgnoreSide && IgnoreSide != msNone) ? OppositeSide(v) : v;
}

void TCursorFrm::SetSwitchTime(int v) {
    fSwitchTime = v;
    SwitchTimer->setInterval(std::max(v, 0));
}

bool TCursorFrm::KeysDown() const {
    return std::any_of(KeyboardState.begin(), KeyboardState.end(),
                       [](uint8_t b) { return (b & 0x80) != 0; });
}

// ---- picture --------------------------------------------------------------------------------

void TCursorFrm::LayoutLabel() {
    RectOffset = RectOffsetFor(fCursorFontSize);
    RoundOffset = RoundOffsetFor(fCursorFontSize);
    if (fCursorName.empty() || !shared_.measure) {
        clientSize_ = {CursorWidth, CursorHeight};
        NameDrawRect = {};
    } else {
        const Size t = shared_.measure->measureText(fCursorName, fCursorFontSize);
        const int wb = t.width + 2 * static_cast<int>(std::ceil(1.6 * RectOffset));
        const int hb = t.height + 2 * RectOffset;
        const int top = IconInfo.y + kLabelBelowHotspot;
        clientSize_ = {CursorWidth + wb, std::max(CursorHeight, top + hb)};
        NameDrawRect = {CursorWidth, top, CursorWidth + wb, top + hb};
    }
    updatePicture();
}

void TCursorFrm::updatePicture() {
    if (building_)
        return;
    picture_.clientSize = clientSize_;
    picture_.keyColor = shared_.keyColor;
    picture_.arrow = &Cursor;
    picture_.labelRect = NameDrawRect;
    picture_.corner = RoundOffset;
    picture_.label = {fCursorName, fCursorFontSize, fCursorColor, fTextColor, fBorderColor};
    surface_->setPicture(picture_);
}

// ---- visibility -----------------------------------------------------------------------------

void TCursorFrm::setPosition(Point corner) {
    if (corner == pos_)
        return;
    pos_ = corner;
    surface_->moveTo(pos_);
}

void TCursorFrm::showWindow() {
    if (surface_->shown())
        return;
    // The jump to where the window appears is not a move of its user.
    SkipFirstMove = true;
    surface_->setShown(true);
}

void TCursorFrm::hideWindow() {
    surface_->setShown(false);
}

void TCursorFrm::postShow() {
    surface_->post([this] {
        LastPt = pos_;
        showWindow();
    });
}

// ---- switch-back watch ----------------------------------------------------------------------

void TCursorFrm::SetFormPosition(int X, int Y) {
    const Rect d = shared_.platform.virtualDesktop();
    X = std::clamp(X, d.left, d.left + d.width());
    Y = std::clamp(Y, d.top, d.top + d.height());
    const Point C{X - IconInfo.x, Y - IconInfo.y};
    if (C == pos_)
        return;
    setPosition(C);
    SwitchTimer->stop();
    if (SkipFirstMove) {
        SkipFirstMove = false;
    } else if (!fHidePending && !fIsLocal && !fIsForced && InSwitchPosition(C, false)) {
        log("In switch position!");
        if (MovedFastEnough(C)) {
            SwitchTimer->setInterval(std::max(fSwitchTime, 0));
            log("In switch time!");
        }
        LastPt = C;
        SwitchTimer->start();
    }
    LastPt = pos_;
}

bool TCursorFrm::MovedFastEnough(Point C) const {
    return std::abs(LastPt.x - C.x) >= fSwitchSpeed || std::abs(LastPt.y - C.y) >= fSwitchSpeed;
}

void TCursorFrm::SwitchTimerTimer() {
    SwitchTimer->stop();
    if (pos_ == LastPt && InSwitchPosition(pos_, true))
        RequestSwitch();
    else
        log("Switch skipped!");
}

void TCursorFrm::RequestSwitch() {
    bool CanHide = true;
    if (fOnCursorHide)
        fOnCursorHide(fCursorIndex, CanHide);
    fHidePending = CanHide;
    if (fHidePending)
        log("Switch!");
}

bool TCursorFrm::InSwitchPosition(Point C, bool record) {
    fSideRelation = 0;
    const Point P = C + IconInfo;
    Platform& pf = shared_.platform;
    const Rect R = pf.monitorNearest(P).workArea;
    const EdgeDesktop desk = DesktopOf(pf);
    const int dist = fSwitchDistance;
    const bool L = IsNearLeftEdge(desk, P.x, P.y, R, dist);
    const bool Rt = IsNearRightEdge(desk, P.x, P.y, R, dist);
    const bool T = IsNearTopEdge(desk, P.x, P.y, R, dist);
    const bool B = IsNearBottomEdge(desk, P.x, P.y, R, dist);
    // Corners never count: the zone is 10 pixels along the other sides whatever the distance.
    if ((L || Rt) && (IsNearBottomEdge(desk, P.x, P.y, R, kCornerDistance) ||
                      IsNearTopEdge(desk, P.x, P.y, R, kCornerDistance)))
        return false;
    if ((T || B) && (IsNearLeftEdge(desk, P.x, P.y, R, kCornerDistance) ||
                     IsNearRightEdge(desk, P.x, P.y, R, kCornerDistance)))
        return false;

    auto relation = [&](int side) {
        // The share along the edge; the point is not offset by the desktop's origin.
        if (side == msLeft || side == msRight) {
            const int h = desk.desktop.height();
            fSideRelation = h > 0 ? P.y * 100 / h : 0;
        } else {
            const int w = desk.desktop.width();
            fSideRelation = w > 0 ? P.x * 100 / w : 0;
        }
    };
    auto test = [&](int side) {
        switch (side) {
            case msLeft:
                return L;
            case msRight:
                return Rt;
            case msTop:
                return T;
            default:
                return B;
        }
    };

    if (fMonitorSide == msNone || fMonitorSide == msAny) {
        for (const int side : {msLeft, msRight, msTop, msBottom}) {
            if (test(side) && IgnoreSide != side) {
                if (record) {
                    relation(side);
                    SetMonitorSide(side);
                }
                return true;
            }
        }
        return false;
    }
    if (fMonitorSide >= msLeft && fMonitorSide <= msBottom) {
        if (record)
            relation(fMonitorSide);
        return test(fMonitorSide) && IgnoreSide != fMonitorSide;
    }
    return false;
}

// ---- input as this cursor -------------------------------------------------------------------

void TCursorFrm::DoButtonAction(uint16_t AButton, bool DoDown) {
    SendInputCodes(shared_.platform, {AButton}, DoDown, false);
}

void TCursorFrm::DoKeyAction(uint16_t vKey, uint16_t ScanCode, bool KeyDown, bool isExtended) {
    TrackKeyState(vKey, KeyDown);
    SendKeyEvent(shared_.platform, vKey, ScanCode, KeyDown, isExtended);
}

void TCursorFrm::TrackKeyState(uint16_t vKey, bool KeyDown) {
    const uint8_t k = static_cast<uint8_t>(vKey & 0xFF);
    uint8_t& b = KeyboardState[k];
    if (k == kVkCapsLock || k == kVkNumLock) {
        // Toggle keys: bit 7 while held, bit 0 flips with each press (auto-repeat does not).
        if (KeyDown) {
            if (b & 0x80)
                return;
            b = static_cast<uint8_t>((b | 0x80) ^ 0x01);
        } else {
            b = static_cast<uint8_t>(b & 0x01);
        }
        return;
    }
    b = KeyDown ? 0x80 : 0x00;
    // Left and right modifiers also hold the generic key while either side is down.
    struct Pair {
        uint8_t left, right, generic;
    };
    static constexpr Pair kPairs[] = {
        {0xA0, 0xA1, kVkShiftKey}, {0xA2, 0xA3, kVkCtrlKey}, {0xA4, 0xA5, kVkAltKey}};
    for (const Pair& p : kPairs) {
        if (k != p.left && k != p.right)
            continue;
        if (KeyDown)
            KeyboardState[p.generic] = 0x80;
        else
            KeyboardState[p.generic] = KeyboardState[k == p.left ? p.right : p.left];
    }
}

void TCursorFrm::UnPressKeys() {
    for (int vk = 0; vk < 256; ++vk)
        if (KeyboardState[static_cast<size_t>(vk)] & 0x80)
            SendInputCodes(shared_.platform, {static_cast<uint16_t>(vk)}, false, false);
}

}  // namespace vx
