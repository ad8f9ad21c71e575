// The receiver's main form: a hidden object that owns everything of the program -
// the core (command server, client table, cursor registry, input rules), the UDP discovery
// server, the tray icon and its menu, the timers, the settings, the debug log and the interface
// language - and handles every numbered message of the program on the main thread
// (handleMessage). The operating system and the desktop are reached through the injected
// Platform, so the same form runs on X11 in the program and on the simulated platform in tests.
//
// Life: construct, FormCreate (false: the start-up refused, the program ends), TranslateUI,
// AllFormsCreated, then the Qt event loop until Close (menu "Exit", the launcher's close
// request, a termination signal); FormDestroy (also run by the destructor) saves the settings,
// frees the core and puts the user's pointers back.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/InputCapture.h"
#include "platform/Platform.h"
#include "platform/posix/HandOver.h"
#include "receiver/CursorWindow.h"
#include "receiver/ReceiverCore.h"
#include "receiver/ReceiverSettings.h"
#include "receiver/app/RecvCommandLine.h"
#include "receiver/app/ShellRules.h"
#include "shared/Clock.h"
#include "shared/DataFolders.h"
#include "shared/FTLanguage.h"
#include "shared/FileSystem.h"
#include "shared/Logger.h"
#include "shared/SecretStore.h"
#include "shared/SettingsFile.h"
#include "shared/ui/CheckBoxDlg.h"

namespace vx {

class CursorResources;
class HelpLookup;
class IPAddressMonitor;
class QtMessagePump;
class RecvTray;
class RecvUserInterface;
class UdpDiscoveryServer;

// The payload of WM_COPYDATA from a second copy (dwData and the text as UTF-8).
struct CopyDataRec : MessagePayload {
    uint32_t dwData = 0;
    std::string text;
};

class TVXRecvMain : public QObject, public ReceiverHooks {
    Q_OBJECT
  public:
    struct Deps {
        Deps(Platform& platform_, InputCapture& capture_, CursorWindowFactory& cursorWindows_,
             PointerImages& pointerImages_, Clock& clock_, RecvUserInterface& ui_, FileSystem& fs_,
             TLogger& debugLog_)
            : platform(platform_),
              capture(capture_),
              cursorWindows(cursorWindows_),
              pointerImages(pointerImages_),
              clock(clock_),
              ui(ui_),
              fs(fs_),
              debugLog(debugLog_) {}
        Platform& platform;
        InputCapture& capture;
        CursorWindowFactory& cursorWindows;
        PointerImages& pointerImages;
        Clock& clock;
        RecvUserInterface& ui;
        FileSystem& fs;
        // The process's one debug log (DebugLog); off until activated here.
        TLogger& debugLog;
        // The pointer resources: prepared in FormCreate (step 5), released at the very end.
        CursorResources* cursorResources = nullptr;
        // Waits until the input-capture thread has ended (after WM_QUIT was posted to it), so
        // that nothing is posted to the main form's queue once it is gone. May be empty.
        std::function<void(uint64_t hookThreadId)> joinCapture;
        // Where the settings rules look (environment, removable drives); fs is set from above.
        FolderEnvironment folderEnv;
        SecretStore* secrets = nullptr;
        std::string programFile;        // absolute path of the running program
        std::vector<std::string> args;  // command-line arguments without the program name
        // The private folder of the single-instance locks (a running sender is found there).
        std::string runtimeDir;
        // The computer's IPv4 addresses in the order the address monitor reports them
        // (default: the up, non-loopback interfaces).
        std::function<std::vector<std::string>()> localAddresses;
        // IsInsideVMware or IsInsideVirtualPC (default: the real probes).
        std::function<bool()> insideVirtualMachine;
        // The locale's language identifier as four hexadecimal digits (default: the user's).
        std::function<std::string()> localeLanguageIdHex;
        // This process's id (foreground windows of the own process do not change
        // ActiveAppName).
        int64_t ownPid = 0;
        // A datagram from 127.0.0.0/8 counts as one of the receiver's own (tests switch it off
        // to play a second receiver on the same computer).
        bool loopbackIsOwn = true;
        // Where the start-up announcement goes (always 1281; tests use their own
        // port so that they do not disturb receivers elsewhere).
        int announcementPort = 1281;
    };

    // What the start-up checks decided.
    // Closed: a close request (the launcher, a termination signal) came while a start-up
    // notice was open; the start ends there.
    enum class StartResult { Running, SenderRunning, WrongHookVersion, HookFailed, Closed };

    explicit TVXRecvMain(Deps deps, QObject* parent = nullptr);
    ~TVXRecvMain() override;

    // ---- life ----
    // FormCreate, steps 1 to 19. False when a start-up check ended the program (StartError()
    // tells which); FormDestroy still runs.
    bool FormCreate();
    StartResult StartError() const { return startResult_; }
    void TranslateUI();
    void AllFormsCreated();
    // Menu "Exit" and every other way to end: FormClose, then the event loop is left. Also
    // during FormCreate (a modal start-up notice is open): the start then ends.
    void Close();
    bool Closed() const { return AppTerminating; }
    // FormDestroy: save, unregister, free the core and the pointer resources. Runs once.
    void FormDestroy();
    // Called when Close has run (the program leaves its event loop here).
    std::function<void()> OnClosed;

    // ---- messages ----
    // One message of the main form: WM_COPYDATA, WM_WTSSESSION_CHANGE and the shell's own;
    // everything else goes to the core.
    intptr_t handleMessage(const Message& m);
    // A request of the hand-over channel (a second copy, the launcher); returns the reply.
    int32_t HandOver(const HandOverRequest& request);

    // ---- properties ----
    int Status() const;
    bool ServerDisabled() const;
    void SetServerDisabled(bool v);
    bool AppDisabled() const;
    void SetAppDisabled(bool v);
    bool ManuallyDisabled() const;
    bool IsDiabled() const;
    bool TmpDisabled() const;
    bool ScrDisabled() const;
    bool IsPortable() const { return folders_.IsPortable(); }
    int ClientsCount() const;
    int ConnectCount() const;
    std::string LocalName() const { return settings_.LocalName(); }
    void SetLocalName(const std::string& v) { settings_.setLocalName(v); }
    std::string ApplicationTitle() const { return appTitle_; }
    const std::string& ActiveAppName() const { return foreground_.ActiveAppName(); }

    // ---- tray ----
    // A mouse button released over the tray icon, with the modifier state of
    // GetModifierState.
    void TrayMouseUp(int modifierState, const QPoint& pos);
    void About1Click();
    void Help1Click();
    void Disable1Click();
    void Exit1Click() { Close(); }
    // The shell's share of UpdateStatusIcon (the icon, its animation, the menu entries); the
    // whole step, including the cursor registry's, is Core()->UpdateStatusIcon(), which ends
    // here. Also the core's hook.
    void UpdateStatusIcon() override;
    // The tray hint: title with version, CR, the status text (skipped once closing).
    void UpdateTrayHint() override;
    // ---- timers ----
    void AnimTimerTimer();
    void DelayTimerTimer();
    void TimeoutTimerTimer();
    // Help with a keyword ("" for none).
    void ShowHelp(const QString& keyword);

    // ---- parts, for the program and its tests ----
    ReceiverCore* Core() const { return core_.get(); }
    RecvTray& Tray() const { return *tray_; }
    UdpDiscoveryServer& Udp() const { return *udp_; }
    IPAddressMonitor& AddressMonitor() const { return *ipMon_; }
    TLogger& DebugLog() { return d_.debugLog; }
    TFTLanguage& UILanguage() { return uiLanguage_; }
    ReceiverSettingsFile& Settings() { return settings_; }
    SettingsFile& SettingsFileOf() { return settingsFile_; }
    const DataFolders& Folders() const { return folders_; }
    const RecvCommandLine& CommandLine() const { return cmd_; }
    int AnimIndex() const { return animIndex_; }
    bool AnimTimerActive() const;
    bool DelayTimerActive() const;
    std::string Text(int n) const { return uiLanguage_.TranslateStr(n); }

    // The texts the shell uses (language file numbers).
    static constexpr int kTextSenderRunning = 58;
    static constexpr int kTextHookVersion = 59;
    static constexpr int kTextHookFailed = 60;
    static constexpr int kTextVirtualMachine = 68;
    static constexpr int kTextDuplicateCaption = 3;
    static constexpr int kTextDuplicateReceiver = 81;
    static constexpr int kTextDontShowAgain = 200;
    static constexpr int kTextTitleSuffix = 422;

  private:
    // ReceiverHooks
    void StatusChanged(int status) override;
    void SyncClientRow(int index) override;
    void Log(const std::string& line) override;

    void ParseCommandLine();
    // After a modal notice of the start-up: whether a close came meanwhile (the start ends).
    bool closedDuringStart();
    void LoadSettings();
    void onSettingChanged(ReceiverSettingsFile::Setting setting, bool changed);
    void syncCoreSettings();
    void applyLocalCursor();
    void setInterfaceLanguage(int value);
    bool startUdp();
    void onSessionEvent(SessionEvent e);
    void onForegroundChanged(const WindowInfo& w);
    void showDuplicateReceiverNotice(const std::string& address);
    void activateDebugLog();
    void writeStartBlock();
    int errorBox(int textNumber, TDlgButtons buttons);
    ReceiverSettings coreSettings() const;
    // The TCP command port: the one the server listens on, else the setting.
    int tcpPort() const;

    Deps d_;
    // ---- state fields of the main form ----
    bool SettingsLoaded = false;
    bool AppTerminating = false;
    bool doExclusive = false;
    RecvCommandLine cmd_;
    DataFolders folders_;
    StartResult startResult_ = StartResult::Running;
    std::string appTitle_ = "Vellox Receiver";

    TFTLanguage uiLanguage_;
    bool isDefaultLanguage_ = true;
    SettingsFile settingsFile_;
    ReceiverSettingsFile settings_;
    bool loadingSettings_ = false;
    ForegroundTracker foreground_;

    std::unique_ptr<ReceiverCore> core_;
    std::unique_ptr<QtMessagePump> pump_;
    std::unique_ptr<RecvTray> tray_;
    std::unique_ptr<UdpDiscoveryServer> udp_;
    std::unique_ptr<IPAddressMonitor> ipMon_;
    std::unique_ptr<HelpLookup> help_;
    std::unique_ptr<Timer> animTimer_;
    std::unique_ptr<Timer> delayTimer_;
    int animIndex_ = 0;
    bool formsCreated_ = false;
    bool cursorsPrepared_ = false;
    bool destroyed_ = false;
    bool noticeOpen_ = false;
};

}  // namespace vx
