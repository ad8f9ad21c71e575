// The receiver's main form on the simulated desktop, with a manual clock, a
// recording user interface and its files in a private folder tree: start-up checks and order,
// the status icons and their animation, the tray hint, tray clicks, the hand-over requests,
// session and foreground monitoring, the discovery server and the
// orderly end.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QCoreApplication>
#include <QHostAddress>
#include <QMenu>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/posix/InstanceLock.h"
#include "platform/sim/SimPlatform.h"
#include "receiver/SimCursorWindow.h"
#include "receiver/app/RecvTray.h"
#include "receiver/app/RecvUserInterface.h"
#include "receiver/app/TVXRecvMain.h"
#include "receiver/app/UdpDiscoveryServer.h"
#include "shared/CursorResources.h"
#include "shared/VersionHelpers.h"
#include "shared/ui/HelpLookup.h"
#include "unit/receiverapp/QtTestApp.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

fs::path repoRoot() {
    fs::path p = __FILE__;  // <root>/tests/unit/receiverapp/TVXRecvMainTest.cpp
    return p.parent_path().parent_path().parent_path().parent_path();
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct RecordingUI : RecvUserInterface {
    struct Box {
        QString caption;
        QString text;
        Icon icon = Icon::Error;
        TDlgButtons buttons = 0;
    };
    std::vector<Box> boxes;
    int boxAnswer = mrOk;
    std::vector<Box> notices;
    bool tickNotices = false;
    int menus = 0;
    QPoint menuPos;
    std::function<void()> duringMenu;
    std::vector<QString> abouts;
    bool dialogOpen = false;

    int MessageBox(const QString& caption, const QString& text, Icon icon,
                   TDlgButtons buttons) override {
        boxes.push_back({caption, text, icon, buttons});
        return boxAnswer;
    }
    CheckBoxDlgResult CheckBoxDialog(const QString& caption, const QString& text,
                                     TDlgButtons buttons, const QString& checkText) override {
        notices.push_back({caption, text + "|" + checkText, Icon::Information, buttons});
        if (duringNotice)
            duringNotice();
        return {mrOk, tickNotices};
    }
    void PopupMenu(QMenu&, const QPoint& pos) override {
        ++menus;
        menuPos = pos;
        if (duringMenu)
            duringMenu();
    }
    void ShowAbout(const QString& title) override { abouts.push_back(title); }
    bool DialogOpen() const override { return dialogOpen; }
    void CloseModalDialogs() override { ++dialogsClosed; }
    int dialogsClosed = 0;
    // Runs while a start-up notice is "open" (a close request can come then).
    std::function<void()> duringNotice;
};

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        test::OffscreenApp();
        root_ = fs::temp_directory_path() /
                ("vx_recvmain_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
        fs::create_directories(bin());
        fs::create_directories(root_ / "home" / "Desktop");
        fs::create_directories(root_ / "config" / "Vellox");
        fs::create_directories(root_ / "etc");
        fs::create_directories(root_ / "tmp");
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
        fs::copy_file(repoRoot() / "lang" / "vxrlang.lng", bin() / "vxrlang.lng");
        fs::create_directories(bin() / "docs" / "09");
        std::ofstream(bin() / "docs" / "09" / "manual.htm") << "<html></html>";
        env_ = {{"HOME", (root_ / "home").string()},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"XDG_CONFIG_DIRS", (root_ / "etc").string()},
                {"TMPDIR", (root_ / "tmp").string()}};
        // Free ports (the program's are 2048 and 1281); the per-user file is the one read.
        writeConfig("[Network]\nTCPPort=0\nUDPPort=0\n");
        sim.setSingleMonitor(1920, 1080, 40);
        sim.pointer = {960, 540};
        savedOpener_ = HelpLookup::UrlOpener();
        HelpLookup::UrlOpener() = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
    }
    void TearDown() override {
        form.reset();
        HelpLookup::UrlOpener() = savedOpener_;
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path bin() const { return root_ / "bin"; }
    std::string runtime() const { return (root_ / "rt").string(); }
    fs::path configFile() const { return root_ / "config" / "Vellox" / "config.ini"; }
    void writeConfig(const std::string& text) { std::ofstream(configFile()) << text; }

    void make() {
        TVXRecvMain::Deps d(sim, capture, factory, images, clock, ui, fileSystem, log);
        d.cursorResources = &resources;
        d.folderEnv.getEnv = [this](const std::string& n) {
            auto it = env_.find(n);
            return it == env_.end() ? std::string() : it->second;
        };
        d.folderEnv.isRemovable = [](const std::string&) { return false; };
        d.folderEnv.uid = 1000;
        d.programFile = (bin() / "Vellox_Receiver").string();
        d.args = args;
        d.runtimeDir = runtime();
        d.localAddresses = [this] { return addresses; };
        d.insideVirtualMachine = [this] { return insideVM; };
        d.localeLanguageIdHex = [this] { return localeHex; };
        d.ownPid = 4711;
        d.loopbackIsOwn = loopbackIsOwn;
        d.announcementPort = announcementPort;
        form = std::make_unique<TVXRecvMain>(std::move(d));
        form->OnClosed = [this] { ++closedCalls; };
    }
    bool start() {
        make();
        if (!form->FormCreate())
            return false;
        form->TranslateUI();
        form->AllFormsCreated();
        return true;
    }
    // The core's messages and the Qt events (sockets, queued calls) of the moment.
    void pump(int ms = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (form && form->Core())
                form->Core()->queue().processPending();
        } while (std::chrono::steady_clock::now() < end);
    }
    std::string line(const PeerConnection& p, const std::string& text) {
        const std::string r = form->Core()->Handler().handleLine(p, text).reply;
        form->Core()->queue().processPending();
        return r;
    }
    void registerPeer(const PeerConnection& p) {
        ASSERT_EQ(line(p, "CHANGECURSOR -1 255 Ann#32B ann host 10"), "400\r\n");
    }
    int addCursor(const PeerConnection& p) {
        const std::string r = line(p, "ADDCURSOR 50 50 0 0 0 0 3 100 0");
        return std::stoi(r.substr(0, 3)) - 901;
    }
    QString iconName() const { return form->Tray().IconName(); }
    QString hint() const { return form->Tray().Icon().Hint(); }
    std::string logText() {
        for (const auto& e : fs::recursive_directory_iterator(root_ / "home" / "Desktop"))
            if (e.is_regular_file())
                return readFile(e.path());
        return {};
    }

    SimPlatform sim;
    SimInputCapture capture;
    SimCursorWindowFactory factory{sim, &sim};
    RecordingPointerImages images;
    BoxLabelPainter painter;
    CursorResources resources{sim, &painter};
    ManualClock clock;
    RecordingUI ui;
    PosixFileSystem fileSystem;
    TLogger log{clock};
    std::vector<std::string> args;
    std::vector<std::string> addresses{"192.168.1.20", "169.254.7.7"};
    bool insideVM = false;
    std::string localeHex = "0409";
    bool loopbackIsOwn = true;
    int announcementPort = 1;  // nothing listens there
    std::unique_ptr<TVXRecvMain> form;
    std::vector<QUrl> opened;
    int closedCalls = 0;
    PeerConnection peerA{1, "10.0.0.2", "10.0.0.1"};
    PeerConnection peerB{2, "10.0.0.3", "10.0.0.1"};

  private:
    static inline int counter_ = 0;
    fs::path root_;
    std::map<std::string, std::string> env_;
    std::function<bool(const QUrl&)> savedOpener_;
};

}  // namespace

TEST_F(Shell, StartsWithTheIconAndHintOfAListeningReceiverAndTheMenuByTag) {
    ASSERT_TRUE(start());
    EXPECT_EQ(form->StartError(), TVXRecvMain::StartResult::Running);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(form->Status(), 0);
    EXPECT_EQ(iconName(), "VXR_0");
    EXPECT_TRUE(form->Tray().Icon().Visible());
    const int port = form->Core()->Server().port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(hint().toStdString(),
              GetTitleWithVersion("Vellox Receiver") +
                  "\rWaiting for senders at 192.168.1.20, 169.254.7.7 (port " +
                  std::to_string(port) + ")");
    EXPECT_EQ(form->ApplicationTitle(), "Vellox Receiver");
    RecvTray& t = form->Tray();
    EXPECT_EQ(t.About1->text(), "&About");
    EXPECT_EQ(t.Exit1->text(), "&Exit");
    EXPECT_FALSE(t.Disable1->isVisible());
    EXPECT_TRUE(t.Disable1->isChecked());
    // The settings dialogs and the control panel are not part of the program yet.
    EXPECT_FALSE(t.Preferences1->isVisible());
    EXPECT_FALSE(t.Changecursorlabel1->isVisible());
    EXPECT_FALSE(t.ControlPanelitem->isVisible());
    EXPECT_TRUE(t.About1->isVisible());
    EXPECT_TRUE(t.Help1->isVisible());
    // SetHook was called with the main form's queue; the timers run.
    EXPECT_EQ(form->Core()->HookThreadId(), 4242u);
    EXPECT_EQ(capture.target, &form->Core()->queue());
    EXPECT_TRUE(form->DelayTimerActive());
    EXPECT_TRUE(form->Udp().Active());
    // Not portable: the settings come from the per-user file.
    EXPECT_FALSE(form->IsPortable());
    EXPECT_EQ(form->Settings().UDPPort(), 0);
}

TEST_F(Shell, TheSavedLanguageTranslatesTitleMenuAndHint) {
    writeConfig("[Network]\nTCPPort=0\nUDPPort=0\n[Dialogs]\nLanguage=2\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(form->ApplicationTitle(), "Vellox Empfänger");
    EXPECT_EQ(form->Tray().Exit1->text(), "&Beenden");
    EXPECT_TRUE(hint().contains("Wartet auf Sender unter 192.168.1.20, 169.254.7.7"));
    EXPECT_EQ(DlgButtonCaptions()[dbNo], "&Nein");
}

TEST_F(Shell, WithoutASavedLanguageTheLocaleChoosesIt) {
    localeHex = "0407";
    ASSERT_TRUE(start());
    EXPECT_EQ(form->Tray().Exit1->text(), "&Beenden");
    EXPECT_EQ(form->Settings().InterfaceLanguage(), 2);
    form.reset();
    EXPECT_NE(readFile(configFile()).find("Language=2"), std::string::npos);
}

TEST_F(Shell, ALocaleLanguageTheFileLacksLeavesTheFirstLanguage) {
    localeHex = "0419";
    ASSERT_TRUE(start());
    EXPECT_EQ(form->Tray().Exit1->text(), "&Exit");
    EXPECT_EQ(form->Settings().InterfaceLanguage(), 0);
}

TEST_F(Shell, StatusFollowsSendersAndCursorsWithTheIconCycleOfSeveralCursors) {
    ASSERT_TRUE(start());
    registerPeer(peerA);
    EXPECT_EQ(form->Status(), 1);
    EXPECT_EQ(iconName(), "VXR_1");
    EXPECT_TRUE(hint().endsWith("\rConnected senders: 1"));

    const int slot = addCursor(peerA);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(form->Status(), 2);
    EXPECT_EQ(iconName(), "VXR_0");
    EXPECT_TRUE(form->AnimTimerActive());
    EXPECT_TRUE(hint().endsWith("\rConnected senders: 1 (remote cursors shown: 1)"));
    std::vector<QString> frames;
    for (int i = 0; i < 4; ++i) {
        clock.advance(1000);
        frames.push_back(iconName());
    }
    EXPECT_EQ(frames, (std::vector<QString>{"VXR_1", "VXR_2", "VXR_0", "VXR_1"}));

    EXPECT_EQ(line(peerA, "DELCURSOR " + std::to_string(slot)), "200\r\n");
    pump();
    EXPECT_EQ(form->Status(), 1);
    EXPECT_FALSE(form->AnimTimerActive());
    EXPECT_EQ(iconName(), "VXR_1");
    clock.advance(3000);
    EXPECT_EQ(iconName(), "VXR_1");
}

TEST_F(Shell, CtrlClickSwitchesRemoteCursorsOffAndOnWithoutChangingTheStatus) {
    ASSERT_TRUE(start());
    form->TrayMouseUp(8, {10, 10});
    EXPECT_TRUE(form->AppDisabled());
    EXPECT_EQ(form->Status(), 0);
    EXPECT_TRUE(form->IsDiabled());
    EXPECT_TRUE(form->ManuallyDisabled());
    EXPECT_EQ(iconName(), "VXR_3");
    EXPECT_FALSE(form->Tray().Disable1->isChecked());
    EXPECT_EQ(ui.menus, 0);
    form->TrayMouseUp(8, {10, 10});
    EXPECT_FALSE(form->AppDisabled());
    EXPECT_EQ(iconName(), "VXR_0");
    EXPECT_TRUE(form->Tray().Disable1->isChecked());

    // Status 3 (remote cursors not allowed) goes back to 0 or 1.
    registerPeer(peerA);
    form->SetServerDisabled(true);
    EXPECT_EQ(form->Status(), 3);
    EXPECT_EQ(iconName(), "VXR_3");
    EXPECT_FALSE(form->Tray().Disable1->isChecked());
    form->TrayMouseUp(8, {10, 10});
    EXPECT_EQ(form->Status(), 1);
    EXPECT_FALSE(form->AppDisabled());
    EXPECT_EQ(iconName(), "VXR_1");
}

TEST_F(Shell, TheHiddenAllowEntryTogglesTheServerOrClearsBothSwitches) {
    ASSERT_TRUE(start());
    form->Disable1Click();
    EXPECT_EQ(form->Status(), 3);
    form->Disable1Click();
    EXPECT_EQ(form->Status(), 0);
    form->SetAppDisabled(true);
    form->SetServerDisabled(true);
    form->Disable1Click();
    EXPECT_EQ(form->Status(), 0);
    EXPECT_FALSE(form->AppDisabled());
    EXPECT_EQ(iconName(), "VXR_0");
    // The menu entry runs the same action (queued until the menu has closed).
    form->Tray().Disable1->trigger();
    pump();
    EXPECT_EQ(form->Status(), 3);
}

TEST_F(Shell, OtherClicksOpenTheMenuWhileTheOwnInterfaceCountsAsInFront) {
    ASSERT_TRUE(start());
    bool popupFlag = false;
    ui.duringMenu = [&] {
        std::lock_guard lock(form->Core()->Shared().mutex);
        popupFlag = form->Core()->Shared().trayPopupVisible;
    };
    form->TrayMouseUp(0, {100, 1000});
    EXPECT_EQ(ui.menus, 1);
    EXPECT_EQ(ui.menuPos, QPoint(100, 1000));
    EXPECT_TRUE(popupFlag);
    {
        std::lock_guard lock(form->Core()->Shared().mutex);
        EXPECT_FALSE(form->Core()->Shared().trayPopupVisible);
    }
    form->TrayMouseUp(2 | 8, {1, 1});     // Shift and Ctrl together
    form->TrayMouseUp(8 | 0x20, {1, 1});  // Ctrl with Caps Lock on
    EXPECT_EQ(ui.menus, 3);
    EXPECT_FALSE(form->AppDisabled());
    // Alt opens the control panel and Shift the cursor options: not part of the program yet.
    form->TrayMouseUp(4, {1, 1});
    form->TrayMouseUp(2, {1, 1});
    EXPECT_EQ(ui.menus, 3);
}

TEST_F(Shell, AboutHelpAndExitFromTheMenu) {
    ASSERT_TRUE(start());
    form->Tray().About1->trigger();
    pump();
    ASSERT_EQ(ui.abouts.size(), 1u);
    EXPECT_EQ(ui.abouts[0].toStdString(), GetTitleWithVersion("Vellox Receiver"));
    ui.dialogOpen = true;  // an About box (or another dialog) is open: no second one
    form->About1Click();
    EXPECT_EQ(ui.abouts.size(), 1u);

    form->Tray().Help1->trigger();
    pump();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/bin/docs/09/manual.htm"));
    EXPECT_FALSE(opened[0].hasFragment());

    form->Tray().Exit1->trigger();
    pump();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(form->Core()->Server().active());
    EXPECT_FALSE(form->Udp().Active());
    EXPECT_TRUE(capture.quit);  // WM_QUIT went to the input-capture thread
}

TEST_F(Shell, TheScreenSaverShowsTheDisabledIconWithinFiveSeconds) {
    ASSERT_TRUE(start());
    sim.screenSaver = true;
    clock.advance(4999);
    EXPECT_EQ(iconName(), "VXR_0");
    clock.advance(1);
    EXPECT_TRUE(form->ScrDisabled());
    EXPECT_EQ(iconName(), "VXR_3");
    EXPECT_FALSE(form->ManuallyDisabled());
    sim.screenSaver = false;
    clock.advance(5000);
    EXPECT_FALSE(form->ScrDisabled());
    EXPECT_EQ(iconName(), "VXR_0");
}

TEST_F(Shell, SessionLockAndUnlockAreLoggedAndSuspendRemoteControl) {
    args = {"-debug"};
    ASSERT_TRUE(start());
    sim.fireSession(SessionEvent::Lock);
    EXPECT_TRUE(form->TmpDisabled());
    EXPECT_EQ(iconName(), "VXR_3");
    sim.fireSession(SessionEvent::Logon);
    EXPECT_TRUE(form->TmpDisabled());
    sim.fireSession(SessionEvent::Unlock);
    EXPECT_FALSE(form->TmpDisabled());
    EXPECT_EQ(iconName(), "VXR_0");
    // The last event wins: a lock followed by a remote connect clears it.
    sim.fireSession(SessionEvent::ConsoleDisconnect);
    sim.fireSession(SessionEvent::RemoteConnect);
    EXPECT_FALSE(form->TmpDisabled());
    const std::string text = logText();
    const size_t locked = text.find(") Session locked\r\n");
    const size_t change = text.find(") Session change: 5\r\n");
    const size_t unlocked = text.find(") Session UNlocked\r\n");
    EXPECT_NE(locked, std::string::npos);
    EXPECT_NE(change, std::string::npos);
    EXPECT_NE(unlocked, std::string::npos);
    EXPECT_LT(locked, change);
    EXPECT_LT(change, unlocked);
    EXPECT_NE(text.find("Disconnected from local Session"), std::string::npos);
    EXPECT_NE(text.find("Connected to a remote Session"), std::string::npos);
}

TEST_F(Shell, TheProgramInFrontOfAnotherProcessBecomesActiveAppName) {
    args = {"-debug"};
    ASSERT_TRUE(start());
    const WindowId gedit = sim.addWindow({0, 0, 400, 300}, 77, "/usr/bin/gedit");
    const WindowId gedit2 = sim.addWindow({0, 0, 400, 300}, 77, "/usr/bin/gedit");
    const WindowId own = sim.addWindow({0, 0, 10, 10}, 4711, "/opt/vellox/Vellox_Receiver", true);
    sim.foreground = gedit;
    sim.fireForegroundChanged();
    EXPECT_EQ(form->ActiveAppName(), "gedit");
    {
        std::lock_guard lock(form->Core()->Shared().mutex);
        EXPECT_EQ(form->Core()->Shared().activeAppName, "gedit");
        EXPECT_EQ(form->Core()->Shared().foreground.id, gedit);
    }
    sim.fireForegroundChanged();  // the same window again: no new entry
    sim.foreground = own;         // the receiver's own window: the name stays
    sim.fireForegroundChanged();
    EXPECT_EQ(form->ActiveAppName(), "gedit");
    {
        std::lock_guard lock(form->Core()->Shared().mutex);
        EXPECT_EQ(form->Core()->Shared().foreground.id, own);
    }
    sim.foreground = gedit2;
    sim.fireForegroundChanged();
    const std::string text = logText();
    size_t count = 0;
    for (size_t p = text.find("Active application: gedit, Event: EVENT_SYSTEM_FOREGROUND");
         p != std::string::npos; p = text.find("Active application: gedit", p + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(Shell, SecondCopyRequestsSetTheLabelOrSwitchTheLogOn) {
    ASSERT_TRUE(start());
    EXPECT_FALSE(log.Active());
    EXPECT_EQ(form->HandOver({HandOverRequest::Data, 11, "Zoë"}), 1);
    EXPECT_EQ(form->LocalName(), "Zoë");
    EXPECT_EQ(form->Core()->VC().CursorAt(0)->CursorName(), "Zoë");
    EXPECT_EQ(form->HandOver({HandOverRequest::Data, 7, "x"}), 0);
    EXPECT_EQ(form->HandOver({HandOverRequest::Data, 0, ""}), 1);
    EXPECT_TRUE(log.Active());
    EXPECT_TRUE(form->CommandLine().doDebug);
    // Run-time activation writes no start block.
    EXPECT_EQ(logText().find("started"), std::string::npos);
    form.reset();
    EXPECT_NE(readFile(configFile()).find("Name=Zoë"), std::string::npos);
}

TEST_F(Shell, TheCloseRequestEndsTheProgramLikeExitAfterTheReply) {
    ASSERT_TRUE(start());
    EXPECT_EQ(form->HandOver({HandOverRequest::Close, 0, ""}), 0);
    EXPECT_FALSE(form->Closed());
    pump();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(closedCalls, 1);
    form->Close();  // once only
    EXPECT_EQ(closedCalls, 1);
}

TEST_F(Shell, CommandLineLabelAndDebugLogWithItsStartBlock) {
    args = {"-LABEL=%USER_X%-Bo", "-Debug"};
    ASSERT_TRUE(start());
    EXPECT_EQ(form->LocalName(), "%USER_X%-Bo");
    EXPECT_TRUE(form->CommandLine().doDebug);
    const std::string text = logText();
    EXPECT_NE(text.find(") Vellox Receiver v"), std::string::npos);
    EXPECT_NE(text.find(std::string(69, '-')), std::string::npos);
    EXPECT_NE(text.find(") Monitors: 1\r\n"), std::string::npos);
    EXPECT_NE(text.find(") Desktop: L: 0, T: 0, R: 1920, B: 1080\r\n"), std::string::npos);
    form.reset();
    EXPECT_NE(readFile(configFile()).find("Name=%USER_X%-Bo"), std::string::npos);
}

TEST_F(Shell, ASenderOnThisComputerEndsTheStartWithText58AndYesOpensTheHelp) {
    InstanceLock sender("Vellox_Sender", runtime());
    ASSERT_TRUE(sender.tryLock());
    ui.boxAnswer = mrYes;
    make();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(form->StartError(), TVXRecvMain::StartResult::SenderRunning);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Vellox Receiver");
    EXPECT_TRUE(ui.boxes[0].text.startsWith("A Vellox Sender is running on this computer."));
    EXPECT_EQ(ui.boxes[0].icon, RecvUserInterface::Icon::Error);
    EXPECT_EQ(ui.boxes[0].buttons, DlgButtons({dbYes, dbNo}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(capture.target, nullptr);  // nothing was started
    const std::string before = readFile(configFile());
    form->FormDestroy();
    EXPECT_EQ(readFile(configFile()), before);  // the settings were not loaded: not saved

    ui.boxes.clear();
    opened.clear();
    ui.boxAnswer = mrNo;
    make();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_TRUE(opened.empty());
}

TEST_F(Shell, AWrongInputComponentOrAFailedSetHookEndsTheStart) {
    capture.versionText = "1.0.40";
    make();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(form->StartError(), TVXRecvMain::StartResult::WrongHookVersion);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("wrong version"));
    EXPECT_EQ(ui.boxes[0].buttons, DlgButtons({dbOK}));

    capture.versionText = kInputCaptureVersion;
    capture.threadId = 0;
    ui.boxes.clear();
    make();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(form->StartError(), TVXRecvMain::StartResult::HookFailed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("could not be started"));
    EXPECT_FALSE(form->Core()->Server().active());
    form.reset();  // FormDestroy runs; the settings were loaded and are saved
    EXPECT_NE(readFile(configFile()).find("[Mouse]"), std::string::npos);
}

TEST_F(Shell, TheVirtualMachineNoticeAndItsCheckBox) {
    insideVM = true;
    ui.tickNotices = true;
    ASSERT_TRUE(start());
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.notices[0].caption, "Vellox Receiver");
    EXPECT_TRUE(ui.notices[0].text.startsWith("Vellox seems to run inside a virtual machine."));
    EXPECT_TRUE(ui.notices[0].text.endsWith("|Do not show this message again"));
    EXPECT_EQ(ui.notices[0].buttons, DlgButtons({dbOK}));
    EXPECT_FALSE(form->Settings().ShowVMWarn());
    form.reset();
    EXPECT_NE(readFile(configFile()).find("ShowVMWarn=0"), std::string::npos);
    ASSERT_TRUE(start());
    EXPECT_EQ(ui.notices.size(), 1u);  // not again
}

TEST_F(Shell, ACloseWhileAStartUpNoticeIsOpenEndsTheStartInOrder) {
    insideVM = true;
    ui.duringNotice = [this] {
        form->HandOver({HandOverRequest::Close, 0, ""});
        pump();
    };
    make();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(form->StartError(), TVXRecvMain::StartResult::Closed);
    EXPECT_EQ(closedCalls, 1);
    EXPECT_EQ(ui.dialogsClosed, 1);
    EXPECT_EQ(capture.target, nullptr);  // nothing started after the notice
    EXPECT_FALSE(form->Udp().Active());
    form->FormDestroy();
    EXPECT_NE(readFile(configFile()).find("[Mouse]"), std::string::npos);  // loaded, so saved
}

TEST_F(Shell, ServerDisabledIsSavedAsAllowRemoteCursorsAndLoadedBack) {
    ASSERT_TRUE(start());
    form->SetServerDisabled(true);
    form.reset();
    EXPECT_NE(readFile(configFile()).find("AllowRemoteCursors=0"), std::string::npos);
    ASSERT_TRUE(start());
    EXPECT_EQ(form->Status(), 3);
    EXPECT_EQ(iconName(), "VXR_3");
    EXPECT_TRUE(hint().endsWith("\rRemote cursors are switched off"));
}

TEST_F(Shell, ATakenCommandPortLeavesTheReceiverRunningWithItsScreenSaverWatch) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
    writeConfig("[Network]\nTCPPort=" + std::to_string(other.serverPort()) + "\nUDPPort=0\n");
    ASSERT_TRUE(start());
    EXPECT_FALSE(form->Core()->Server().active());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(iconName(), "VXR_0");
    sim.screenSaver = true;
    clock.advance(5000);
    EXPECT_TRUE(form->ScrDisabled());
}

TEST_F(Shell, AChangedAddressListRebuildsTheHint) {
    ASSERT_TRUE(start());
    addresses = {"10.1.1.1"};
    clock.advance(10000);
    EXPECT_TRUE(hint().contains("Waiting for senders at 10.1.1.1 (port"));
}

TEST_F(Shell, TheClosingDrainHandlesWhatTheConnectionsAlreadyPosted) {
    ASSERT_TRUE(start());
    registerPeer(peerA);
    const int slot = addCursor(peerA);
    ASSERT_GT(slot, 0);
    // A move the network thread posted and nobody has handled yet.
    auto move = std::make_shared<CursorMoveRec>();
    move->Index = slot;
    move->X = 5;
    move->Y = 7;
    form->Core()->Shared().MsgWaitCount.fetch_add(1);
    form->Core()->queue().postMessage({MSG_RECV_MOVECURSORREL, 0, 0, move});
    const Point before = sim.pointerPos();
    form->Close();
    EXPECT_EQ(form->Core()->MsgWaitCount(), 0);
    EXPECT_EQ(sim.pointerPos(), (Point{before.x + 5, before.y + 7}));
}

// ---- discovery over real UDP sockets on this computer ----

namespace {
struct Peer {
    QUdpSocket socket;
    Peer() { socket.bind(QHostAddress::LocalHost, 0); }
    int port() const { return socket.localPort(); }
    void send(const std::string& text, int to) {
        socket.writeDatagram(QByteArray::fromStdString(text), QHostAddress::LocalHost,
                             static_cast<quint16>(to));
    }
};
}  // namespace

TEST_F(Shell, ASearchingSenderGetsTheAddressesAndTheCommandPort) {
    args = {"-debug"};
    ASSERT_TRUE(start());
    Peer sender;
    sender.send("where_are_you;127.0.0.1:" + std::to_string(sender.port()), form->Udp().Port());
    std::string reply;
    for (int i = 0; i < 300 && reply.empty(); ++i) {
        pump(10);
        if (sender.socket.hasPendingDatagrams())
            reply = sender.socket.receiveDatagram().data().toStdString();
    }
    EXPECT_EQ(reply,
              "i_am_on: 192.168.1.20,169.254.7.7:" + std::to_string(form->Core()->Server().port()));
    EXPECT_NE(logText().find("Sent address to: 127.0.0.1:" + std::to_string(sender.port())),
              std::string::npos);
}

TEST_F(Shell, AnotherReceiverIsAnsweredAndNoticedOnceUntilTheBoxIsTicked) {
    loopbackIsOwn = false;  // play the other receiver from this computer
    Peer other;
    announcementPort = other.port();
    ui.tickNotices = true;
    ASSERT_TRUE(start());

    // The start-up announcement, one second after the start.
    clock.advance(1000);
    EXPECT_FALSE(form->DelayTimerActive());
    // (A broadcast reaches this computer's sockets only where the system loops it back.)

    other.send("receiver_started", form->Udp().Port());
    std::string answer;
    for (int i = 0; i < 300 && (answer.empty() || ui.notices.empty()); ++i) {
        pump(10);
        while (other.socket.hasPendingDatagrams()) {
            const std::string t = other.socket.receiveDatagram().data().toStdString();
            if (t == "you_found_me")
                answer = t;
        }
    }
    EXPECT_EQ(answer, "you_found_me");
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_TRUE(ui.notices[0].caption.endsWith("Warning"));
    EXPECT_TRUE(ui.notices[0].text.startsWith(
        "Another Vellox receiver is running on the network (127.0.0.1)."));
    EXPECT_FALSE(form->Settings().ShowMultRec());

    // Ticked: later announcements are answered, but no notice appears.
    other.send("receiver_started", form->Udp().Port());
    other.send("you_found_me", form->Udp().Port());
    answer.clear();
    for (int i = 0; i < 300 && answer.empty(); ++i) {
        pump(10);
        while (other.socket.hasPendingDatagrams())
            answer = other.socket.receiveDatagram().data().toStdString();
    }
    EXPECT_EQ(answer, "you_found_me");
    pump(50);
    EXPECT_EQ(ui.notices.size(), 1u);
}

TEST_F(Shell, FormDestroyPutsThePointersBackAndSavesOnce) {
    ASSERT_TRUE(start());
    const CursorImage arrow = sim.systemCursor(0);
    registerPeer(peerA);
    addCursor(peerA);
    form->Close();
    form->FormDestroy();
    EXPECT_EQ(form->Core(), nullptr);
    EXPECT_FALSE(form->Tray().Icon().Visible());
    EXPECT_EQ(sim.systemCursor(0), arrow);
    fs::remove(configFile());
    form->FormDestroy();  // a second run does nothing
    EXPECT_FALSE(fs::exists(configFile()));
}
