#include "sender/app/TVXSendMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/posix/InstanceLock.h"
#include "sender/app/FileSignature.h"
#include "shared/CursorResources.h"
#include "shared/InputSynthesis.h"
#include "shared/LocaleLanguage.h"
#include "shared/Shortcut.h"
#include "shared/StatusRules.h"
#include "shared/SystemHelpers.h"
#include "shared/VersionHelpers.h"
#include "shared/ui/AboutBox.h"
#include "shared/ui/CheckBoxDlg.h"
#include "shared/ui/FormTranslator.h"
#include "shared/ui/HelpLookup.h"
#include "shared/ui/QtLabelPainter.h"
#include "shared/ui/QtMessagePump.h"
#include "shared/ui/StatusIconImages.h"

namespace vx {

namespace {

constexpr const char* kReceiverLockName = "Vellox_Receiver";
constexpr const char* kSenderChannelName = "Vellox_Sender";
constexpr const char* kHelpKeyword = "sender";
constexpr const char* kNoTrayHostText =
    "No notification area is available: the program runs without its tray icon.";

// Built-in captions of the tray menu (the language replaces them by tag).
struct MenuEntry {
    int tag;
    const char* caption;
};
constexpr MenuEntry kAbout{900, "&About"};
constexpr MenuEntry kHelp{901, "Help"};
constexpr MenuEntry kDisable{902, "Disable"};
constexpr MenuEntry kEnable{906, "Enable"};
constexpr MenuEntry kChangeLabel{903, "Change cursor label"};
constexpr MenuEntry kPreferences{904, "&Settings"};
constexpr MenuEntry kExit{905, "&Exit"};

std::string ProductWebBase() {
    return kProductWebSite;
}

}  // namespace

TVXSendMain::TVXSendMain(SenderStartOptions options, QObject* parent)
    : QObject(parent), opts_(std::move(options)), DebugLog_(clock_) {
    setObjectName(QStringLiteral("TVXSendMain"));
    UILanguage.SetAppName(kAppName);
    UILanguage.SetErrorHandler([this](const std::string& message) {
        if (opts_.dialogs)
            opts_.dialogs->MessageBox(appTitle_, message, SenderDialogs::Buttons::Ok,
                                      SenderDialogs::Icon::Error, false);
    });
    settingsFile_ = std::make_unique<SettingsFile>(fs_);
    settings_.SetOnChange(
        [this](SenderSettings::Setting id, bool changed) { OnSettingChanged(id, changed); });
    settings_.SetOnSaveError([this](const std::string& reason) {
        if (opts_.dialogs)
            opts_.dialogs->MessageBox(T(4), T(57) + "\r" + reason, SenderDialogs::Buttons::Ok,
                                      SenderDialogs::Icon::Warning, false);
    });
    queue_.setHandler([this](const Message& m) { return handleMessage(m); });
    pump_ = std::make_unique<QtMessagePump>(queue_);

    AnimTimer = new QTimer(this);
    AnimTimer->setInterval(kAnimIntervalMs);
    connect(AnimTimer, &QTimer::timeout, this, [this] { AnimTimerTick(); });
    TimeoutTimer = new QTimer(this);
    TimeoutTimer->setInterval(kTimeoutIntervalMs);
    connect(TimeoutTimer, &QTimer::timeout, this, [this] { TimeoutTimerTick(); });
    CreateTray();
}

TVXSendMain::~TVXSendMain() {
    FormDestroy();
    handOver_.reset();
    core_.reset();
    pump_.reset();
    queue_.close();
    delete TrayMenu;
}

void TVXSendMain::CreateTray() {
    Tray = new TTrayIconEx(this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->OnMouseUp = [this](TrayButton, Qt::KeyboardModifiers, QPoint pos) {
        TrayClick(opts_.platform ? GetModifierState(*opts_.platform) : 0, pos);
    };
    Tray->OnNoTrayHost = [this] {
        noTrayHost_ = true;
        std::fprintf(stderr, "%s: %s\n", appTitle_.c_str(), kNoTrayHostText);
        LogNoTrayHost();
    };

    TrayMenu = new QMenu();
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    const auto add = [this](const char* name, const MenuEntry& e) {
        QAction* a = TrayMenu->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromUtf8(name));
        SetTag(a, e.tag);
        return a;
    };
    About1 = add("About1", kAbout);
    Help1 = add("Help1", kHelp);
    TrayMenu->addSeparator();
    Disable1 = add("Disable1", kDisable);
    ChangeCursorLabelItem = add("ChangeCursorLabelItem", kChangeLabel);
    Preferences1 = add("Preferences1", kPreferences);
    TrayMenu->addSeparator();
    Exit1 = add("Exit1", kExit);

    connect(About1, &QAction::triggered, this, [this] { ShowAbout(); });
    connect(Help1, &QAction::triggered, this, [this] { ShowHelp(kHelpKeyword); });
    connect(Disable1, &QAction::triggered, this, [this] { SetClientDisabled(!ClientDisabled()); });
    // The settings dialog and the cursor options dialog are not part of this program yet:
    // their entries stay hidden (UpdateMenuVisibility), so they have no action.
    connect(Exit1, &QAction::triggered, this, [this] { Later([this] { Close(); }); });
    About = std::make_unique<TAbout>();
}

// ---------------------------------------------------------------------------------------------
// Start-up

int TVXSendMain::ShowStartupFailure(StartupFailure f) {
    const bool yesNo = f == StartupFailure::ReceiverRunning;
    const int r = opts_.dialogs->MessageBox(
        appTitle_, T(static_cast<int>(f)),
        yesNo ? SenderDialogs::Buttons::YesNo : SenderDialogs::Buttons::Ok,
        SenderDialogs::Icon::Error, true);
    if (yesNo && r == mrYes)
        ShowHelp(kHelpKeyword);
    return r;
}

bool TVXSendMain::FormCreate() {
    // 1. State.
    update_ = UpdateState{};
    fSessionLocked = fScreenRunning = false;
    InfoShown_ = false;

    // 2. The interface language beside the program; the locale's language until the settings
    // choose one (the start-up messages already speak it).
    const std::string programDir = DirectoryOf(opts_.programFile);
    UILanguage.SetSource(JoinPath(programDir, kSenderLanguageFile));
    ApplyInterfaceLanguage(0);

    // 3. A receiver on this computer: the two cannot run side by side.
    // 4. The input-capture component must be the version this program speaks to.
    const StartupFailure early = EarlyStartupCheck(
        InstanceLock::isHeld(kReceiverLockName, opts_.runtimeDir),
        opts_.capture ? opts_.capture->version() : std::string(), kInputCaptureVersion);
    if (early != StartupFailure::None) {
        ShowStartupFailure(early);
        return false;
    }

    // 5.-6. The user's own pointers are saved before anything replaces them.
    AnimIndex_ = 0;
    painter_ = std::make_unique<QtLabelPainter>();
    cursors_ = std::make_unique<CursorResources>(*opts_.platform, painter_.get());
    cursors_->InitCursors();
    cursorsSaved_ = true;

    // 7. Command line, folders, settings.
    cl_ = ParseCommandLine(opts_.args);
    doDebug_ = cl_.doDebug;
    doNoTray_ = cl_.doNoTray;
    doNoOpts_ = cl_.doNoOpts;
    doNoChangeLabel_ = cl_.doNoChangeLabel;
    pendingClientDisabled_ = cl_.ClientDisabled.value_or(false);
    pendingKeysDisabled_ = cl_.KeysDisabled.value_or(false);
    InitDataFolders();
    LoadSettings();
    ApplyCommandLineOverrides(cl_, settings_);

    SenderCoreSettings cs;
    cs.SwitchOnSide = static_cast<MonitorSide>(settings_.MonitorSide());
    cs.SwitchSpeed = settings_.SwitchSpeed();
    cs.SwitchTime = settings_.SwitchTime();
    cs.SwitchDistance = settings_.SwitchDistance();
    cs.MouseSense = settings_.MouseSense();
    cs.AbsolutePos = settings_.AbsolutePos();
    cs.CursorName = settings_.CursorName();
    cs.CursorColor = settings_.CursorColor();
    cs.CursorFontSize = settings_.CursorFontSize();
    cs.LocalAddress = cl_.BindAddress;
    cs.TempDir = folders_.TempDir;
    if (opts_.connectPauseMs >= 0)
        cs.ConnectPauseMs = opts_.connectPauseMs;
    cs.ThreadLog = [this](const std::string& line) { DebugLog_.Add(line); };
    core_ = std::make_unique<SenderCore>(*opts_.platform, *opts_.capture, clock_, queue_, *this,
                                         std::move(cs));
    core_->SetKeysDisabled(pendingKeysDisabled_);
    if (pendingClientDisabled_)
        SetClientDisabled(true);
    core_->SetSwitchKey(static_cast<uint16_t>(settings_.SwitchKey()));

    // 8. Menu.
    fCanChangeCursor = true;
    UpdateMenuVisibility();

    // 9. A virtual machine may not pass pointer and keys on faithfully.
    if (settings_.ShowVMWarn() && (IsInsideVMware() || IsInsideVirtualPC())) {
        const CheckBoxDlgResult r =
            opts_.dialogs->CheckBoxNotice(appTitle_, T(68), DlgButtons({dbOK}), T(200));
        settings_.setShowVMWarn(!r.checked);
        if (closing_)
            return false;  // closed while the notice was open
    }

    // 11. The input-capture thread.
    HookThreadId_ = opts_.capture->setHook(&queue_);
    if (HookThreadId_ == 0) {
        ShowStartupFailure(StartupFailure::SetHookFailed);
        return false;
    }
    core_->SetHookThreadId(HookThreadId_);

    // 12. Session notifications arrive as the session-change message.
    opts_.platform->setSessionHandler([this](SessionEvent e) {
        queue_.postMessage(Message{WM_WTSSESSION_CHANGE, static_cast<intptr_t>(e), 0, nullptr});
    });

    // 13. The debug log.
    if (doDebug_ && ActivateDebugLog(DebugLog_, clock_, folders_.LogBaseDir, kSenderLogPattern)) {
        const std::vector<Monitor> mons = opts_.platform->monitors();
        WriteLogStartBlock(DebugLog_, appTitle_, GetFileVersionText(opts_.programFile),
                           GetOSDescription(), static_cast<int>(mons.size()),
                           opts_.platform->virtualDesktop());
    }
    LogNoTrayHost();

    // 14. The capture thread learns the hotkey.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    opts_.capture->postThreadMessage(HookThreadId_, MSG_CAPTURE_SET_HOTKEY,
                                     static_cast<intptr_t>(core_->SwitchKey()), 0);

    created_ = true;
    TranslateUI();

    // 15.-17. Connect and keep the connection going.
    UpdateTrayHint();
    Log("FormCreate: Connect");
    ConnectToReceiver();
    TimeoutTimer->start();
    return true;
}

void TVXSendMain::InitDataFolders() {
    FolderEnvironment* env = opts_.folderEnvironment;
    if (!env) {
        ownEnv_ = std::make_unique<FolderEnvironment>(FolderEnvironment::System(fs_));
        env = ownEnv_.get();
    }
    folders_ = vx::InitDataFolders(ProgramKind::Sender, opts_.programFile, opts_.args, *env);
}

void TVXSendMain::LoadSettings() {
    SenderSettings::LoadContext ctx;
    ctx.defaultLanguage = LanguageSettingDefault(
        LocaleLanguageIdHex(), [this](int id) { return UILanguage.IndexOfLangID(id); });
    settings_.LoadSettings(*settingsFile_, folders_, ctx);
}

bool TVXSendMain::SaveSettings() {
    return settings_.SaveSettings(*settingsFile_);
}

void TVXSendMain::OnSettingChanged(SenderSettings::Setting id, bool changed) {
    using S = SenderSettings::Setting;
    if (id == S::InterfaceLanguage) {
        ApplyInterfaceLanguage(settings_.InterfaceLanguage());
        return;
    }
    if (!core_)
        return;
    switch (id) {
        case S::MouseSense:
            core_->SetMouseSense(settings_.MouseSense());
            break;
        case S::SwitchTime:
            core_->SetSwitchTime(settings_.SwitchTime());
            break;
        case S::SwitchKey:
            core_->SetSwitchKey(static_cast<uint16_t>(settings_.SwitchKey()));
            break;
        case S::AbsolutePos:
            core_->SetAbsolutePos(settings_.AbsolutePos());
            break;
        case S::MonitorSide:
            core_->SetMonitorSide(static_cast<MonitorSide>(settings_.MonitorSide()));
            break;
        case S::SwitchSpeed:
            core_->SetSwitchSpeed(settings_.SwitchSpeed());
            break;
        case S::SwitchDistance:
            core_->SetSwitchDistance(settings_.SwitchDistance());
            break;
        case S::CursorName:
            core_->SetCursorName(settings_.CursorName());
            break;
        case S::CursorColor:
            core_->SetCursorColor(settings_.CursorColor());
            break;
        case S::CursorFontSize:
            core_->SetCursorFontSize(settings_.CursorFontSize());
            break;
        case S::ServerIP:
        case S::TCPPort:
        case S::AutoConnect:
            if (changed)
                UpdateTrayHint();
            break;
        default:
            break;
    }
}

void TVXSendMain::ApplyInterfaceLanguage(int value) {
    const int before = UILanguage.CurrentLanguage();
    if (value > 0) {
        UILanguage.SetCurrentLanguage(value - 1);
    } else if (UILanguage.LanguageCount() > 0) {
        int lang = PrimaryLanguageOfLocale(UserLocaleName());
        if (lang == 0)
            lang = 9;
        const int index = UILanguage.IndexOfLangID(lang);
        UILanguage.SetCurrentLanguage(index >= 0 ? index : 0);
    }
    if (created_ && UILanguage.CurrentLanguage() != before)
        TranslateUI();
}

void TVXSendMain::TranslateUI() {
    const std::string word = T(511);
    appTitle_ = std::string(kAppName) + " " + (word.empty() ? std::string("Sender") : word);
    QCoreApplication::setApplicationName(QString::fromStdString(appTitle_));
    TranslateShortcutNames(UILanguage);
    LoadDlgButtonCaptions([this](int n) { return T(n); });
    TranslateForm(UILanguage, TrayMenu);
    if (About)
        About->Translate([this](int n) { return T(n); });
    UpdateTrayHint();
}

// ---------------------------------------------------------------------------------------------
// Shut-down

void TVXSendMain::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    TimeoutTimer->stop();
    AnimTimer->stop();
    SaveSettings();
    if (core_)
        core_->SetSwitchKey(0);
    if (created_)
        opts_.platform->setSessionHandler(nullptr);
    if (core_) {
        core_->DeactivateRemoteCursor(false);
        core_->DisconnectFromReceiver();
    }
    if (HookThreadId_ != 0)
        opts_.capture->postThreadMessage(HookThreadId_, WM_QUIT, 0, 0);
    // The user's own pointers come back however far the start got, also in remote mode.
    if (cursorsSaved_)
        cursors_->DoneCursors();
    cursorsSaved_ = false;
    handOver_.reset();
    Tray->setVisible(false);
}

void TVXSendMain::Close() {
    if (closing_)
        return;
    closing_ = true;
    FormDestroy();
    emit Closed();
}

// ---------------------------------------------------------------------------------------------
// Hand-over

bool TVXSendMain::StartHandOver() {
    handOver_ = std::make_unique<HandOverServer>(kSenderChannelName, opts_.runtimeDir);
    handOver_->setHandler([this](const HandOverRequest& r) { return HandleHandOver(r); });
    return handOver_->listen();
}

int32_t TVXSendMain::HandleHandOver(const HandOverRequest& request) {
    if (request.kind == HandOverRequest::Close) {
        // Answered first; the close follows on the next turn of the loop, in the same order
        // as the menu's "Exit".
        Later([this] { Close(); });
        return 1;
    }
    if (closing_)
        return 0;
    HandleCopyData(request.number, request.text);
    return 1;
}

void TVXSendMain::HandleCopyData(uint32_t number, const std::string& text) {
    const HandOverAction a = DecideHandOver(number, text);
    switch (a.kind) {
        case HandOverKind::Ignore:
            break;
        case HandOverKind::Debug:
            doDebug_ = true;
            ActivateLogAtRunTime();
            break;
        case HandOverKind::ClientDisabled:
            SetClientDisabled(a.flag);
            break;
        case HandOverKind::KeysDisabled:
            SetKeysDisabled(a.flag);
            break;
        case HandOverKind::NoTray:
            doNoTray_ = a.flag;
            UpdateMenuVisibility();
            break;
        case HandOverKind::NoOpts:
            doNoOpts_ = true;
            UpdateMenuVisibility();
            break;
        case HandOverKind::NoChangeLabel:
            doNoChangeLabel_ = true;
            UpdateMenuVisibility();
            break;
        case HandOverKind::Port:
            // Takes effect at the next TimeoutTimer tick, which connects to the new address.
            settings_.setTCPPort(a.port);
            break;
        case HandOverKind::IP:
            settings_.setServerIP(a.text);
            break;
        case HandOverKind::Label:
            settings_.setCursorName(a.text);
            if (core_)
                core_->SendCursorChange();
            break;
    }
}

void TVXSendMain::ActivateLogAtRunTime() {
    if (!folders_.LogBaseDir.empty() &&
        ActivateDebugLog(DebugLog_, clock_, folders_.LogBaseDir, kSenderLogPattern))
        LogNoTrayHost();
}

// The missing notification area is told once on standard error when it is found, and once in
// the debug log as soon as the log is on (it may be switched on only later).
void TVXSendMain::LogNoTrayHost() {
    if (!noTrayHost_ || noTrayLogged_ || !DebugLog_.Active())
        return;
    noTrayLogged_ = true;
    DebugLog_.Add(kNoTrayHostText);
}

// ---------------------------------------------------------------------------------------------
// Properties

int TVXSendMain::Status() const {
    return core_ ? core_->Status() : csNotConnected;
}

bool TVXSendMain::ClientDisabled() const {
    return core_ ? core_->ClientDisabled() : pendingClientDisabled_;
}

void TVXSendMain::SetClientDisabled(bool v) {
    if (core_)
        core_->SetClientDisabled(v);  // leaves remote mode when disabling; rebuilds the hint
    else
        pendingClientDisabled_ = v;
    const MenuEntry& e = v ? kEnable : kDisable;
    SetTag(Disable1, e.tag);
    Disable1->setText(QString::fromStdString(UILanguage.GetCaption(e.tag, e.caption)));
    UpdateStatusIcon();
    UpdateTrayHint();
}

bool TVXSendMain::KeysDisabled() const {
    return core_ ? core_->KeysDisabled() : pendingKeysDisabled_;
}

void TVXSendMain::SetKeysDisabled(bool v) {
    if (core_)
        core_->SetKeysDisabled(v);
    else
        pendingKeysDisabled_ = v;
}

void TVXSendMain::SetNotCompatible(bool v) {
    if (v == update_.NotCompatible)
        return;
    update_.NotCompatible = v;
    UpdateStatusIcon();
    UpdateTrayHint();
}

void TVXSendMain::SetCanChangeCursor(bool v) {
    if (v == fCanChangeCursor)
        return;
    fCanChangeCursor = v;
    UpdateMenuVisibility();
}

// ---------------------------------------------------------------------------------------------
// Icon, hint, menu

void TVXSendMain::ShowIcon(const std::string& name) {
    const QIcon icon = LoadStatusIcon(QString::fromStdString(name));
    if (icon.isNull())
        return;  // the icon stays as it was
    Tray->setIcon(icon);
    iconName_ = name;
}

void TVXSendMain::UpdateStatusIcon() {
    const StatusIcon si = SenderStatusIcon(Status(), NotCompatible(), ClientDisabled());
    ShowIcon(si.name);
    if (si.animate) {
        AnimIndex_ = 0;
        AnimTimer->start();
    } else {
        AnimTimer->stop();
    }
}

void TVXSendMain::AnimTimerTick() {
    AnimIndex_ = NextAnimIndex(AnimIndex_);
    ShowIcon(SenderAnimIcon(AnimIndex_));
}

std::string TVXSendMain::HotkeyName() const {
    const uint16_t key = core_ ? core_->SwitchKey() : 0;
    return key == 0 ? std::string() : ShortcutToText(key, opts_.platform);
}

std::string TVXSendMain::GetStatusText() const {
    SenderHintInput in;
    in.status = Status();
    in.clientDisabled = ClientDisabled();
    in.notCompatible = NotCompatible();
    // Without the receiver search the sender always tries its configured address, so the
    // hint names that address rather than a search.
    in.autoConnect = false;
    in.serverIP = settings_.values().serverIP;
    in.tcpPort = settings_.values().tcpPort;
    if (core_) {
        in.lastIP = core_->LastIP();
        in.lastPort = core_->LastPort();
    }
    in.hotkeyName = HotkeyName();
    return SenderStatusText(in, [this](int n) { return T(n); });
}

void TVXSendMain::UpdateTrayHint() {
    if (!Tray)
        return;
    std::string hint = GetTitleWithVersion(appTitle_) + "\r" + GetStatusText();
    if (NotCompatible())
        hint += "\r" + T(609);
    Tray->setHint(QString::fromStdString(hint));
}

void TVXSendMain::UpdateMenuVisibility() {
    MenuInput in;
    in.canChangeCursor = fCanChangeCursor;
    in.doNoTray = doNoTray_;
    in.doNoChangeLabel = doNoChangeLabel_;
    in.doNoOpts = doNoOpts_;
    const MenuVisibility v = ComputeMenuVisibility(in);
    About1->setVisible(v.about);
    Help1->setVisible(v.help);
    Disable1->setVisible(v.disable);
    ChangeCursorLabelItem->setVisible(v.changeCursorLabel);
    Preferences1->setVisible(v.preferences);
    Exit1->setVisible(v.exit);
    if (v.trayIcon && iconName_.empty())
        UpdateStatusIcon();
    Tray->setVisible(v.trayIcon && !destroyed_);
}

void TVXSendMain::ShowBalloon(const std::string& text) {
    if (!Tray->Visible() || text.empty())
        return;
    Tray->setBalloonTitle(QString::fromStdString(GetTitleWithVersion(appTitle_)));
    Tray->setBalloonHint(QString::fromStdString(text));
    Tray->setBalloonTimeout(2000);
    Tray->ShowBalloonHint();
}

void TVXSendMain::TrayClick(int modifierState, QPoint pos) {
    switch (DecideTrayClick(modifierState, fCanChangeCursor, false, false)) {
        case TrayClickAction::ToggleClientDisabled:
            SetClientDisabled(!ClientDisabled());
            return;
        case TrayClickAction::OpenSettings:
        case TrayClickAction::OpenCursorOptions:
            return;  // not offered while these dialogs do not exist
        case TrayClickAction::ShowMenu:
            TrayMenu->popup(pos);
            return;
    }
}

void TVXSendMain::ShowAbout() {
    About->ShowAbout(QString::fromStdString(GetTitleWithVersion(appTitle_)));
}

void TVXSendMain::ShowHelp(const std::string& keyword) {
    const HelpLookup help(DirectoryOf(opts_.programFile), UILanguage);
    opts_.dialogs->OpenUrl(
        help.Address(QString::fromStdString(keyword)).toString(QUrl::FullyEncoded).toStdString());
}

void TVXSendMain::Later(std::function<void()> fn) {
    QTimer::singleShot(0, this, std::move(fn));
}

// ---------------------------------------------------------------------------------------------
// Connection

void TVXSendMain::ConnectToReceiver() {
    if (!core_)
        return;
    core_->ConnectToReceiver(settings_.ServerIP(), settings_.TCPPort());
    UpdateTrayHint();
}

void TVXSendMain::TimeoutTimerTick() {
    TimeoutTimer->stop();
    fScreenRunning = opts_.platform->screenSaverRunning();
    core_->SetScreenRunning(fScreenRunning);
    if (fScreenRunning) {
        Log("Screensaver running: DisConnect");
        core_->DeactivateRemoteCursor(false);
        core_->DisconnectFromReceiver();
    } else {
        ConnectToReceiver();
    }
    if (!closing_)
        TimeoutTimer->start();
}

void TVXSendMain::OnSessionChange(int code) {
    Log(SessionChangeText(code));
    switch (code) {
        case 2:
        case 4:
        case 7:
            fSessionLocked = true;
            core_->SetSessionLocked(true);
            core_->DeactivateRemoteCursor(false);
            core_->DisconnectFromReceiver();
            break;
        case 1:
        case 3:
        case 8:
            fSessionLocked = false;
            core_->SetSessionLocked(false);
            Log("Session unlocked: Connect");
            ConnectToReceiver();
            break;
        default:
            break;
    }
}

void TVXSendMain::OnRegistered() {
    // The receiver lets a newly registered sender change its label again.
    SetCanChangeCursor(true);
    UpdateTrayHint();
    if (InfoShown_ || !settings_.ShowBeginnerInfo())
        return;
    InfoShown_ = true;
    const std::optional<std::string> text = FirstConnectionHintText(
        settings_.MonitorSide(), HotkeyName(), [this](int n) { return T(n); });
    if (!text)
        return;
    Later([this, msg = *text] {
        const CheckBoxDlgResult r =
            opts_.dialogs->CheckBoxNotice(T(2), msg, DlgButtons({dbOK}), T(200));
        settings_.setShowBeginnerInfo(!r.checked);
    });
}

void TVXSendMain::OnConnectionEnded() {
    UpdateTrayHint();
}

void TVXSendMain::OnVersionResult(bool notCompatible, int reason) {
    const bool before = update_.NotCompatible;
    const VersionOutcome out = vx::OnVersionResult(update_, notCompatible, reason);
    if (out.notCompatibleChanged || before != update_.NotCompatible) {
        UpdateStatusIcon();
        UpdateTrayHint();
    }
    switch (out.question) {
        case VersionQuestion::None:
            break;
        case VersionQuestion::AskDownloadPage:
            Later([this] {
                if (opts_.dialogs->MessageBox(T(1), T(53), SenderDialogs::Buttons::YesNo,
                                              SenderDialogs::Icon::Question, false) == mrYes)
                    opts_.dialogs->OpenUrl(ProductWebBase() + "download.htm");
            });
            break;
        case VersionQuestion::WarnReceiverOld:
            Later([this] {
                opts_.dialogs->MessageBox(T(3), T(54), SenderDialogs::Buttons::Ok,
                                          SenderDialogs::Icon::Warning, false);
            });
            break;
    }
}

void TVXSendMain::OnUpdateQuestion() {
    const std::optional<int> question = vx::OnUpdateQuestion(update_);
    if (!question) {
        core_->Channel().msgEvent.set();
        return;
    }
    // The connection thread waits for the answer; the main thread does not.
    Later([this, q = *question] {
        const int r = opts_.dialogs->MessageBox(T(1), T(q), SenderDialogs::Buttons::YesNo,
                                                SenderDialogs::Icon::Question, false);
        update_.CanInstall = r == mrYes;
        if (core_)
            core_->Channel().msgEvent.set();
    });
}

void TVXSendMain::OnSetupResult(bool success) {
    const std::string file = JoinPath(folders_.TempDir, kSetupFileName);
    const bool exists = !folders_.TempDir.empty() && fs_.FileExists(file);
    switch (OnSetupFileResult(update_, success, exists)) {
        case SetupFileAction::Nothing:
            break;
        case SetupFileAction::CheckAndRun:
            Later([this, file] {
                const std::string key = JoinPath(DirectoryOf(opts_.programFile), kPublisherKeyFile);
                if (CheckFileSignature(file, key) != sigValid) {
                    // Never run a file whose origin cannot be proven; it stays where it is.
                    opts_.dialogs->MessageBox(T(4), T(52), SenderDialogs::Buttons::Ok,
                                              SenderDialogs::Icon::Warning, false);
                    return;
                }
                ShowBalloon(T(650));
                const LauncherCommand cmd = SenderLauncherCommand(DirectoryOf(opts_.programFile),
                                                                  folders_.TempDir, kSetupFileName);
                opts_.dialogs->StartProgram(cmd.program, cmd.args);
            });
            break;
        case SetupFileAction::AskDownloadPage:
            Later([this] {
                if (opts_.dialogs->MessageBox(T(1), T(51), SenderDialogs::Buttons::YesNo,
                                              SenderDialogs::Icon::Question, false) == mrYes)
                    opts_.dialogs->OpenUrl(ProductWebBase() + "download.htm");
            });
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

intptr_t TVXSendMain::handleMessage(const Message& m) {
    if (core_)
        return core_->handleMessage(m);
    return OtherMessage(m);
}

intptr_t TVXSendMain::OtherMessage(const Message& m) {
    if (!core_ || destroyed_) {
        // Nothing to do after shut-down; a waiting worker is answered 0 by the core.
        return 0;
    }
    switch (m.msg) {
        case MSG_TCP_REGISTERED:
            OnRegistered();
            break;
        case MSG_TCP_CONNECTION_ENDED:
            OnConnectionEnded();
            break;
        case MSG_TCP_LABEL_REFUSED:
            SetCanChangeCursor(m.wParam == 0);
            break;
        case MSG_TCP_VERSION_RESULT:
            OnVersionResult(m.wParam != 0, static_cast<int>(m.lParam));
            break;
        case MSG_TCP_UPDATE_QUESTION:
            OnUpdateQuestion();
            break;
        case MSG_TCP_CONSENT_QUERY:
            return update_.CanInstall ? 1 : 0;
        case MSG_TCP_SETUP_DOWNLOAD:
            ShowBalloon(T(651));
            break;
        case MSG_TCP_SETUP_RESULT:
            OnSetupResult(m.wParam != 0);
            break;
        case WM_WTSSESSION_CHANGE:
            OnSessionChange(static_cast<int>(m.wParam));
            break;
        default:
            break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// SenderUi

void TVXSendMain::ApplyBlankCursors() {
    if (cursors_ && cursorsSaved_)
        cursors_->ApplyBlankCursors();
}

void TVXSendMain::ResetSystemCursors() {
    if (cursors_ && cursorsSaved_)
        cursors_->ResetSystemCursors();
}

void TVXSendMain::CurIndChanged(int /*index*/, bool /*forced*/) {
    // The darkened screen of remote mode hangs here once it exists.
}

void TVXSendMain::StatusChanged(int status) {
    if (lastStatus_ == csRemote)
        AnimTimer->stop();
    lastStatus_ = status;
    UpdateStatusIcon();
    UpdateTrayHint();
}

void TVXSendMain::CursorNameChanged(const std::string& name) {
    settings_.setCursorName(name);
}

void TVXSendMain::Log(const std::string& text) {
    DebugLog_.Add(text);
}

}  // namespace vx
