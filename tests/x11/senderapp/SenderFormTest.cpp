// The sender's main form inside the test on a real desktop (Xvfb with jwm and its tray): the
// real X11 platform and input capture, answers to message boxes given by the test. The
// connection thread is stopped after start-up so that the messages the test posts in its
// place decide the state.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>

#include <fstream>
#include <memory>

#include "platform/posix/InstanceLock.h"
#include "platform/x11/X11InputCapture.h"
#include "platform/x11/X11Platform.h"
#include "sender/SenderMessages.h"
#include "sender/app/TVXSendMain.h"
#include "shared/CursorResources.h"
#include "shared/FileSystem.h"
#include "shared/InputSynthesis.h"
#include "x11/common/XvfbSession.h"
#include "x11/senderapp/SenderTestHome.h"

namespace vx {
namespace {

using test::SenderHome;
using test::XvfbSession;

bool SpinUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void SpinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class FakeDialogs : public SenderDialogs {
  public:
    struct Box {
        std::string caption;
        std::string text;
        Buttons buttons;
        Icon icon;
    };
    int MessageBox(const std::string& caption, const std::string& text, Buttons buttons, Icon icon,
                   bool) override {
        boxes.push_back({caption, text, buttons, icon});
        return buttons == Buttons::YesNo ? answer : mrOk;
    }
    CheckBoxDlgResult CheckBoxNotice(const std::string&, const std::string& text, TDlgButtons,
                                     const std::string&) override {
        notices.push_back(text);
        return {mrOk, tick};
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        started.push_back(program);
        startedArgs.push_back(args);
        return true;
    }

    std::vector<Box> boxes;
    std::vector<std::string> notices;
    std::vector<std::string> urls;
    std::vector<std::string> started;
    std::vector<std::vector<std::string>> startedArgs;
    int answer = mrNo;
    bool tick = true;
};

// An input-capture component that never starts (or has another version).
class BrokenCapture : public InputCapture {
  public:
    explicit BrokenCapture(std::string version) : version_(std::move(version)) {}
    uint64_t setHook(MessageTarget*) override { return 0; }
    bool postThreadMessage(uint64_t, uint32_t, intptr_t, intptr_t) override { return false; }
    std::string version() const override { return version_; }

  private:
    std::string version_;
};

class SenderFormTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = new XvfbSession();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "vx_x11_senderapp";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);  // lives until the process ends
            QApplication::setQuitOnLastWindowClosed(false);
        }
    }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        port_ = test::UnusedPort();
        home_ = std::make_unique<SenderHome>(
            "[Dialogs]\nShowVMWarn=0\n[Network]\nIP=127.0.0.1\nPort=" + std::to_string(port_) +
            "\n[Mouse]\nSwitchKey=123\n");
        home_->Apply(session_->display());
        platform_ = X11Platform::create();
        ASSERT_TRUE(platform_);
        capture_ = std::make_unique<X11InputCapture>();
    }
    void TearDown() override {
        if (form_)
            form_->FormDestroy();
        capture_.reset();
        form_.reset();
        platform_.reset();
        home_.reset();
    }

    SenderStartOptions Options(std::vector<std::string> args = {}) {
        SenderStartOptions o;
        o.args = std::move(args);
        o.programFile = VX_SENDER_PROGRAM;  // the language files and manuals lie beside it
        o.runtimeDir = home_->runDir();
        o.platform = platform_.get();
        o.capture = capture_.get();
        o.dialogs = &dialogs_;
        o.connectPauseMs = 0;
        return o;
    }
    // Starts the form and stops its connection thread: the test posts the thread's messages.
    void Start(std::vector<std::string> args = {}) {
        form_ = std::make_unique<TVXSendMain>(Options(std::move(args)));
        ASSERT_TRUE(form_->FormCreate());
        form_->TimeoutTimer->stop();
        form_->Core()->DisconnectFromReceiver();
        SpinFor(50);
    }
    void Post(uint32_t msg, intptr_t w = 0, intptr_t l = 0) {
        form_->queue().postMessage(Message{msg, w, l, nullptr});
        SpinFor(30);
    }
    std::string Hint() const { return form_->Tray->Hint().toStdString(); }

    static XvfbSession* session_;
    int port_ = 0;
    std::unique_ptr<SenderHome> home_;
    std::unique_ptr<X11Platform> platform_;
    std::unique_ptr<X11InputCapture> capture_;
    FakeDialogs dialogs_;
    std::unique_ptr<TVXSendMain> form_;
};

XvfbSession* SenderFormTest::session_ = nullptr;

TEST_F(SenderFormTest, StartShowsIconHintAndMenu) {
    Start();
    EXPECT_NE(form_->HookThreadId(), 0u);
    EXPECT_TRUE(form_->Tray->Visible());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_0");
    EXPECT_EQ(form_->AppTitle(), "Vellox Sender");
    // Title with the running program file's version (here the test's), then the address it
    // connects to.
    EXPECT_EQ(Hint().rfind("Vellox Sender v", 0), 0u) << Hint();
    EXPECT_NE(Hint().find("\r"), std::string::npos) << Hint();
    EXPECT_NE(Hint().find("127.0.0.1"), std::string::npos) << Hint();
    EXPECT_NE(Hint().find(std::to_string(port_)), std::string::npos) << Hint();
    // The entries whose dialogs do not exist yet stay hidden; the others carry their texts.
    EXPECT_TRUE(form_->About1->isVisible());
    EXPECT_TRUE(form_->Help1->isVisible());
    EXPECT_TRUE(form_->Disable1->isVisible());
    EXPECT_FALSE(form_->ChangeCursorLabelItem->isVisible());
    EXPECT_FALSE(form_->Preferences1->isVisible());
    EXPECT_TRUE(form_->Exit1->isVisible());
    EXPECT_EQ(form_->Disable1->text().toStdString(), form_->T(902));
    EXPECT_EQ(form_->Exit1->text().toStdString(), form_->T(905));
    EXPECT_FALSE(form_->T(902).empty());
    EXPECT_TRUE(dialogs_.boxes.empty());
    // The hotkey from the settings is registered and named by the hint once connected.
    EXPECT_EQ(form_->Core()->SwitchKey(), 123);
}

TEST_F(SenderFormTest, CtrlClickTogglesRemoteControlOtherClicksOpenTheMenu) {
    Start();
    form_->TrayClick(modCtrl, QPoint(10, 10));
    EXPECT_TRUE(form_->ClientDisabled());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_3");
    EXPECT_EQ(form_->Disable1->text().toStdString(), form_->T(906));
    EXPECT_NE(Hint().find(form_->T(600)), std::string::npos);
    EXPECT_NE(Hint().find(form_->T(601)), std::string::npos);

    form_->TrayClick(modCtrl | modShift, QPoint(10, 10));
    EXPECT_TRUE(SpinUntil([&] { return form_->TrayMenu->isVisible(); }));
    form_->TrayMenu->hide();
    EXPECT_TRUE(form_->ClientDisabled());

    form_->Disable1->trigger();
    EXPECT_FALSE(form_->ClientDisabled());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_0");
    EXPECT_EQ(form_->Disable1->text().toStdString(), form_->T(902));
}

TEST_F(SenderFormTest, HandOverRequests) {
    Start();
    auto data = [&](uint32_t n, const std::string& text = "") {
        HandOverRequest r;
        r.number = n;
        r.text = text;
        return form_->HandleHandOver(r);
    };
    EXPECT_EQ(data(1), 1);
    EXPECT_TRUE(form_->ClientDisabled());
    data(2);
    EXPECT_FALSE(form_->ClientDisabled());
    data(3);
    EXPECT_TRUE(form_->KeysDisabled());
    data(4);
    EXPECT_FALSE(form_->KeysDisabled());
    data(5);
    EXPECT_FALSE(form_->Tray->Visible());
    data(6);
    EXPECT_TRUE(form_->Tray->Visible());
    data(9, "abc");
    EXPECT_EQ(form_->Settings().TCPPort(), 2048);
    data(9, std::to_string(port_));
    data(10, "127.0.0.9");
    EXPECT_EQ(form_->Settings().ServerIP(), "127.0.0.9");
    // The next tick connects to the new address.
    form_->TimeoutTimerTick();
    EXPECT_EQ(form_->Core()->LastIP(), "127.0.0.9");
    EXPECT_EQ(form_->Core()->LastPort(), port_);
    form_->TimeoutTimer->stop();
    form_->Core()->DisconnectFromReceiver();
    data(11, "Ann");
    EXPECT_EQ(form_->Settings().CursorName(), "Ann");
    EXPECT_EQ(form_->Core()->Settings().CursorName, "Ann");

    EXPECT_FALSE(form_->DebugLog().Active());
    data(0);
    EXPECT_TRUE(form_->doDebug());
    EXPECT_TRUE(form_->DebugLog().Active());
    form_->DebugLog().Add("after hand-over");
    const std::string log = home_->DebugLog();
    EXPECT_NE(log.find("after hand-over"), std::string::npos);
    EXPECT_EQ(log.find("started"), std::string::npos);  // no start block at run time
}

TEST_F(SenderFormTest, StatusIconsAnimationAndFirstConnectionHint) {
    Start();
    Post(MSG_TCP_REGISTERED);
    EXPECT_EQ(form_->Status(), csConnected);
    EXPECT_EQ(form_->CurrentIconName(), "VXC_1");
    // The hotkey is named in the connected hint.
    EXPECT_NE(Hint().find("F12"), std::string::npos) << Hint();
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.notices.size() == 1; }));
    EXPECT_EQ(dialogs_.notices[0].rfind(form_->T(69), 0), 0u);
    EXPECT_FALSE(form_->Settings().ShowBeginnerInfo());  // the box was ticked
    Post(MSG_TCP_REGISTERED);
    SpinFor(50);
    EXPECT_EQ(dialogs_.notices.size(), 1u);  // once per run

    Post(MSG_TCP_CURSOR_INDEX, 3);
    EXPECT_EQ(form_->Status(), csRemote);
    EXPECT_EQ(form_->CurrentIconName(), "VXC_2");
    EXPECT_TRUE(form_->AnimTimer->isActive());
    std::vector<std::string> frames;
    for (int i = 0; i < 4; ++i) {
        form_->AnimTimerTick();
        frames.push_back(form_->CurrentIconName());
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"VXC_1", "VXC_2", "VXC_0", "VXC_1"}));

    // Back to local control: the connected icon, no animation.
    form_->Core()->DeactivateRemoteCursor(false);
    EXPECT_EQ(form_->Status(), csConnected);
    EXPECT_FALSE(form_->AnimTimer->isActive());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_1");

    Post(MSG_TCP_CURSOR_REFUSED, 1);
    EXPECT_EQ(form_->CurrentIconName(), "VXC_4");
    Post(MSG_TCP_CONNECTION_ENDED);
    EXPECT_EQ(form_->Status(), csNotConnected);
    EXPECT_EQ(form_->CurrentIconName(), "VXC_0");
}

TEST_F(SenderFormTest, LabelRefusalHidesTheChangeEntries) {
    Start();
    Post(MSG_TCP_LABEL_REFUSED, 1);
    EXPECT_FALSE(form_->CanChangeCursor());
    EXPECT_FALSE(form_->Help1->isVisible());
    EXPECT_FALSE(form_->Disable1->isVisible());
    EXPECT_TRUE(form_->About1->isVisible());
    // A Ctrl-click changes nothing then.
    form_->TrayClick(modCtrl, QPoint(1, 1));
    EXPECT_FALSE(form_->ClientDisabled());
    form_->TrayMenu->hide();
    Post(MSG_TCP_LABEL_REFUSED, 0);
    EXPECT_TRUE(form_->Help1->isVisible());
}

TEST_F(SenderFormTest, IncompatibleReceiverAsksOnceAndShowsIt) {
    Start();
    Post(MSG_TCP_VERSION_RESULT, 1, 0);
    EXPECT_TRUE(form_->NotCompatible());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_4");
    EXPECT_NE(Hint().find(form_->T(609)), std::string::npos);
    Post(MSG_TCP_UPDATE_QUESTION);
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.boxes.size() == 1; }));
    EXPECT_EQ(dialogs_.boxes[0].text, form_->T(55));
    EXPECT_TRUE(SpinUntil([&] { return form_->Core()->Channel().msgEvent.isSet(); }));
    EXPECT_FALSE(form_->CanInstall());  // answered No

    form_->Core()->Channel().msgEvent.reset();
    Post(MSG_TCP_VERSION_RESULT, 1, 0);
    Post(MSG_TCP_UPDATE_QUESTION);
    SpinFor(50);
    EXPECT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(form_->Core()->Channel().msgEvent.isSet());  // the thread never hangs
}

TEST_F(SenderFormTest, ReceivedSetupWithoutGoodSignatureIsNeverRun) {
    Start();
    const std::string tempDir = form_->Folders().TempDir;
    ASSERT_FALSE(tempDir.empty());
    test::runCommand("mkdir -p '" + tempDir + "'");
    std::ofstream(tempDir + "VXSetup.exe") << "#!/bin/sh\necho run\n";
    std::ofstream(tempDir + "VXSetup.exe.sig") << "forged";
    Post(MSG_TCP_SETUP_RESULT, 1);
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.boxes.size() == 1; }));
    EXPECT_EQ(dialogs_.boxes[0].text, form_->T(52));
    EXPECT_TRUE(dialogs_.started.empty());

    // A failed download offers the download page.
    dialogs_.answer = mrYes;
    Post(MSG_TCP_SETUP_RESULT, 0);
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.boxes.size() == 2; }));
    EXPECT_EQ(dialogs_.boxes[1].text, form_->T(51));
    ASSERT_EQ(dialogs_.urls.size(), 1u);
    EXPECT_NE(dialogs_.urls[0].find("download.htm"), std::string::npos);
}

// A setup file signed by the publisher whose key ships beside the program starts the update
// launcher with the setup file and its switches.
TEST_F(SenderFormTest, SignedSetupStartsTheUpdateLauncher) {
    if (test::runCommand("gpg --version") != 0)
        GTEST_SKIP() << "gpg is not installed";
    // A program folder of the test's own, with the language file and the publisher key.
    const std::string programDir = home_->root() + "/program/";
    const std::string gnupg = home_->root() + "/gnupg";
    const std::string binDir = DirectoryOf(VX_SENDER_PROGRAM);
    ASSERT_EQ(test::runCommand("mkdir -p '" + programDir + "' && mkdir -m 700 '" + gnupg +
                               "' && ln -s '" + binDir + "vxslang.lng' '" + programDir + "'"),
              0);
    const std::string gpg = "gpg --batch --yes --homedir '" + gnupg + "' ";
    ASSERT_EQ(test::runCommand(gpg + "--passphrase '' --quick-gen-key 'Publisher <p@example.org>' "
                                     "ed25519 sign never"),
              0);
    ASSERT_EQ(test::runCommand(gpg + "--export --output '" + programDir + "vellox-publisher.gpg'"),
              0);

    SenderStartOptions o = Options();
    o.programFile = programDir + "Vellox_Sender";
    form_ = std::make_unique<TVXSendMain>(o);
    ASSERT_TRUE(form_->FormCreate());
    form_->TimeoutTimer->stop();
    form_->Core()->DisconnectFromReceiver();
    const std::string tempDir = form_->Folders().TempDir;
    test::runCommand("mkdir -p '" + tempDir + "'");
    const std::string setup = tempDir + "VXSetup.exe";
    std::ofstream(setup) << "#!/bin/sh\n";
    ASSERT_EQ(test::runCommand(gpg + "--detach-sign --output '" + setup + ".sig' '" + setup + "'"),
              0);
    test::runCommand("gpgconf --homedir '" + gnupg + "' --kill all");

    Post(MSG_TCP_SETUP_RESULT, 1);
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.started.size() == 1; }));
    EXPECT_EQ(dialogs_.started[0], programDir + "vxinst");
    ASSERT_EQ(dialogs_.startedArgs[0].size(), 2u);
    EXPECT_EQ(dialogs_.startedArgs[0][0], setup);
    EXPECT_EQ(dialogs_.startedArgs[0][1], "/VXUPDATESENDER /NORESTART");
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(form_->Tray->BalloonHint().toStdString(), form_->T(650));
}

TEST_F(SenderFormTest, HelpOpensTheLocalManual) {
    Start();
    form_->Help1->trigger();
    ASSERT_EQ(dialogs_.urls.size(), 1u);
    EXPECT_EQ(dialogs_.urls[0].rfind("file://", 0), 0u) << dialogs_.urls[0];
    EXPECT_NE(dialogs_.urls[0].find("/docs/09/manual.htm#sender"), std::string::npos)
        << dialogs_.urls[0];
}

TEST_F(SenderFormTest, ExitSavesSettingsAndHidesTheIcon) {
    Start({"-port=" + std::to_string(port_ + 1), "-ip=127.0.0.7", "-disableremotekeyboard"});
    EXPECT_TRUE(form_->KeysDisabled());
    bool closed = false;
    QObject::connect(form_.get(), &TVXSendMain::Closed, [&] { closed = true; });
    form_->Exit1->trigger();
    ASSERT_TRUE(SpinUntil([&] { return closed; }));
    EXPECT_FALSE(form_->Tray->Visible());
    const std::string saved = test::ReadFile(home_->configFile());
    EXPECT_NE(saved.find("IP=127.0.0.7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Port=" + std::to_string(port_ + 1)), std::string::npos) << saved;
    EXPECT_EQ(form_->Core()->SwitchKey(), 0);  // the hotkey is given back
    EXPECT_NE(saved.find("SwitchKey=123"), std::string::npos) << saved;
}

TEST_F(SenderFormTest, ExitDuringRemoteModeGivesThePointersBack) {
    std::vector<CursorImage> before;
    for (int i = 0; i < kSystemCursorCount; ++i)
        before.push_back(platform_->systemCursor(i));
    Start();
    Post(MSG_TCP_REGISTERED);
    Post(MSG_TCP_CURSOR_INDEX, 2);
    ASSERT_EQ(form_->Status(), csRemote);
    // Remote mode: every standard pointer is the blank one.
    const CursorImage blank = BlankCursorImage();
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(platform_->systemCursor(i), blank) << i;
    bool closed = false;
    QObject::connect(form_.get(), &TVXSendMain::Closed, [&] { closed = true; });
    form_->Exit1->trigger();
    ASSERT_TRUE(SpinUntil([&] { return closed; }));
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(platform_->systemCursor(i), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(form_->Core()->CurInd(), -1);
}

TEST_F(SenderFormTest, SessionLockDropsTheConnectionAndUnlockReconnects) {
    Start({"-debug"});
    form_->TimeoutTimerTick();  // the connection thread runs again
    form_->TimeoutTimer->stop();
    ASSERT_EQ(form_->Core()->LastIP(), "127.0.0.1");
    Post(WM_WTSSESSION_CHANGE, 7);
    EXPECT_TRUE(form_->Core()->LastIP().empty());
    EXPECT_EQ(form_->Core()->TCPClient(), nullptr);
    // While locked, a tick starts nothing.
    form_->TimeoutTimerTick();
    form_->TimeoutTimer->stop();
    EXPECT_EQ(form_->Core()->TCPClient(), nullptr);
    Post(WM_WTSSESSION_CHANGE, 8);
    EXPECT_EQ(form_->Core()->LastIP(), "127.0.0.1");
    EXPECT_NE(form_->Core()->TCPClient(), nullptr);
    Post(WM_WTSSESSION_CHANGE, 5);
    const std::string log = home_->DebugLog();
    EXPECT_NE(log.find(") Session locked"), std::string::npos) << log;
    EXPECT_NE(log.find(") Session UNlocked"), std::string::npos) << log;
    EXPECT_NE(log.find(") Session unlocked: Connect"), std::string::npos) << log;
    EXPECT_NE(log.find(") Session change: 5"), std::string::npos) << log;
}

TEST_F(SenderFormTest, ScreenSaverDropsTheConnection) {
    Start({"-debug"});
    form_->TimeoutTimerTick();
    form_->TimeoutTimer->stop();
    ASSERT_NE(form_->Core()->TCPClient(), nullptr);
    session_->run("xset s activate");
    if (!platform_->screenSaverRunning())
        GTEST_SKIP() << "the X server's screen saver cannot be started here";
    form_->TimeoutTimerTick();
    form_->TimeoutTimer->stop();
    EXPECT_EQ(form_->Core()->TCPClient(), nullptr);
    EXPECT_NE(home_->DebugLog().find("Screensaver running: DisConnect"), std::string::npos);
    session_->run("xset s reset");
    ASSERT_TRUE(SpinUntil([&] { return !platform_->screenSaverRunning(); }));
    form_->TimeoutTimerTick();
    form_->TimeoutTimer->stop();
    EXPECT_NE(form_->Core()->TCPClient(), nullptr);
}

TEST_F(SenderFormTest, ReceiverOnThisComputerEndsTheStart) {
    InstanceLock receiver("Vellox_Receiver", home_->runDir());
    ASSERT_TRUE(receiver.tryLock());
    dialogs_.answer = mrYes;
    form_ = std::make_unique<TVXSendMain>(Options());
    EXPECT_FALSE(form_->FormCreate());
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, form_->T(58));
    EXPECT_EQ(dialogs_.boxes[0].buttons, SenderDialogs::Buttons::YesNo);
    EXPECT_EQ(dialogs_.boxes[0].icon, SenderDialogs::Icon::Error);
    ASSERT_EQ(dialogs_.urls.size(), 1u);  // Yes opens the help
    EXPECT_NE(dialogs_.urls[0].find("#sender"), std::string::npos);
    const std::string before = test::ReadFile(home_->configFile());
    form_->FormDestroy();
    EXPECT_EQ(test::ReadFile(home_->configFile()), before);  // nothing loaded, nothing written
}

TEST_F(SenderFormTest, CaptureComponentChecks) {
    struct Case {
        std::string version;
        int text;
    };
    for (const Case& c : {Case{"1.0.40", 59}, Case{"1.0.41", 60}}) {
        BrokenCapture broken(c.version);
        FakeDialogs dialogs;
        SenderStartOptions o = Options();
        o.capture = &broken;
        o.dialogs = &dialogs;
        TVXSendMain form(o);
        EXPECT_FALSE(form.FormCreate()) << c.version;
        ASSERT_EQ(dialogs.boxes.size(), 1u) << c.version;
        EXPECT_EQ(dialogs.boxes[0].text, form.T(c.text));
        EXPECT_EQ(dialogs.boxes[0].buttons, SenderDialogs::Buttons::Ok);
        form.FormDestroy();
    }
}

}  // namespace
}  // namespace vx
