#include "sender/SenderCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "protocol/CommandFormat.h"
#include "shared/EdgeTests.h"
#include "shared/InputSynthesis.h"
#include "shared/PathHelpers.h"
#include "shared/Shortcut.h"
#include "shared/SystemHelpers.h"
#include "shared/VersionInfo.h"

namespace vx {

namespace {

std::string Fmt(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

EdgeDesktop DesktopOf(const Platform& p) {
    EdgeDesktop d;
    d.desktop = p.virtualDesktop();
    for (const Monitor& m : p.monitors())
        d.monitors.push_back(m.bounds);
    return d;
}

constexpr int kVkEscape = 27;

}  // namespace

SenderCore::SenderCore(Platform& platform, InputCapture& capture, Clock& clock, MessageQueue& queue,
                       SenderUi& ui, SenderCoreSettings settings)
    : platform_(platform),
      capture_(capture),
      clock_(clock),
      queue_(queue),
      ui_(ui),
      s_(std::move(settings)) {
    if (s_.VersionText.empty())
        s_.VersionText = VX_VERSION_TEXT;
    SwitchTimer = clock_.createTimer();
    SwitchTimer->setInterval(s_.SwitchTime);
    SwitchTimer->setCallback([this] { OnSwitchTimer(); });
    MouseTimer = clock_.createTimer();
    SetMouseSense(s_.MouseSense);
    MouseTimer->setCallback([this] { OnMouseTimer(); });
    // The system hotkey arrives as a message like every other input.
    platform_.setHotkeyHandler([this](int id) {
        queue_.postMessage(Message{WM_HOTKEY, id, 0, nullptr});
    });
}

SenderCore::~SenderCore() {
    platform_.setHotkeyHandler(nullptr);
    if (TCPClient_) {
        TCPClient_->Terminate();
        TCPClient_->WaitFor();
    }
}

uint32_t SenderCore::TickCount() const {
    return static_cast<uint32_t>(clock_.nowMs());
}

// ---------------------------------------------------------------------------------------------
// Message dispatch

intptr_t SenderCore::handleMessage(const Message& m) {
    intptr_t result = 0;
    const int W = static_cast<int>(m.wParam);
    switch (m.msg) {
        case MSG_HOOK_SENDER_POS:
            OnPointerReport(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
            break;
        case MSG_HOOK_BUTTON:
            OnButton(static_cast<int>(m.wParam & 0xFFFF), static_cast<int>(m.lParam));
            break;
        case MSG_HOOK_WHEEL:
            OnWheel(m.wParam, m.lParam);
            break;
        case MSG_HOOK_KEY:
            OnKeyReport(m.wParam, m.lParam);
            break;
        case MSG_HOOK_KEYNOTICE:
            OnKeyNotice(m.wParam, m.lParam);
            break;
        case WM_HOTKEY:
            OnHotkey();
            break;
        case MSG_TCP_CURSOR_REFUSED:
            OnCursorRefused(W);
            break;
        case MSG_TCP_CURSOR_INDEX:
            OnCursorIndex(W);
            break;
        case MSG_TCP_POINTER_LEFT:
            OnPointerLeft(W, static_cast<int>(m.lParam));
            break;
        case MSG_TCP_CURSOR_REMOVED:
            OnRemovalCheck(W);
            break;
        case MSG_TCP_FORCED_CURSOR:
            OnForcedCursor(W);
            break;
        case MSG_TCP_REGISTRATION_OK:
            if (W == 1)
                SendCursorChange();
            break;
        case MSG_TCP_NEW_LABEL:
            OnNewLabel(m);
            break;
        case MSG_TCP_REGISTERED:
            OnRegistered();
            result = ui_.OtherMessage(m);
            break;
        case MSG_TCP_CONNECTION_ENDED:
            OnConnectionEnded();
            result = ui_.OtherMessage(m);
            break;
        default:
            result = ui_.OtherMessage(m);
            break;
    }
    if (auto* reply = dynamic_cast<SyncReply*>(m.payload.get()))
        reply->answer(result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Connection

void SenderCore::QueueCommand(const std::string& cmd) {
    channel_.QueueCommand(cmd);
}

void SenderCore::ConnectToReceiver(const std::string& ip, int port) {
    if (ip == LastIP_ && port == LastPort_)
        return;
    DisconnectFromReceiver();
    if (s_.ConnectPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s_.ConnectPauseMs));
    if (fSessionLocked || fScreenRunning)
        return;
    Log(Fmt("TCP: Connecting to receiver %s:%d", ip.c_str(), port));
    LastIP_ = ip;
    LastPort_ = port;
    channel_.Clear();
    TcpClientConfig cfg;
    cfg.server = ip;
    cfg.port = port;
    cfg.localAddress = s_.LocalAddress;
    cfg.versionText = s_.VersionText;
    cfg.tempDir = s_.TempDir;
    cfg.timings = s_.Timings;
    cfg.log = s_.ThreadLog;
    TCPClient_ = std::make_unique<TTCPClientThread>(&queue_, std::move(cfg), channel_);
    IgnoreSide_ = GetTaskbarSide(platform_);
}

void SenderCore::DisconnectFromReceiver() {
    SetCurInd(-1);
    Log("TCP: Disconnected from receiver [user mode]");
    channel_.msgEvent.set();
    if (TCPClient_) {
        // The thread gives up any wait for an answer of this thread when told to stop, so
        // waiting for it here cannot deadlock.
        TCPClient_->Terminate();
        TCPClient_->WaitFor();
        TCPClient_.reset();
        LastIP_.clear();
        LastPort_ = 0;
    }
}

void SenderCore::OnRegistered() {
    fConnected = true;
    Log(Fmt("TCP: Connected to receiver %s:%d", LastIP_.c_str(), LastPort_));
    fActive = false;
    SetStatus(csConnected);
    CheckRemoved_ = false;
    CursorPending_ = false;
    fForceCursor = false;
}

void SenderCore::OnConnectionEnded() {
    Log("TCP: Disconnected from receiver");
    if (fConnected || fCurInd >= 0 || CursorPending_) {
        fConnected = false;
        DeactivateRemoteCursor(LastSide_ == msNone);
        Log("TCP: Disconnected");
    }
    fActive = false;
    SetStatus(csNotConnected);
    CheckRemoved_ = false;
    CursorPending_ = false;
}

// ---------------------------------------------------------------------------------------------
// Properties

void SenderCore::SetCurInd(int v) {
    if (v == fCurInd)
        return;
    fCurInd = v;
    ui_.CurIndChanged(v, IsForcedCursor_);
}

void SenderCore::SetStatus(int v) {
    if (v == fStatus)
        return;
    fStatus = v;
    ui_.StatusChanged(v);
}

void SenderCore::SetClientDisabled(bool v) {
    fClientDisabled = v;
    if (v)
        DeactivateRemoteCursor(LastSide_ == msNone);
    ui_.UpdateTrayHint();
}

void SenderCore::SetSwitchTime(int v) {
    s_.SwitchTime = v;
    SwitchTimer->setInterval(v);
}

void SenderCore::SetMouseSense(int v) {
    s_.MouseSense = std::clamp(v, 0, 100);
    MouseTimer->setInterval(101 - s_.MouseSense);
}

void SenderCore::SetSwitchKey(uint16_t Value) {
    if (Value == fSwitchKey)
        return;
    if (fSwitchKey != 0)
        UnregisterShortcut(platform_, fSwitchKey);
    fSwitchKey = Value;
    // A combination that another program holds simply never arrives: the result is ignored.
    if (Value != 0)
        RegisterShortcut(platform_, Value);
    PostToHook(MSG_CAPTURE_SET_HOTKEY, Value);
    ui_.UpdateTrayHint();
}

void SenderCore::SetAbsolutePos(bool Value) {
    if (Value == s_.AbsolutePos)
        return;
    s_.AbsolutePos = Value;
    if (Value && fCurInd >= 0) {
        Point p = platform_.pointerPos();
        QueueCommand(protocol::formatUpdateLocal(fCurInd, p.x, p.y));
    }
}

void SenderCore::PostToHook(uint32_t msg, intptr_t wParam) {
    capture_.postThreadMessage(HookThreadId, msg, wParam, 0);
}

// ---------------------------------------------------------------------------------------------
// Edges

bool SenderCore::IsAtSwitchEdge(int X, int Y) {
    LastSide_ = s_.SwitchOnSide;
    const EdgeDesktop d = DesktopOf(platform_);
    const Rect R = platform_.monitorNearest({X, Y}).workArea;
    const int dist = s_.SwitchDistance;
    const bool L = IsNearLeftEdge(d, X, Y, R, dist);
    const bool Rt = IsNearRightEdge(d, X, Y, R, dist);
    const bool T = IsNearTopEdge(d, X, Y, R, dist);
    const bool B = IsNearBottomEdge(d, X, Y, R, dist);
    // Corners never switch; the corner zone is 10 pixels whatever the edge distance.
    if ((L || Rt) && (IsNearBottomEdge(d, X, Y, R, 10) || IsNearTopEdge(d, X, Y, R, 10)))
        return false;
    if ((T || B) && (IsNearLeftEdge(d, X, Y, R, 10) || IsNearRightEdge(d, X, Y, R, 10)))
        return false;
    switch (s_.SwitchOnSide) {
        case msNone:
            return false;
        case msAny: {
            const std::pair<bool, int> order[] = {
                {L, msLeft}, {Rt, msRight}, {T, msTop}, {B, msBottom}};
            for (const auto& [hit, side] : order) {
                if (hit && IgnoreSide_ != side) {
                    LastSide_ = side;
                    return true;
                }
            }
            return false;
        }
        case msLeft:
            return L && IgnoreSide_ != msLeft;
        case msRight:
            return Rt && IgnoreSide_ != msRight;
        case msTop:
            return T && IgnoreSide_ != msTop;
        case msBottom:
            return B && IgnoreSide_ != msBottom;
    }
    return false;
}

bool SenderCore::IsFastEnough(int X, int Y) const {
    return std::abs(LastPt_.x - X) >= s_.SwitchSpeed || std::abs(LastPt_.y - Y) >= s_.SwitchSpeed;
}

bool SenderCore::AnyMouseButtonDown() const {
    for (size_t i = 1; i < MouseState.size(); ++i) {
        if (MouseState[i] != 0)
            return true;
    }
    return false;
}

bool SenderCore::CanActivateCursor(bool Forced) const {
    return fStatus == csConnected && (!fClientDisabled || Forced);
}

// ---------------------------------------------------------------------------------------------
// Hook reports

void SenderCore::OnPointerReport(int X, int Y) {
    if (s_.SwitchOnSide != msNone && fCurInd < 0 && !SwitchTimer->isActive() &&
        IsAtSwitchEdge(X, Y) && IsFastEnough(X, Y)) {
        LastPt_ = {X, Y};
        SwitchTimer->start();
    }
    if (fCurInd < 0)
        LastPt_ = {X, Y};
    else
        LastPt_ = RecenterLocalPointer(X, Y);
}

void SenderCore::OnSwitchTimer() {
    SwitchTimer->stop();
    if (IsAtSwitchEdge(LastPt_.x, LastPt_.y) && !AnyMouseButtonDown())
        ActivateRemoteCursor(false, false);
}

void SenderCore::OnButton(int B, int S) {
    if (B >= 1 && B <= 4)
        MouseState[static_cast<size_t>(B)] = S != 0 ? 1 : 0;
    if (fCurInd >= 0)
        QueueCommand(protocol::formatMouseButton(fCurInd, B, S != 0));
}

void SenderCore::OnWheel(intptr_t flags, intptr_t delta) {
    if (fCurInd >= 0)
        QueueCommand(
            protocol::formatMouseWheel(fCurInd, static_cast<int>(flags), static_cast<int>(delta)));
}

void SenderCore::OnHotkey() {
    if (fCurInd < 0)
        ActivateRemoteCursor(true, false);
    else if (!fForceCursor)
        DeactivateRemoteCursor(LastSide_ == msNone);
}

void SenderCore::OnKeyReport(intptr_t wParam, intptr_t lParam) {
    const int vk = static_cast<int>(wParam & 0xFFFF);
    if (fCurInd < 0 || fKeysDisabled || vk == fSwitchKey)
        return;
    // Ctrl+Shift+Esc always takes control back (its key line still goes out, with index -1).
    const int held = GetModifierState(platform_) & (modShift | modCtrl | modAlt | modWin);
    if (held == (modShift | modCtrl) && vk == kVkEscape)
        DeactivateRemoteCursor(false);
    QueueCommand(protocol::formatKeyAct(fCurInd, vk, static_cast<int>(lParam & 0xFFFF),
                                        ((wParam >> 16) & 0xFFFF) != 0,
                                        ((lParam >> 16) & 0xFFFF) != 0));
}

void SenderCore::OnKeyNotice(intptr_t wParam, intptr_t lParam) {
    const std::string key = ShortcutToText(static_cast<TExShortcut>(lParam & 0xFFFF), &platform_);
    switch (wParam) {
        case 10:
            Log("Key allowed " + key);
            break;
        case 11:
            Log("Blocked with shift " + key);
            break;
        case 12:
            Log("Exec key set to " + key);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Remote mode

std::string SenderCore::SanitizeText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
        else if (c == ';')
            c = ',';
    }
    return out;
}

std::string SenderCore::Label() const {
    return SanitizeText(ExpandEnvText(s_.CursorName));
}

void SenderCore::ActivateRemoteCursor(bool ByKey, bool Forced) {
    if (!CanActivateCursor(Forced) || CheckRemoved_ || CursorPending_)
        return;
    CursorPending_ = true;
    SetCurInd(-1);
    const Point P = platform_.pointerPos();
    LastSentPt_ = LastPt_ = SwitchPos_ = P;
    IsForcedCursor_ = Forced;
    protocol::AddCursorParams a;
    a.X = P.x;
    a.Y = P.y;
    if (ByKey) {
        LastSide_ = msNone;
        a.DesktopWidth = a.DesktopHeight = a.MonSide = a.LastSide = 0;
    } else {
        const Rect desk = platform_.virtualDesktop();
        a.DesktopWidth = desk.width();
        a.DesktopHeight = desk.height();
        a.MonSide = s_.SwitchOnSide;
        a.LastSide = LastSide_;
    }
    a.SwitchSpeed = s_.SwitchSpeed;
    a.SwitchTime = s_.SwitchTime;
    a.SwitchDistance = s_.SwitchDistance;
    a.AName = Label();
    a.AColor = s_.CursorColor;
    a.AFontSize = s_.CursorFontSize;
    QueueCommand(protocol::formatAddCursor(a, !s_.CursorName.empty()));
}

void SenderCore::OnCursorIndex(int index) {
    Log(Fmt("Activating cursor: %u: %d x %d", TickCount(), LastPt_.x, LastPt_.y));
    fActive = true;
    SetStatus(csRemote);
    SetRemoteCapture(true);
    SetCurInd(index);
    CursorPending_ = false;
}

void SenderCore::SetRemoteCapture(bool On) {
    PostToHook(MSG_CAPTURE_REMOTE, On ? 1 : 0);
    PostToHook(MSG_CAPTURE_SENDER_LOCAL, On ? 1 : 0);
    if (On) {
        ui_.ApplyBlankCursors();
        MouseTimer->start();
    } else {
        ui_.ResetSystemCursors();
        MouseTimer->stop();
    }
}

void SenderCore::OnMouseTimer() {
    if (fCurInd < 0 || LastPt_ == LastSentPt_)
        return;
    Log(Fmt("Sending mouse position: %u: %d x %d", TickCount(), LastPt_.x, LastPt_.y));
    if (s_.AbsolutePos)
        QueueCommand(protocol::formatMoveCursor(fCurInd, LastPt_.x, LastPt_.y));
    else
        QueueCommand(protocol::formatMoveCursorRel(fCurInd, LastPt_.x - LastSentPt_.x,
                                                   LastPt_.y - LastSentPt_.y));
    LastSentPt_ = LastPt_;
}

Point SenderCore::RecenterLocalPointer(int X, int Y) {
    if (fCurInd < 0)
        return {X, Y};
    const Rect M = platform_.monitorNearest({X, Y}).bounds;
    int NX = X;
    int NY = Y;
    if (X > M.left + M.width() - 50 || X < M.left + 50)
        NX = M.left + M.width() / 2;
    if (Y > M.top + M.height() - 50 || Y < M.top + 50)
        NY = M.top + M.height() / 2;
    if (NX == X && NY == Y)
        return {X, Y};
    MouseTimer->stop();
    MovePointerTo(platform_, NX, NY);
    LastSentPt_ = platform_.pointerPos();
    QueueCommand(protocol::formatUpdateLocal(fCurInd, LastSentPt_.x, LastSentPt_.y));
    MouseTimer->start();
    return LastSentPt_;
}

void SenderCore::DeactivateRemoteCursor(bool RestorePointer) {
    SetRemoteCapture(false);
    fActive = false;
    if (fCurInd >= 0) {
        CursorPending_ = false;
        CheckRemoved_ = true;
        QueueCommand(protocol::formatDelCursor(fCurInd));
        QueueCommand(protocol::kCmdCheckRemoved);
        SetCurInd(-1);
        SetStatus(csConnected);
        if (RestorePointer)
            MovePointerTo(platform_, SwitchPos_.x, SwitchPos_.y);
    }
}

void SenderCore::OnRemovalCheck(int flag) {
    CheckRemoved_ = flag == 0;
    if (flag != 1)
        QueueCommand(protocol::kCmdCheckRemoved);
}

void SenderCore::OnPointerLeft(int side, int percentage) {
    SetCurInd(-1);
    DeactivateRemoteCursor(false);
    const Rect Desk = platform_.virtualDesktop();
    const int W = Desk.width();
    const int H = Desk.height();
    Point p;
    switch (side) {
        case msLeft:
            p = {Desk.right, H * percentage / 100};
            break;
        case msRight:
            p = {Desk.left, H * percentage / 100};
            break;
        case msTop:
            p = {W * percentage / 100, Desk.bottom};
            break;
        case msBottom:
            p = {W * percentage / 100, Desk.top};
            break;
        case msNone:
        case msAny:
            p = SwitchPos_;
            break;
        default:
            p = {50, 50};
            break;
    }
    const Rect wa = platform_.monitorNearest(p).workArea;
    p.x = std::clamp(p.x, wa.left, std::max(wa.left, wa.right));
    p.y = std::clamp(p.y, wa.top, std::max(wa.top, wa.bottom));
    MovePointerTo(platform_, p.x, p.y);
}

void SenderCore::OnCursorRefused(int flag) {
    if (flag == 1) {
        SetStatus(csRefused);
        DeactivateRemoteCursor(LastSide_ == msNone);
    } else if (flag == 0) {
        SetStatus(fActive ? csRemote : (fConnected ? csConnected : csNotConnected));
    }
}

void SenderCore::OnForcedCursor(int flag) {
    fForceCursor = flag != 0;
    UpdateForcedCursor();
}

void SenderCore::UpdateForcedCursor() {
    if (fForceCursor && fCurInd < 0 && fStatus == csConnected) {
        ActivateRemoteCursor(true, true);
    } else if (fForceCursor && fCurInd > 0 && !IsForcedCursor_) {
        IsForcedCursor_ = true;
    } else if (!fForceCursor && fCurInd > 0 && IsForcedCursor_) {
        DeactivateRemoteCursor(true);
    }
}

void SenderCore::SendCursorChange() {
    QueueCommand(protocol::formatChangeCursor(
        fCurInd, s_.CursorColor, Label(), SanitizeText(platform_.userName()),
        SanitizeText(platform_.computerName()), s_.CursorFontSize));
}

void SenderCore::OnNewLabel(const Message& m) {
    auto* p = dynamic_cast<NewLabelPayload*>(m.payload.get());
    // Only a label from the running connection counts.
    if (!p || !TCPClient_ || TCPClient_->Terminated())
        return;
    s_.CursorName = p->name;
    ui_.CursorNameChanged(p->name);
}

}  // namespace vx
