// The sender's main-form logic without any window: edge switching, remote mode, the pointer,
// button, wheel and key reports, the hotkey, and the TCP client thread with its queue. The Qt
// shell (TVXSendMain) owns one SenderCore, feeds it every message of its queue through
// handleMessage() and implements SenderUi for the side effects that belong to the desktop
// (pointer images, darkened screen, tray icon, debug log).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/InputCapture.h"
#include "platform/Platform.h"
#include "sender/CommandChannel.h"
#include "sender/SenderMessages.h"
#include "sender/TCPClientThread.h"
#include "shared/Clock.h"
#include "shared/MessageQueue.h"

namespace vx {

// Status of the sender (tray icon and hint).
enum ClientStatus : int {
    csNotConnected = 0,
    csConnected = 1,  // connected, control local
    csRemote = 2,     // control is on the receiver
    csDisabled = 3,   // only an icon, never a status value
    csRefused = 4,    // the receiver refuses cursors
};

// Side effects of the core that the program (or a test) implements. Everything is called on the
// main thread.
class SenderUi {
  public:
    virtual ~SenderUi() = default;
    // Pointer functions: the standard pointers become blank / the user's own again.
    virtual void ApplyBlankCursors() {}
    virtual void ResetSystemCursors() {}
    // The cursor index changed (the darkened screen is shown while it is >= 0). forced: the
    // receiver forces the cursor.
    virtual void CurIndChanged(int /*index*/, bool /*forced*/) {}
    virtual void StatusChanged(int /*status*/) {}
    // The tray hint names the hotkey and the status: rebuild it.
    virtual void UpdateTrayHint() {}
    // The receiver's operator changed the cursor label (already stored in the core).
    virtual void CursorNameChanged(const std::string& /*name*/) {}
    // A line for the debug log.
    virtual void Log(const std::string& /*text*/) {}
    // Messages the core does not handle, and the shell's part of those it handles first
    // (registered, connection ended). The result answers a waiting worker.
    virtual intptr_t OtherMessage(const Message& /*m*/) { return 0; }
};

struct SenderCoreSettings {
    MonitorSide SwitchOnSide = msAny;  // fMonitorSide
    int SwitchSpeed = 3;
    int SwitchTime = 100;
    int SwitchDistance = 0;
    int MouseSense = 100;  // MouseTimer interval 101 - value ms
    bool AbsolutePos = false;
    std::string CursorName = "%USERNAME%";
    int CursorColor = 15780518;
    int CursorFontSize = 8;
    // Local address the connection to the receiver is bound to; empty = the system's choice.
    // Lets several senders on one computer count as separate peers.
    std::string LocalAddress;
    std::string TempDir;      // where a sender setup file received from the receiver goes
    std::string VersionText;  // own version; empty = the program's version
    // Pause between stopping an old connection and starting a new one.
    int ConnectPauseMs = 1000;
    TcpClientTimings Timings;
    // Diagnostic lines of the TCP client thread (called on that thread; may be empty).
    std::function<void(const std::string&)> ThreadLog;
};

class SenderCore {
  public:
    SenderCore(Platform& platform, InputCapture& capture, Clock& clock, MessageQueue& queue,
               SenderUi& ui, SenderCoreSettings settings = {});
    ~SenderCore();
    SenderCore(const SenderCore&) = delete;
    SenderCore& operator=(const SenderCore&) = delete;

    // The one dispatch of the main form's messages.
    intptr_t handleMessage(const Message& m);

    // ---- connection ----
    void QueueCommand(const std::string& cmd);
    void ConnectToReceiver(const std::string& ip, int port);
    void DisconnectFromReceiver();
    TTCPClientThread* TCPClient() const { return TCPClient_.get(); }
    const std::string& LastIP() const { return LastIP_; }
    int LastPort() const { return LastPort_; }
    // The queue and the two events shared with the connection thread. The shell's handler of the
    // update question sets Channel().msgEvent once the user has answered.
    CommandChannel& Channel() { return channel_; }
    void SetSessionLocked(bool v) { fSessionLocked = v; }
    void SetScreenRunning(bool v) { fScreenRunning = v; }
    // The registration and connection-ended steps of the main form.
    void OnRegistered();
    void OnConnectionEnded();
    bool Connected() const { return fConnected; }

    // ---- switching ----
    bool IsAtSwitchEdge(int X, int Y);
    bool IsFastEnough(int X, int Y) const;
    bool AnyMouseButtonDown() const;
    bool CanActivateCursor(bool Forced) const;
    void ActivateRemoteCursor(bool ByKey, bool Forced);
    void DeactivateRemoteCursor(bool RestorePointer);
    void SetRemoteCapture(bool On);
    Point RecenterLocalPointer(int X, int Y);
    void SendCursorChange();
    void UpdateForcedCursor();
    void SetAbsolutePos(bool Value);

    // ---- properties ----
    int CurInd() const { return fCurInd; }
    void SetCurInd(int v);
    int Status() const { return fStatus; }
    void SetStatus(int v);
    bool Active() const { return fActive; }
    bool ClientDisabled() const { return fClientDisabled; }
    void SetClientDisabled(bool v);
    bool KeysDisabled() const { return fKeysDisabled; }
    void SetKeysDisabled(bool v) { fKeysDisabled = v; }
    uint16_t SwitchKey() const { return fSwitchKey; }
    void SetSwitchKey(uint16_t Value);
    void SetHookThreadId(uint64_t id) { HookThreadId = id; }
    const SenderCoreSettings& Settings() const { return s_; }
    void SetMonitorSide(MonitorSide v) { s_.SwitchOnSide = v; }
    void SetSwitchSpeed(int v) { s_.SwitchSpeed = v; }
    void SetSwitchTime(int v);
    void SetSwitchDistance(int v) { s_.SwitchDistance = v; }
    void SetMouseSense(int v);
    void SetCursorName(const std::string& v) { s_.CursorName = v; }
    void SetCursorColor(int v) { s_.CursorColor = v; }
    void SetCursorFontSize(int v) { s_.CursorFontSize = v; }
    bool ForceCursor() const { return fForceCursor; }

    // ---- state, for the shell and tests ----
    Point LastPt() const { return LastPt_; }
    Point LastSentPt() const { return LastSentPt_; }
    int LastSide() const { return LastSide_; }
    int IgnoreSide() const { return IgnoreSide_; }
    Point SwitchPos() const { return SwitchPos_; }
    bool IsForcedCursor() const { return IsForcedCursor_; }
    bool CursorPending() const { return CursorPending_; }
    bool CheckRemoved() const { return CheckRemoved_; }
    bool SwitchTimerActive() const { return SwitchTimer->isActive(); }
    bool MouseTimerActive() const { return MouseTimer->isActive(); }
    int MouseTimerInterval() const { return MouseTimer->interval(); }

    // A text parameter (label, user or computer name) before it is encoded for the wire: control
    // characters become blanks and ";" (the batch separator) becomes ",", so that such a text can
    // neither end a command line nor split a batch.
    static std::string SanitizeText(const std::string& text);

  private:
    void OnPointerReport(int X, int Y);
    void OnSwitchTimer();
    void OnMouseTimer();
    void OnButton(int B, int S);
    void OnWheel(intptr_t flags, intptr_t delta);
    void OnHotkey();
    void OnKeyReport(intptr_t wParam, intptr_t lParam);
    void OnKeyNotice(intptr_t wParam, intptr_t lParam);
    void OnCursorIndex(int index);
    void OnRemovalCheck(int flag);
    void OnPointerLeft(int side, int percentage);
    void OnCursorRefused(int flag);
    void OnForcedCursor(int flag);
    void OnNewLabel(const Message& m);
    void PostToHook(uint32_t msg, intptr_t wParam);
    std::string Label() const;
    uint32_t TickCount() const;
    void Log(const std::string& text) { ui_.Log(text); }

    Platform& platform_;
    InputCapture& capture_;
    Clock& clock_;
    MessageQueue& queue_;
    SenderUi& ui_;
    SenderCoreSettings s_;
    CommandChannel channel_;

    std::unique_ptr<Timer> SwitchTimer;
    std::unique_ptr<Timer> MouseTimer;
    std::unique_ptr<TTCPClientThread> TCPClient_;
    std::string LastIP_;
    int LastPort_ = -1;
    uint64_t HookThreadId = 0;

    int fCurInd = -1;
    int fStatus = csNotConnected;
    bool fActive = false;
    bool fConnected = false;
    bool fClientDisabled = false;
    bool fKeysDisabled = false;
    bool fForceCursor = false;
    bool fSessionLocked = false;
    bool fScreenRunning = false;
    uint16_t fSwitchKey = 0;
    Point LastPt_;
    Point LastSentPt_;
    int LastSide_ = msNone;
    int IgnoreSide_ = msNone;
    Point SwitchPos_;
    bool IsForcedCursor_ = false;
    bool CursorPending_ = false;
    bool CheckRemoved_ = false;
    std::array<uint8_t, 5> MouseState{};  // buttons 1..4
};

}  // namespace vx
