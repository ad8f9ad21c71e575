// The receiver's main form without its window: it owns the command server, the client table,
// the cursor registry and the input rules, and handles every numbered message that workers, the
// input-capture component and the server post to it (handleMessage), in posting order, on the
// thread that pumps its MessageQueue. The Qt program shell wraps it: it supplies the platform,
// the cursor windows and pointer images, implements ReceiverHooks (tray icon, hint, control
// panel row, log) and sets the status inputs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/Platform.h"
#include "receiver/CommandHandler.h"
#include "receiver/CommandServer.h"
#include "receiver/CursorWindow.h"
#include "receiver/InputRules.h"
#include "receiver/ReceiverMessages.h"
#include "receiver/SharedState.h"
#include "receiver/VirtualCursors.h"
#include "shared/Clock.h"
#include "shared/MessageQueue.h"

namespace vx {

// What the core asks of the program shell. Every call but Log comes on the main thread.
class ReceiverHooks {
  public:
    virtual ~ReceiverHooks() = default;
    // Status changed (the core has logged "SetStatus: %d"); the shell updates its icon.
    virtual void StatusChanged(int /*status*/) {}
    // The disabled inputs or the status changed: icon and menu.
    virtual void UpdateStatusIcon() {}
    virtual void UpdateTrayHint() {}
    // The client entry with this index changed (control panel row).
    virtual void SyncClientRow(int /*index*/) {}
    // One debug-log line (the exact texts of the receiver's log). Also called on the network
    // thread ("Client added IP: ..."), so it must be thread-safe.
    virtual void Log(const std::string& /*line*/) {}
};

class ReceiverCore {
  public:
    struct Deps {
        Platform& platform;
        InputCapture& capture;
        CursorWindowFactory& cursorWindows;
        PointerImages& pointerImages;
        Clock& clock;
        ReceiverHooks* hooks = nullptr;
        // Pause between passes of the closing drain (tests advance a manual clock instead).
        std::function<void()> sleep1ms;
    };

    ReceiverCore(Deps deps, const ReceiverSettings& settings);
    ~ReceiverCore();
    ReceiverCore(const ReceiverCore&) = delete;
    ReceiverCore& operator=(const ReceiverCore&) = delete;

    // Start-up share: checks the input-capture component's version, SetHook (HookThreadId),
    // starts the client time-out timer and the command server on TCPPort. False with a reason
    // when a step fails; when only the server could not listen, HookThreadId() is set and the
    // timer runs.
    bool Start(std::string* error = nullptr);
    // Closing: stops the server and handles the messages its connections still owe for at most
    // 1000 ms, then ends the input-capture thread.
    void Close();

    // One message of the main form. Returns the handler's result (0).
    intptr_t handleMessage(const Message& m);
    MessageQueue& queue() { return queue_; }

    // ---- status ----
    int Status() const { return shared_.Status.load(); }
    void SetStatus(int value);
    void RefreshStatus();
    bool ServerDisabled() const { return shared_.serverDisabled(); }
    void SetServerDisabled(bool v);
    bool TmpDisabled() const { return shared_.TmpDisabled.load(); }
    void SetTmpDisabled(bool v);
    bool ScrDisabled() const { return shared_.ScrDisabled.load(); }
    void SetScrDisabled(bool v);
    bool AppDisabled() const { return shared_.AppDisabled.load(); }
    void SetAppDisabled(bool v);
    bool IsDiabled() const { return shared_.IsDiabled(); }
    void UpdateStatusIcon();

    // ---- counters ----
    int ClientsCount() const { return shared_.ClientsCount.load(); }
    int ConnectCount() const { return shared_.ConnectCount.load(); }
    int MsgWaitCount() const { return shared_.MsgWaitCount.load(); }

    // ---- settings and inputs of other parts ----
    // Port setter: a different port restarts the server there (false: it could not listen).
    bool SetTCPPort(int port);
    void ApplySettings(const ReceiverSettings& s);
    ReceiverSettings Settings() const;
    void SetActiveAppName(const std::string& name);
    void SetForegroundWindow(const WindowInfo& w);
    void SetTrayPopupVisible(bool v);

    // ---- client table ----
    // Runs f(ClientTable&) under the shared-state lock (control panel changes and reads).
    template <class F>
    auto withClients(F f) {
        std::lock_guard lock(shared_.mutex);
        return f(shared_.clients);
    }
    std::vector<TClientData> Clients() const;
    void DisconnectPeer(const std::string& ip) { server_.disconnectPeer(ip); }
    // TimeoutTimer tick: the client time-out sweep, then the screen-saver check.
    void TimeoutTimerTick();

    // Entry points of a new cursor.
    Point SideEntryPoint(const TMouseAddRec& rec) const;
    Point RememberedEntryPoint(const std::string& ip) const;

    TVirtualCursors& VC() { return *vc_; }
    InputRules& Rules() { return rules_; }
    SharedState& Shared() { return shared_; }
    CommandServer& Server() { return server_; }
    CommandHandler& Handler() { return handler_; }
    uint64_t HookThreadId() const { return hookThreadId_; }

    static constexpr int kClientTimeoutMs = 15000;
    static constexpr int kTimeoutTimerMs = 5000;
    static constexpr int kCloseDrainMs = 1000;

  private:
    void onCursorRemoved(const std::string& ip, Point pos, bool moveSwitch);
    void handleAdd(const TMouseAddRec& rec);
    void handleDisconnected(const std::string& ip, uint64_t connection);
    void syncRow(int index) {
        if (hooks_ && index >= 0)
            hooks_->SyncClientRow(index);
    }
    void trayHint() {
        if (hooks_ && !appTerminating_)
            hooks_->UpdateTrayHint();
    }
    void log(const std::string& s) {
        if (hooks_)
            hooks_->Log(s);
    }

    Deps deps_;
    ReceiverHooks* hooks_;
    SharedState shared_;
    MessageQueue queue_;
    InputRules rules_;
    CommandHandler handler_;
    CommandServer server_;
    std::unique_ptr<TVirtualCursors> vc_;
    std::unique_ptr<Timer> timeoutTimer_;
    uint64_t hookThreadId_ = 0;
    bool appTerminating_ = false;
};

}  // namespace vx
