// The sender's main form: a hidden QObject that owns everything of the running program -- the
// settings, the debug log, the interface language, the saved system pointers, the sender core
// with its connection thread, the input-capture component, the tray icon with its menu and the
// timers -- and wires them together. Every message of the workers, the input-capture thread
// and the system reaches handleMessage() on the main thread through the core's queue; the
// decisions live in SenderCore and the plain rules of this folder.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/Platform.h"
#include "platform/posix/HandOver.h"
#include "sender/SenderCore.h"
#include "sender/SenderSettings.h"
#include "sender/app/SenderCommandLine.h"
#include "sender/app/SenderDialogs.h"
#include "sender/app/SenderShellRules.h"
#include "shared/DataFolders.h"
#include "shared/FTLanguage.h"
#include "shared/FileSystem.h"
#include "shared/Logger.h"
#include "shared/MessageQueue.h"
#include "shared/SettingsFile.h"
#include "shared/ui/QtClock.h"
#include "shared/ui/TrayIconEx.h"

class QAction;
class QMenu;
class QTimer;

namespace vx {

class CursorResources;
class CursorLabelPainter;
class QtMessagePump;
class TAbout;

// The system's session-change message (lock, unlock, console connect and disconnect).
constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;

// What the program hands its main form.
struct SenderStartOptions {
    std::vector<std::string> args;  // command line without the program name
    std::string programFile;        // absolute path of the program file
    std::string runtimeDir;         // where the programs' locks and hand-over sockets live
    Platform* platform = nullptr;
    InputCapture* capture = nullptr;
    SenderDialogs* dialogs = nullptr;
    // Where the settings, the log and the temporary folder go; null = the running process's
    // environment.
    FolderEnvironment* folderEnvironment = nullptr;
    // Pause between stopping a connection and starting the next (the core's default when < 0).
    int connectPauseMs = -1;
};

class TVXSendMain : public QObject, public SenderUi {
    Q_OBJECT
  public:
    static constexpr const char* kAppName = "Vellox";
    static constexpr const char* kInitialTitle = "Vellox Sender";
    static constexpr int kAnimIntervalMs = 1000;
    static constexpr int kTimeoutIntervalMs = 5000;

    explicit TVXSendMain(SenderStartOptions options, QObject* parent = nullptr);
    ~TVXSendMain() override;

    // Start-up. False when a check failed (its message was shown): the program ends, after
    // FormDestroy.
    bool FormCreate();
    // Shut-down in order: settings saved, hotkey gone, connection stopped, input capture
    // ended, the user's pointers back. Runs once; later calls do nothing.
    void FormDestroy();
    // "Exit" and the close request: FormDestroy, then Closed.
    void Close();
    bool Closing() const { return closing_; }

    // Starts answering second copies and the update launcher on the hand-over channel.
    bool StartHandOver();
    int32_t HandleHandOver(const HandOverRequest& request);
    // A request of a second copy (WM_COPYDATA's dwData and text).
    void HandleCopyData(uint32_t number, const std::string& text);

    // The one dispatch of the main form's messages.
    intptr_t handleMessage(const Message& m);
    MessageQueue& queue() { return queue_; }

    // ---- properties ----
    int Status() const;
    bool ClientDisabled() const;
    void SetClientDisabled(bool v);
    bool KeysDisabled() const;
    void SetKeysDisabled(bool v);
    bool NotCompatible() const { return update_.NotCompatible; }
    void SetNotCompatible(bool v);
    bool CanChangeCursor() const { return fCanChangeCursor; }
    void SetCanChangeCursor(bool v);
    bool CanInstall() const { return update_.CanInstall; }
    bool TestConnect() const { return update_.TestConnect; }
    bool InfoShown() const { return InfoShown_; }
    int AnimIndex() const { return AnimIndex_; }
    bool doDebug() const { return doDebug_; }
    bool doNoTray() const { return doNoTray_; }
    bool doNoOpts() const { return doNoOpts_; }
    bool doNoChangeLabel() const { return doNoChangeLabel_; }
    bool IsPortable() const { return folders_.IsPortable(); }
    uint64_t HookThreadId() const { return HookThreadId_; }
    std::string AppTitle() const { return appTitle_; }

    // ---- status, icon, hint, menu ----
    void UpdateStatusIcon();
    void UpdateTrayHint() override;
    std::string GetStatusText() const;
    void UpdateMenuVisibility();
    void ShowBalloon(const std::string& text);
    // The tray icon's name now ("VXC_n").
    const std::string& CurrentIconName() const { return iconName_; }
    // A release of a mouse button over the tray icon, with the modifier state (ModifierBits).
    void TrayClick(int modifierState, QPoint pos);
    void AnimTimerTick();
    void TimeoutTimerTick();
    void ShowHelp(const std::string& keyword);
    // The language texts (empty when a text is missing).
    std::string T(int number) const { return UILanguage.TranslateStr(number); }
    void TranslateUI();

    // ---- parts, for the program and tests ----
    TTrayIconEx* Tray = nullptr;
    QMenu* TrayMenu = nullptr;
    QAction* About1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Disable1 = nullptr;
    QAction* ChangeCursorLabelItem = nullptr;
    QAction* Preferences1 = nullptr;
    QAction* Exit1 = nullptr;
    QTimer* AnimTimer = nullptr;
    QTimer* TimeoutTimer = nullptr;

    SenderSettings& Settings() { return settings_; }
    SenderCore* Core() const { return core_.get(); }
    TLogger& DebugLog() { return DebugLog_; }
    const TFTLanguage& Language() const { return UILanguage; }
    const DataFolders& Folders() const { return folders_; }
    const SettingsFile& SettingsStore() const { return *settingsFile_; }
    const SenderCommandLine& CommandLine() const { return cl_; }
    bool SaveSettings();

  signals:
    void Closed();

  protected:
    // ---- SenderUi ----
    void ApplyBlankCursors() override;
    void ResetSystemCursors() override;
    void CurIndChanged(int index, bool forced) override;
    void StatusChanged(int status) override;
    void CursorNameChanged(const std::string& name) override;
    void Log(const std::string& text) override;
    intptr_t OtherMessage(const Message& m) override;

  private:
    void InitDataFolders();
    void LoadSettings();
    void OnSettingChanged(SenderSettings::Setting id, bool changed);
    void ApplyInterfaceLanguage(int value);
    void CreateTray();
    void ShowIcon(const std::string& name);
    void ShowAbout();
    void ConnectToReceiver();
    void OnRegistered();
    void OnConnectionEnded();
    void OnSessionChange(int code);
    void OnVersionResult(bool notCompatible, int reason);
    void OnUpdateQuestion();
    void OnSetupResult(bool success);
    void ActivateLogAtRunTime();
    void LogNoTrayHost();
    std::string HotkeyName() const;
    // Runs fn on the main loop's next turn: message boxes never open inside a message handler,
    // so the messages behind it keep their order.
    void Later(std::function<void()> fn);
    int ShowStartupFailure(StartupFailure f);

    SenderStartOptions opts_;
    SenderCommandLine cl_;
    QtClock clock_;
    TLogger DebugLog_;
    TFTLanguage UILanguage;
    PosixFileSystem fs_;
    std::unique_ptr<FolderEnvironment> ownEnv_;
    DataFolders folders_;
    std::unique_ptr<SettingsFile> settingsFile_;
    SenderSettings settings_;
    MessageQueue queue_;
    std::unique_ptr<QtMessagePump> pump_;
    std::unique_ptr<CursorLabelPainter> painter_;
    std::unique_ptr<CursorResources> cursors_;
    std::unique_ptr<SenderCore> core_;
    std::unique_ptr<TAbout> About;
    std::unique_ptr<HandOverServer> handOver_;

    std::string appTitle_ = kInitialTitle;
    std::string iconName_;
    UpdateState update_;
    bool fCanChangeCursor = true;
    bool InfoShown_ = false;
    int AnimIndex_ = 0;
    int lastStatus_ = csNotConnected;
    bool fSessionLocked = false;
    bool fScreenRunning = false;
    bool doDebug_ = false;
    bool doNoTray_ = false;
    bool doNoOpts_ = false;
    bool doNoChangeLabel_ = false;
    // Remote control and key forwarding before the core exists (command line).
    bool pendingClientDisabled_ = false;
    bool pendingKeysDisabled_ = false;
    uint64_t HookThreadId_ = 0;
    bool created_ = false;
    bool noTrayHost_ = false;
    bool noTrayLogged_ = false;
    bool cursorsSaved_ = false;
    bool destroyed_ = false;
    bool closing_ = false;
};

}  // namespace vx
