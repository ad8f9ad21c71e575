#include "receiver/ReceiverCore.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vx {

namespace {
bool isCounted(uint32_t msg) {
    switch (msg) {
        case MSG_RECV_ADDCURSOR:
        case MSG_RECV_MOVECURSOR:
        case MSG_RECV_CHANGECURSOR:
        case MSG_RECV_MOUSEBUTTON:
        case MSG_RECV_UPDATELOCAL:
        case MSG_RECV_KEYACT:
        case MSG_RECV_MOVECURSORREL:
        case MSG_RECV_DISCONNECTED:
        case MSG_RECV_MOUSEWHEEL:
        case MSG_RECV_CLIENT_REGISTERED:
            return true;
        default:
            return false;
    }
}

template <class T>
const T* payloadAs(const Message& m) {
    return dynamic_cast<const T*>(m.payload.get());
}
}  // namespace

ReceiverCore::ReceiverCore(Deps deps, const ReceiverSettings& settings)
    : deps_(std::move(deps)),
      hooks_(deps_.hooks),
      rules_(deps_.platform, shared_),
      handler_(shared_, queue_, deps_.clock, rules_, [this](const std::string& s) { log(s); }),
      server_(handler_, [this](const std::string& s) { log(s); }) {
    if (!deps_.sleep1ms)
        deps_.sleep1ms = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    {
        std::lock_guard lock(shared_.mutex);
        shared_.foreground = deps_.platform.foregroundWindow();
    }
    vc_ = std::make_unique<TVirtualCursors>(TVirtualCursors::Deps{
        deps_.platform, deps_.cursorWindows, deps_.pointerImages, &deps_.capture, 0, &shared_,
        [this](const std::string& s) { log(s); }});
    ApplySettings(settings);
    vc_->SetOnCursorRemoved([this](const std::string& ip, Point pos, bool moveSwitch) {
        onCursorRemoved(ip, pos, moveSwitch);
    });
    queue_.setHandler([this](const Message& m) { return handleMessage(m); });
    timeoutTimer_ = deps_.clock.createTimer();
    timeoutTimer_->setInterval(kTimeoutTimerMs);
    timeoutTimer_->setCallback([this] { TimeoutTimerTick(); });
}

ReceiverCore::~ReceiverCore() {
    server_.stop();
    timeoutTimer_->stop();
    queue_.setHandler(nullptr);
    queue_.close();
    vc_->SetOnCursorRemoved(nullptr);
    vc_.reset();
}

bool ReceiverCore::Start(std::string* error) {
    if (deps_.capture.version() != kInputCaptureVersion) {
        if (error)
            *error = "input capture component has version " + deps_.capture.version() +
                     ", needed " + kInputCaptureVersion;
        return false;
    }
    hookThreadId_ = deps_.capture.setHook(&queue_);
    if (hookThreadId_ == 0) {
        if (error)
            *error = "input capture component did not start";
        return false;
    }
    vc_->SetHookThreadId(hookThreadId_);
    // The sweep (and the screen-saver watch with it) runs even when the port is taken: the
    // program goes on without senders until the port changes.
    timeoutTimer_->start();
    const int port = Settings().TCPPort;
    return server_.start(port, error);
}

void ReceiverCore::Close() {
    appTerminating_ = true;
    timeoutTimer_->stop();
    server_.stop();
    // Messages the connections already posted are still carried out, for at most 1000 ms.
    const int64_t start = deps_.clock.nowMs();
    while (shared_.MsgWaitCount.load() > 0 && deps_.clock.nowMs() - start < kCloseDrainMs) {
        queue_.processPending();
        if (shared_.MsgWaitCount.load() <= 0)
            break;
        deps_.sleep1ms();
    }
    if (hookThreadId_ != 0)
        deps_.capture.postThreadMessage(hookThreadId_, WM_QUIT, 0, 0);
}

intptr_t ReceiverCore::handleMessage(const Message& m) {
    switch (m.msg) {
        case MSG_HOOK_BUTTON:
            vc_->HookButton(m.wParam, m.lParam);
            break;
        case MSG_HOOK_IGNORED:
            break;
        case MSG_HOOK_WHEEL:
            vc_->HookWheel(m.lParam);
            break;
        case MSG_HOOK_RECEIVER_POS:
            vc_->HookPointer(m.wParam, m.lParam);
            break;
        case MSG_RECV_ADDCURSOR:
            if (auto* r = payloadAs<TMouseAddRec>(m))
                handleAdd(*r);
            break;
        case MSG_RECV_DELCURSOR:
            vc_->RemoveCursor(static_cast<int>(m.wParam));
            RefreshStatus();
            trayHint();
            break;
        case MSG_RECV_MOVECURSOR:
            if (auto* r = payloadAs<CursorMoveRec>(m))
                vc_->MoveCursorRelative(r->Index, r->X, r->Y);
            break;
        case MSG_RECV_MOVECURSORREL:
            if (auto* r = payloadAs<CursorMoveRec>(m))
                vc_->MoveCursorDelta(r->Index, r->X, r->Y);
            break;
        case MSG_RECV_UPDATELOCAL:
            if (auto* r = payloadAs<CursorMoveRec>(m))
                vc_->UpdateLocal(r->Index, r->X, r->Y);
            break;
        case MSG_RECV_CHANGECURSOR:
            if (auto* r = payloadAs<TMouseAddRec>(m)) {
                vc_->ChangeCursorProps(r->Index, r->AName, r->AColor, r->AFontSize);
                int index;
                {
                    std::lock_guard lock(shared_.mutex);
                    index =
                        shared_.clients.SetClientNames(r->IP, r->AName, r->AUsrName, r->ACompName);
                }
                syncRow(index);
            }
            break;
        case MSG_RECV_MOUSEBUTTON:
            if (auto* r = payloadAs<CursorButtonRec>(m))
                rules_.HandleButton(*vc_, *r);
            break;
        case MSG_RECV_KEYACT:
            if (auto* r = payloadAs<CursorKeyRec>(m))
                rules_.HandleKey(*vc_, *r);
            break;
        case MSG_RECV_MOUSEWHEEL:
            if (auto* r = payloadAs<CursorWheelRec>(m))
                rules_.HandleWheel(*vc_, *r);
            break;
        case MSG_RECV_DISCONNECTED:
            if (auto* r = payloadAs<PeerEndRec>(m))
                handleDisconnected(r->IP, static_cast<uint64_t>(m.lParam));
            break;
        case MSG_RECV_CLIENT_REGISTERED:
            syncRow(static_cast<int>(m.wParam));
            RefreshStatus();
            trayHint();
            break;
        default:
            break;
    }
    if (isCounted(m.msg))
        shared_.MsgWaitCount.fetch_sub(1);
    return 0;
}

void ReceiverCore::handleAdd(const TMouseAddRec& rec) {
    const Point pos = rec.AData != 0 ? SideEntryPoint(rec) : RememberedEntryPoint(rec.IP);
    bool forced = false;
    {
        std::lock_guard lock(shared_.mutex);
        if (const TClientData* e = shared_.clients.find(rec.IP))
            forced = e->ForceActive;
    }
    vc_->AddCursor(rec.X, rec.Y, pos.x, pos.y, rec.MonSide, rec.SwitchSpeed, rec.SwitchTime,
                   rec.SwitchDistance, rec.IP, rec.AName, rec.AColor, rec.AFontSize, rec.Local,
                   forced, true, rec.Index);
    int index = -1;
    {
        std::lock_guard lock(shared_.mutex);
        index = shared_.clients.FindClientByIP(rec.IP);
        if (index >= 0)
            shared_.clients[static_cast<size_t>(index)].Active = true;
    }
    syncRow(index);
    RefreshStatus();
    trayHint();
}

void ReceiverCore::handleDisconnected(const std::string& ip, uint64_t connection) {
    int index;
    {
        std::lock_guard lock(shared_.mutex);
        index = shared_.clients.MarkClientDisconnected(ip, connection, deps_.clock.nowMs(),
                                                       [this](const std::string& s) { log(s); });
    }
    if (index < 0)
        return;
    shared_.ClientsCount.fetch_sub(1);
    syncRow(index);
    for (int i = 1; i < vc_->SlotsCount(); ++i) {
        CursorWindow* w = vc_->CursorAt(i);
        if (w && w->CursorIP() == ip) {
            queue_.postMessage({MSG_RECV_DELCURSOR, i, 0, nullptr});
            break;
        }
    }
    RefreshStatus();
    trayHint();
}

void ReceiverCore::onCursorRemoved(const std::string& ip, Point pos, bool moveSwitch) {
    int index;
    {
        std::lock_guard lock(shared_.mutex);
        index = shared_.clients.FindClientByIP(ip);
        if (index >= 0) {
            TClientData& e = shared_.clients[static_cast<size_t>(index)];
            e.Active = false;
            if (!moveSwitch)
                e.LastPos = pos;
        }
    }
    syncRow(index);
    RefreshStatus();
    trayHint();
}

Point ReceiverCore::SideEntryPoint(const TMouseAddRec& rec) const {
    const Rect desk = deps_.platform.virtualDesktop();
    const int64_t dist = rec.SwitchDistance;
    int64_t x = 50, y = 50;
    auto scaled = [](int64_t extent, int64_t coord, int64_t senderExtent) {
        return extent * (coord * 100 / senderExtent) / 100;
    };
    switch (rec.AData) {
        case msLeft:
        case msRight:
            if (rec.DesktopHeight > 0) {
                x = rec.AData == msLeft ? desk.right + dist + 1 : desk.left + dist + 1;
                y = scaled(desk.height(), rec.Y, rec.DesktopHeight);
            }
            break;
        case msTop:
        case msBottom:
            if (rec.DesktopWidth > 0) {
                x = scaled(desk.width(), rec.X, rec.DesktopWidth);
                y = rec.AData == msTop ? desk.bottom + dist + 1 : desk.top + dist + 1;
            }
            break;
        default:
            break;
    }
    auto clampInt = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    Point p{clampInt(x), clampInt(y)};
    const Rect wa = deps_.platform.monitorNearest(p).workArea;
    p.x = std::clamp(p.x, wa.left, std::max(wa.left, wa.right - 1));
    p.y = std::clamp(p.y, wa.top, std::max(wa.top, wa.bottom - 1));
    return p;
}

Point ReceiverCore::RememberedEntryPoint(const std::string& ip) const {
    Point p{50, 50};
    {
        std::lock_guard lock(shared_.mutex);
        if (const TClientData* e = shared_.clients.find(ip))
            p = e->LastPos;
    }
    const Rect wa = deps_.platform.monitorNearest(p).workArea;
    if (p.x <= wa.left)
        p.x = wa.left + 1;
    if (p.y <= wa.top)
        p.y = wa.top + 1;
    return p;
}

void ReceiverCore::SetStatus(int value) {
    if (shared_.Status.load() == value)
        return;
    shared_.Status.store(value);
    log("SetStatus: " + std::to_string(value));
    if (hooks_)
        hooks_->StatusChanged(value);
    UpdateStatusIcon();
    trayHint();
}

void ReceiverCore::RefreshStatus() {
    if (shared_.Status.load() == ssDisabled)
        return;
    if (vc_->CursorCount() >= 2)
        SetStatus(ssCursorsShown);
    else if (shared_.ClientsCount.load() > 0)
        SetStatus(ssRegistered);
    else
        SetStatus(ssListening);
}

void ReceiverCore::SetServerDisabled(bool v) {
    if (v)
        SetStatus(ssDisabled);
    else
        SetStatus(shared_.ClientsCount.load() > 0 ? ssRegistered : ssListening);
}

void ReceiverCore::SetTmpDisabled(bool v) {
    shared_.TmpDisabled.store(v);
    UpdateStatusIcon();
}

void ReceiverCore::SetScrDisabled(bool v) {
    shared_.ScrDisabled.store(v);
    UpdateStatusIcon();
}

void ReceiverCore::SetAppDisabled(bool v) {
    shared_.AppDisabled.store(v);
    UpdateStatusIcon();
}

void ReceiverCore::UpdateStatusIcon() {
    // Several cursors: the system pointer carries the active cursor's label.
    if (shared_.Status.load() == ssCursorsShown)
        vc_->PrepareLocalCursor();
    else
        vc_->OldLocalCursor();
    if (hooks_)
        hooks_->UpdateStatusIcon();
}

bool ReceiverCore::SetTCPPort(int port) {
    {
        std::lock_guard lock(shared_.mutex);
        if (shared_.settings.TCPPort == port && server_.active())
            return true;
        shared_.settings.TCPPort = port;
    }
    server_.stop();
    std::string error;
    if (!server_.start(port, &error)) {
        log("TCP port change failed: " + error);
        return false;
    }
    return true;
}

void ReceiverCore::ApplySettings(const ReceiverSettings& s) {
    {
        std::lock_guard lock(shared_.mutex);
        const int port = shared_.settings.TCPPort;
        const bool keepPort = server_.active();
        shared_.settings = s;
        if (keepPort)
            shared_.settings.TCPPort = port;  // the port changes through SetTCPPort only
        shared_.blockedApps = AppList::parse(s.BlockedApps);
        shared_.allowedApps = AppList::parse(s.AllowedApps);
    }
    vc_->SetMultiKeys(s.MultiKeys);
    vc_->SetOverrideFontSize(s.MasterFont);
    if (vc_->FontSize() != s.FontSize)
        vc_->SetFontSize(s.FontSize);
}

ReceiverSettings ReceiverCore::Settings() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.settings;
}

void ReceiverCore::SetActiveAppName(const std::string& name) {
    std::lock_guard lock(shared_.mutex);
    shared_.activeAppName = name;
}

void ReceiverCore::SetForegroundWindow(const WindowInfo& w) {
    std::lock_guard lock(shared_.mutex);
    shared_.foreground = w;
}

void ReceiverCore::SetTrayPopupVisible(bool v) {
    std::lock_guard lock(shared_.mutex);
    shared_.trayPopupVisible = v;
}

std::vector<TClientData> ReceiverCore::Clients() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.clients.entries();
}

void ReceiverCore::TimeoutTimerTick() {
    timeoutTimer_->stop();
    std::vector<std::string> silent;
    {
        std::lock_guard lock(shared_.mutex);
        silent = shared_.clients.timedOut(deps_.clock.nowMs(), kClientTimeoutMs);
    }
    for (const auto& ip : silent)
        server_.disconnectPeer(ip);
    // The screen saver suspends remote control while it runs.
    const bool saver = deps_.platform.screenSaverRunning();
    if (saver != shared_.ScrDisabled.load())
        SetScrDisabled(saver);
    timeoutTimer_->start();
}

}  // namespace vx
