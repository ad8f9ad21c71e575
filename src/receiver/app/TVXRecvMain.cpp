#include "receiver/app/TVXRecvMain.h"

#include <QAction>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "platform/posix/InstanceLock.h"
#include "receiver/app/IPAddressMonitor.h"
#include "receiver/app/RecvStatusView.h"
#include "receiver/app/RecvTray.h"
#include "receiver/app/RecvUserInterface.h"
#include "receiver/app/UdpDiscoveryServer.h"
#include "shared/CursorResources.h"
#include "shared/InputSynthesis.h"
#include "shared/LocaleLanguage.h"
#include "shared/PathHelpers.h"
#include "shared/SystemHelpers.h"
#include "shared/VersionHelpers.h"
#include "shared/ui/CheckBoxDlg.h"
#include "shared/ui/FormTranslator.h"
#include "shared/ui/HelpLookup.h"
#include "shared/ui/QtMessagePump.h"

namespace vx {

namespace {

constexpr const char* kReceiverLockName = "Vellox_Receiver";
constexpr const char* kSenderLockName = "Vellox_Sender";
constexpr const char* kAppName = "Vellox";
constexpr int kAnimIntervalMs = 1000;
constexpr int kDelayIntervalMs = 1000;
// Texts of the settings warning.
constexpr int kTextWarningCaption = 4;
constexpr int kTextSaveFailed = 57;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TVXRecvMain::TVXRecvMain(Deps deps, QObject* parent)
    : QObject(parent), d_(std::move(deps)), settingsFile_(d_.fs) {
    if (!d_.folderEnv.fs)
        d_.folderEnv.fs = &d_.fs;
    if (!d_.localAddresses)
        d_.localAddresses = &IPAddressMonitor::SystemAddresses;
    if (!d_.insideVirtualMachine)
        d_.insideVirtualMachine = [] { return IsInsideVMware() || IsInsideVirtualPC(); };
    if (!d_.localeLanguageIdHex)
        d_.localeLanguageIdHex = &LocaleLanguageIdHex;

    // The translation's errors are modal error messages.
    uiLanguage_.SetErrorHandler([this](const std::string& message) {
        d_.ui.MessageBox(q(appTitle_), q(message), RecvUserInterface::Icon::Error,
                         DlgButtons({dbOK}));
    });
    uiLanguage_.SetAppName(kAppName);

    settings_.SetSecretStore(d_.secrets);
    settings_.SetOnChange(
        [this](ReceiverSettingsFile::Setting s, bool changed) { onSettingChanged(s, changed); });
    settings_.SetOnSaveError([this](const std::string& reason) {
        d_.ui.MessageBox(q(Text(kTextWarningCaption)), q(Text(kTextSaveFailed) + "\r" + reason),
                         RecvUserInterface::Icon::Warning, DlgButtons({dbOK}));
    });

    // The tray icon and its menu exist from the start (the status setters reach them).
    tray_ = std::make_unique<RecvTray>();
    // Menu actions run after the menu has closed and TrayMouseUp has returned.
    auto onItem = [this](QAction* a, void (TVXRecvMain::*f)()) {
        connect(a, &QAction::triggered, this, f, Qt::QueuedConnection);
    };
    onItem(tray_->About1, &TVXRecvMain::About1Click);
    onItem(tray_->Help1, &TVXRecvMain::Help1Click);
    onItem(tray_->Disable1, &TVXRecvMain::Disable1Click);
    onItem(tray_->Exit1, &TVXRecvMain::Exit1Click);
    // The settings dialog, the cursor options dialog and the control panel
    // are not part of this program yet: their entries stay hidden.
    tray_->Changecursorlabel1->setVisible(false);
    tray_->Preferences1->setVisible(false);
    tray_->ControlPanelitem->setVisible(false);
    tray_->Icon().OnMouseUp = [this](TrayButton, Qt::KeyboardModifiers, QPoint pos) {
        TrayMouseUp(GetModifierState(d_.platform), pos);
    };
    tray_->Icon().OnNoTrayHost = [this] {
        Log("No notification area on this desktop: the tray icon cannot be shown");
    };

    animTimer_ = d_.clock.createTimer();
    animTimer_->setInterval(kAnimIntervalMs);
    animTimer_->setCallback([this] { AnimTimerTimer(); });
    delayTimer_ = d_.clock.createTimer();
    delayTimer_->setInterval(kDelayIntervalMs);
    delayTimer_->setSingleShot(true);
    delayTimer_->setCallback([this] { DelayTimerTimer(); });
}

TVXRecvMain::~TVXRecvMain() {
    FormDestroy();
    // The UDP server's notice may be pending on the event loop.
    udp_.reset();
    ipMon_.reset();
}

// ---- start-up ----

bool TVXRecvMain::FormCreate() {
    // 1. The state of a fresh form.
    SettingsLoaded = false;
    AppTerminating = false;
    doExclusive = false;
    startResult_ = StartResult::Running;

    // 2. The language file beside the program; the locale's language until the saved choice
    // is read (the start-up messages below already speak it).
    folders_.ProgramDir = DirectoryOf(d_.programFile);
    const std::string programDir = WithTrailingSeparator(folders_.ProgramDir);
    uiLanguage_.SetSource(JoinPath(programDir, kReceiverLanguageFile));
    setInterfaceLanguage(0);
    help_ = std::make_unique<HelpLookup>(programDir, uiLanguage_);
    help_->InstallAsApplicationHelp();
    // A modal notice lets the event loop run: a close request may have come meanwhile.
    if (closedDuringStart())
        return false;

    // 3. A sender on this computer: the two programs cannot share one desktop.
    if (InstanceLock::isHeld(kSenderLockName, d_.runtimeDir)) {
        startResult_ = StartResult::SenderRunning;
        if (errorBox(kTextSenderRunning, DlgButtons({dbYes, dbNo})) == mrYes)
            ShowHelp(QString());
        return false;
    }
    // 4. The input-capture component must be the version this program was made for.
    if (d_.capture.version() != kInputCaptureVersion) {
        startResult_ = StartResult::WrongHookVersion;
        errorBox(kTextHookVersion, DlgButtons({dbOK}));
        return false;
    }
    // 5. The pointer resources.
    if (d_.cursorResources) {
        d_.cursorResources->InitCursors();
        cursorsPrepared_ = true;
    }
    // 6. The command line.
    ParseCommandLine();
    // 7. The data folders.
    folders_ = InitDataFolders(ProgramKind::Receiver, d_.programFile, d_.args, d_.folderEnv);

    // 8. The core with the cursor registry; its messages are this form's.
    core_ = std::make_unique<ReceiverCore>(
        ReceiverCore::Deps{
            d_.platform, d_.capture, d_.cursorWindows, d_.pointerImages, d_.clock, this, {}},
        coreSettings());
    core_->queue().setHandler([this](const Message& m) { return handleMessage(m); });
    pump_ = std::make_unique<QtMessagePump>(core_->queue());
    ipMon_ = std::make_unique<IPAddressMonitor>(d_.clock, d_.localAddresses);
    ipMon_->OnStatusChanged = [this] { UpdateTrayHint(); };
    udp_ = std::make_unique<UdpDiscoveryServer>(
        [this] {
            DiscoveryContext ctx;
            ctx.ownAddresses = ipMon_->Addresses();
            ctx.tcpPort = tcpPort();
            ctx.showMultRec = settings_.ShowMultRec();
            ctx.loopbackIsOwn = d_.loopbackIsOwn;
            return ctx;
        },
        [this](const std::string& line) { Log(line); },
        [this](const std::string& address) {
            // Shown after the datagrams are handled, not inside the socket's notification.
            QTimer::singleShot(0, this, [this, address] { showDuplicateReceiverNotice(address); });
        });

    // 9. (The application lists live in the core.) 10. The settings, then the label of the
    // command line.
    LoadSettings();
    if (!cmd_.NewLabel.empty())
        SetLocalName(cmd_.NewLabel);

    // 11. A virtual machine may not carry the pointer and the keys faithfully.
    if (settings_.ShowVMWarn() && d_.insideVirtualMachine()) {
        const CheckBoxDlgResult r =
            d_.ui.CheckBoxDialog(q(appTitle_), q(Text(kTextVirtualMachine)), DlgButtons({dbOK}),
                                 q(Text(kTextDontShowAgain)));
        settings_.setShowVMWarn(!r.checked);
        if (closedDuringStart())
            return false;
    }

    // 12 and 14. The core starts the input-capture thread (SetHook), the command server on
    // TCPPort and the client time-out timer.
    std::string error;
    if (!core_->Start(&error)) {
        if (core_->HookThreadId() == 0) {
            startResult_ = StartResult::HookFailed;
            errorBox(kTextHookFailed, DlgButtons({dbOK}));
            return false;
        }
        // The command port is taken: the receiver runs without senders until the port is
        // changed (the settings dialog) or freed; the core's time-out timer (and with it the
        // screen-saver watch) runs all the same.
        Log("TCP server could not start: " + error);
        std::fprintf(stderr, "Vellox Receiver: the command server could not start: %s\n",
                     error.c_str());
    }
    // 13. The UDP discovery server.
    startUdp();
    // 15. The session and the application in front.
    d_.platform.setForegroundChangedHandler(
        [this](const WindowInfo& w) { onForegroundChanged(w); });
    d_.platform.setSessionHandler([this](SessionEvent e) { onSessionEvent(e); });
    // 16. The tray icon with the icon and hint of the current status.
    core_->UpdateStatusIcon();
    UpdateTrayHint();
    tray_->Icon().setVisible(true);
    // 17. The delayed start tasks (the time-out timer runs already).
    delayTimer_->start();
    // 18 and 19. The debug log and its start block.
    if (cmd_.doDebug)
        activateDebugLog();
    writeStartBlock();
    return true;
}

bool TVXRecvMain::closedDuringStart() {
    if (!AppTerminating)
        return false;
    startResult_ = StartResult::Closed;
    return true;
}

void TVXRecvMain::ParseCommandLine() {
    cmd_ = ParseRecvCommandLine(d_.args);
}

void TVXRecvMain::TranslateUI() {
    const std::string suffix = Text(kTextTitleSuffix);
    appTitle_ = std::string(kAppName) + " " + (suffix.empty() ? "Receiver" : suffix);
    QGuiApplication::setApplicationDisplayName(q(appTitle_));
    // The check-box dialog's buttons speak the interface language (texts 300 to 306); a text
    // the file lacks keeps the caption there is.
    LoadDlgButtonCaptions([this](int n) {
        const std::string t = Text(n);
        return t.empty() ? DlgButtonCaptions()[static_cast<size_t>(n - 300)].toStdString() : t;
    });
    TranslateForm(uiLanguage_, &tray_->Menu());
    UpdateTrayHint();
}

void TVXRecvMain::AllFormsCreated() {
    // The control panel takes DoHidden, Expanded and its bounds from here and opens
    // when it was open at the last exit; it is not part of this program yet.
    formsCreated_ = true;
}

// ---- shut-down ----

void TVXRecvMain::Close() {
    if (AppTerminating)
        return;
    // FormClose: nothing is rebuilt from here on; the command server stops and the messages
    // its connections still owe are handled for at most 1000 ms (ReceiverCore::Close), which
    // also ends the input-capture thread.
    AppTerminating = true;
    delayTimer_->stop();
    animTimer_->stop();
    if (udp_)
        udp_->Deactivate();
    if (core_)
        core_->Close();
    // Open menus and dialogs close (their callers go on to the end), then the event loop is
    // left.
    d_.ui.CloseModalDialogs();
    if (OnClosed)
        OnClosed();
}

void TVXRecvMain::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    if (!AppTerminating) {
        // A start-up that was refused ends here without FormClose.
        AppTerminating = true;
        delayTimer_->stop();
        animTimer_->stop();
        if (udp_)
            udp_->Deactivate();
        if (core_)
            core_->Close();
    }
    // The highest sender version seen is kept by the core; it goes to the file too.
    if (core_)
        settings_.setMaxSenderVersion(
            std::max(settings_.MaxSenderVersion(), core_->Settings().MaxSenderVersion));
    settings_.SaveSettings(settingsFile_);
    d_.platform.setSessionHandler(nullptr);
    d_.platform.setForegroundChangedHandler(nullptr);
    // WM_QUIT went to the input-capture thread in Close; it must be gone before the queue it
    // posts to.
    if (core_ && core_->HookThreadId() != 0 && d_.joinCapture)
        d_.joinCapture(core_->HookThreadId());
    pump_.reset();
    core_.reset();  // the cursor registry and its windows go with it
    tray_->Icon().setVisible(false);
    if (cursorsPrepared_ && d_.cursorResources) {
        d_.cursorResources->DoneCursors();
        cursorsPrepared_ = false;
    }
}

// ---- messages ----

intptr_t TVXRecvMain::handleMessage(const Message& m) {
    switch (m.msg) {
        case WM_NULL:
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_COPYDATA: {
            const auto* rec = dynamic_cast<const CopyDataRec*>(m.payload.get());
            if (!rec)
                return 0;
            if (rec->dwData == kCopyDataDebug) {
                cmd_.doDebug = true;
                activateDebugLog();
                return 1;
            }
            if (rec->dwData == kCopyDataLabel) {
                SetLocalName(rec->text);
                return 1;
            }
            return 0;
        }
        case WM_WTSSESSION_CHANGE: {
            const int code = static_cast<int>(m.wParam);
            Log(SessionChangeText(code));
            if (const auto tmp = SessionTmpDisabled(code); tmp && core_)
                core_->SetTmpDisabled(*tmp);
            return 0;
        }
        default:
            return core_ ? core_->handleMessage(m) : 0;
    }
}

int32_t TVXRecvMain::HandOver(const HandOverRequest& request) {
    if (request.kind == HandOverRequest::Close) {
        // Like "Exit"; after the reply has left.
        if (!AppTerminating)
            QTimer::singleShot(0, this, [this] { Close(); });
        return 0;
    }
    auto rec = std::make_shared<CopyDataRec>();
    rec->dwData = request.number;
    rec->text = request.text;
    return static_cast<int32_t>(handleMessage({WM_COPYDATA, 0, 0, rec}));
}

// ---- properties ----

int TVXRecvMain::Status() const {
    return core_ ? core_->Status() : 0;
}
bool TVXRecvMain::ServerDisabled() const {
    return core_ && core_->ServerDisabled();
}
void TVXRecvMain::SetServerDisabled(bool v) {
    // Through the setting "AllowRemoteCursors", which carries it to the core (and the file).
    settings_.setServerDisabled(v);
}
bool TVXRecvMain::AppDisabled() const {
    return core_ && core_->AppDisabled();
}
void TVXRecvMain::SetAppDisabled(bool v) {
    if (core_)
        core_->SetAppDisabled(v);
}
bool TVXRecvMain::ManuallyDisabled() const {
    return Status() == ssDisabled || AppDisabled();
}
bool TVXRecvMain::IsDiabled() const {
    return core_ && core_->IsDiabled();
}
bool TVXRecvMain::TmpDisabled() const {
    return core_ && core_->TmpDisabled();
}
bool TVXRecvMain::ScrDisabled() const {
    return core_ && core_->ScrDisabled();
}
int TVXRecvMain::ClientsCount() const {
    return core_ ? core_->ClientsCount() : 0;
}
int TVXRecvMain::ConnectCount() const {
    return core_ ? core_->ConnectCount() : 0;
}
bool TVXRecvMain::AnimTimerActive() const {
    return animTimer_->isActive();
}
bool TVXRecvMain::DelayTimerActive() const {
    return delayTimer_->isActive();
}

// ---- tray ----

void TVXRecvMain::TrayMouseUp(int modifierState, const QPoint& pos) {
    if (AppTerminating || !core_)
        return;
    switch (TrayClickActionFor(modifierState)) {
        case TrayClickAction::ToggleDisabled: {
            const DisableSwitches now{ServerDisabled(), AppDisabled()};
            const DisableSwitches next = AfterCtrlClick(now);
            if (next.serverDisabled != now.serverDisabled)
                SetServerDisabled(next.serverDisabled);
            if (next.appDisabled != now.appDisabled)
                SetAppDisabled(next.appDisabled);
            break;
        }
        case TrayClickAction::ControlPanel:
            // Opens the control panel as its menu entry does (not yet part of the
            // program).
            break;
        case TrayClickAction::CursorOptions:
            // Opens the cursor options dialog as "Change cursor label" does (not
            // yet part of the program).
            break;
        case TrayClickAction::Menu:
            // While the menu is open the receiver's own interface is in front.
            core_->SetTrayPopupVisible(true);
            d_.ui.PopupMenu(tray_->Menu(), pos);
            if (core_)
                core_->SetTrayPopupVisible(false);
            break;
    }
}

void TVXRecvMain::About1Click() {
    if (AppTerminating || d_.ui.DialogOpen())
        return;
    d_.ui.ShowAbout(q(GetTitleWithVersion(appTitle_)));
}

void TVXRecvMain::Help1Click() {
    ShowHelp(QString());
}

void TVXRecvMain::ShowHelp(const QString& keyword) {
    if (help_)
        help_->Open(keyword);
}

void TVXRecvMain::Disable1Click() {
    if (AppTerminating || !core_)
        return;
    const DisableSwitches now{ServerDisabled(), AppDisabled()};
    const DisableSwitches next = AfterDisableItem(now);
    if (next.appDisabled != now.appDisabled)
        SetAppDisabled(next.appDisabled);
    if (next.serverDisabled != now.serverDisabled)
        SetServerDisabled(next.serverDisabled);
}

void TVXRecvMain::StatusChanged(int /*status*/) {
    // Every status change ends the icon animation first.
    animTimer_->stop();
}

void TVXRecvMain::UpdateStatusIcon() {
    const int status = Status();
    const RecvStatusIcon icon = RecvIconForStatus(status, IsDiabled());
    tray_->LoadIcon(q(icon.name));
    if (icon.animate) {
        animIndex_ = 0;
        animTimer_->start();
    }
    tray_->Disable1->setChecked(DisableItemChecked(status, AppDisabled()));
    // The control panel entry is offered only while remote cursors are not switched off by
    // hand (and once the control panel exists, which is closed when they are).
    constexpr bool kControlPanelAvailable = false;
    tray_->ControlPanelitem->setVisible(kControlPanelAvailable && !ManuallyDisabled());
}

void TVXRecvMain::AnimTimerTimer() {
    animIndex_ = RecvNextAnimIndex(animIndex_);
    tray_->LoadIcon(q(RecvAnimIconName(animIndex_)));
}

void TVXRecvMain::UpdateTrayHint() {
    if (AppTerminating || !core_)
        return;
    RecvHintFacts facts;
    facts.titleWithVersion = GetTitleWithVersion(appTitle_);
    facts.status = Status();
    facts.localAddresses = ipMon_ ? ipMon_->Addresses() : std::vector<std::string>{};
    facts.tcpPort = tcpPort();
    facts.clientsCount = ClientsCount();
    facts.cursorCount = core_->VC().CursorCount();
    tray_->Icon().setHint(q(RecvTrayHint(facts, [this](int n) { return Text(n); })));
}

void TVXRecvMain::SyncClientRow(int /*index*/) {
    // The control panel's row of this client (not yet part of the program).
}

void TVXRecvMain::Log(const std::string& line) {
    d_.debugLog.Add(line);
}

// ---- timers ----

void TVXRecvMain::DelayTimerTimer() {
    delayTimer_->stop();
    if (AppTerminating)
        return;
    // CheckUpdateDue belongs here once the online updates are part of the program.
    // The announcement tells other receivers on the network that this one started.
    if (udp_)
        udp_->Broadcast(kDiscoveryAnnouncement, d_.announcementPort);
}

void TVXRecvMain::TimeoutTimerTimer() {
    if (core_)
        core_->TimeoutTimerTick();
}

// ---- settings ----

ReceiverSettings TVXRecvMain::coreSettings() const {
    ReceiverSettings s = core_ ? core_->Settings() : ReceiverSettings{};
    s.TCPPort = settings_.TCPPort();
    // The core raises the highest sender version as senders report theirs.
    s.MaxSenderVersion = std::max(s.MaxSenderVersion, settings_.MaxSenderVersion());
    s.InstallSenderVersion = settings_.InstallSenderVersion();
    s.doBlockSettings = settings_.BlockSettings();
    s.doCanClick = settings_.CanClick();
    s.doCanKeys = settings_.CanKeys();
    s.MultiKeys = settings_.MultiKeys();
    s.MasterFont = settings_.OverrideFontSize();
    s.FontSize = settings_.FontSize();
    s.BlockedApps = settings_.BlockedApps();
    s.AllowedApps = settings_.AllowedApps();
    s.TempDir = folders_.TempDir;
    return s;
}

int TVXRecvMain::tcpPort() const {
    if (core_ && core_->Server().active())
        return core_->Server().port();
    return core_ ? core_->Settings().TCPPort : settings_.TCPPort();
}

void TVXRecvMain::syncCoreSettings() {
    if (core_)
        core_->ApplySettings(coreSettings());
}

void TVXRecvMain::LoadSettings() {
    SettingsLoaded = true;
    ReceiverSettingsFile::LoadContext ctx;
    const std::string localeHex = d_.localeLanguageIdHex();
    ctx.defaultLanguage = LanguageSettingDefault(
        localeHex, [this](int langId) { return uiLanguage_.IndexOfLangID(langId); });
    ctx.now = d_.clock.wallNow();
    const Rect desk = d_.platform.virtualDesktop();
    ctx.desktopRight = desk.right;
    ctx.desktopTop = desk.top;
    loadingSettings_ = true;
    settings_.LoadSettings(settingsFile_, folders_, ctx);
    loadingSettings_ = false;
    syncCoreSettings();
    applyLocalCursor();
}

void TVXRecvMain::onSettingChanged(ReceiverSettingsFile::Setting setting, bool changed) {
    using S = ReceiverSettingsFile::Setting;
    switch (setting) {
        case S::ServerDisabled:
            if (core_)
                core_->SetServerDisabled(settings_.ServerDisabled());
            break;
        case S::Exclusive:
            doExclusive = settings_.Exclusive();
            break;
        case S::TCPPort:
            // A running server moves to the new port; before the start the port is taken
            // from the settings.
            if (changed && core_ && core_->Server().active()) {
                core_->SetTCPPort(settings_.TCPPort());
                UpdateTrayHint();
            }
            break;
        case S::UDPPort:
            if (changed && udp_ && udp_->Active())
                startUdp();
            break;
        case S::LocalName:
        case S::LocalColor:
        case S::LocalFontSize:
            if (!loadingSettings_)
                applyLocalCursor();
            break;
        case S::InterfaceLanguage:
            setInterfaceLanguage(settings_.InterfaceLanguage());
            break;
        case S::BlockSettings:
        case S::CanClick:
        case S::CanKeys:
        case S::OverrideFontSize:
        case S::FontSize:
        case S::MultiKeys:
        case S::BlockedApps:
        case S::AllowedApps:
        case S::MaxSenderVersion:
        case S::InstallSenderVersion:
            if (!loadingSettings_)
                syncCoreSettings();
            break;
        default:
            break;
    }
}

void TVXRecvMain::applyLocalCursor() {
    // The local cursor shows the label with its environment references expanded; the setting
    // keeps them as written.
    if (!core_)
        return;
    TVirtualCursors& vc = core_->VC();
    vc.ChangeCursorProps(0, ExpandEnvText(settings_.LocalName()), settings_.LocalColor(),
                         settings_.LocalFontSize());
    vc.UpdateLocalCursor();
}

void TVXRecvMain::setInterfaceLanguage(int value) {
    const int before = uiLanguage_.CurrentLanguage();
    if (value > 0) {
        uiLanguage_.SetCurrentLanguage(value - 1);
        isDefaultLanguage_ = false;
    } else {
        // The language of the user's locale, if the file has it; else the current one stays.
        const int fromLocale = LanguageSettingDefault(d_.localeLanguageIdHex(), [this](int langId) {
            return uiLanguage_.IndexOfLangID(langId);
        });
        if (fromLocale > 0)
            uiLanguage_.SetCurrentLanguage(fromLocale - 1);
        isDefaultLanguage_ = true;
    }
    if (formsCreated_ && uiLanguage_.CurrentLanguage() != before)
        TranslateUI();
}

bool TVXRecvMain::startUdp() {
    QString error;
    if (udp_->Activate(settings_.UDPPort(), &error))
        return true;
    Log("UDP server could not start: " + error.toStdString());
    std::fprintf(stderr, "Vellox Receiver: the discovery server could not use UDP port %d: %s\n",
                 settings_.UDPPort(), error.toStdString().c_str());
    return false;
}

// ---- monitors ----

void TVXRecvMain::onSessionEvent(SessionEvent e) {
    handleMessage({WM_WTSSESSION_CHANGE, static_cast<intptr_t>(e), 0, nullptr});
}

void TVXRecvMain::onForegroundChanged(const WindowInfo& w) {
    if (!core_)
        return;
    core_->SetForegroundWindow(w);
    // The receiver's own windows do not count: ActiveAppName keeps naming the last program of
    // another process.
    if (w.ownInterface || (d_.ownPid != 0 && w.pid == d_.ownPid))
        return;
    const std::string program = w.pid > 0 ? d_.platform.programOfProcess(w.pid) : std::string();
    std::string line;
    if (foreground_.OnForeground(w.id, program, &line)) {
        core_->SetActiveAppName(foreground_.ActiveAppName());
        Log(line);
    }
}

void TVXRecvMain::showDuplicateReceiverNotice(const std::string& address) {
    // One notice at a time: while it is open, further announcements are only answered.
    if (noticeOpen_ || AppTerminating || !settings_.ShowMultRec())
        return;
    noticeOpen_ = true;
    const CheckBoxDlgResult r = d_.ui.CheckBoxDialog(
        q(Text(kTextDuplicateCaption)), q(RecvFormatText(Text(kTextDuplicateReceiver), {address})),
        DlgButtons({dbOK}), q(Text(kTextDontShowAgain)));
    settings_.setShowMultRec(!r.checked);
    noticeOpen_ = false;
}

// ---- debug log ----

void TVXRecvMain::activateDebugLog() {
    // Without a log folder the log stays off.
    if (!folders_.LogBaseDir.empty())
        ActivateDebugLog(d_.debugLog, d_.clock, folders_.LogBaseDir, kReceiverLogPattern);
}

void TVXRecvMain::writeStartBlock() {
    WriteLogStartBlock(d_.debugLog, appTitle_, GetFileVersionText(d_.programFile),
                       GetOSDescription(), static_cast<int>(d_.platform.monitors().size()),
                       d_.platform.virtualDesktop());
}

int TVXRecvMain::errorBox(int textNumber, TDlgButtons buttons) {
    return d_.ui.MessageBox(q(appTitle_), q(Text(textNumber)), RecvUserInterface::Icon::Error,
                            buttons);
}

}  // namespace vx
