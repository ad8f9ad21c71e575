// The real Vellox_Sender program on Xvfb: start with the debug log, a second copy's requests,
// the close request of the update launcher, a desktop without a notification area, and the
// refusal to start beside a receiver.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"
#include "x11/common/XvfbSession.h"
#include "x11/senderapp/SenderTestHome.h"

namespace vx {
namespace {

using test::ProgramProcess;
using test::SenderHome;
using test::waitUntil;
using test::XvfbSession;

const std::string kProgram = VX_SENDER_PROGRAM;

class SenderProgramTest : public ::testing::Test {
  protected:
    void StartDesktop(bool windowManager) {
        XvfbSession::Options o;
        o.windowManager = windowManager;
        session_ = std::make_unique<XvfbSession>(o);
        port_ = test::UnusedPort();
        home_ = std::make_unique<SenderHome>(
            "[Dialogs]\nShowVMWarn=0\n[Network]\nIP=127.0.0.1\nPort=" + std::to_string(port_) +
            "\n");
    }
    std::unique_ptr<ProgramProcess> Start(const std::vector<std::string>& args) {
        auto p = std::make_unique<ProgramProcess>(kProgram, args, Env(), Output());
        return p;
    }
    std::map<std::string, std::string> Env() const { return home_->Env(session_->display()); }
    std::string Output() const { return home_->root() + "/first.txt"; }
    bool Locked() const { return InstanceLock::isHeld("Vellox_Sender", home_->runDir()); }
    // The running copy answers on its hand-over channel once it is up.
    bool Listening() const {
        return test::runCommand("test -S '" + handOverPath("Vellox_Sender", home_->runDir()) +
                                "'") == 0;
    }
    std::optional<int32_t> CloseRequest() {
        HandOverRequest r;
        r.kind = HandOverRequest::Close;
        return sendHandOver("Vellox_Sender", r, 5000, home_->runDir());
    }

    std::unique_ptr<XvfbSession> session_;
    std::unique_ptr<SenderHome> home_;
    int port_ = 0;
};

TEST_F(SenderProgramTest, DebugLogSecondCopyAndCloseRequest) {
    StartDesktop(true);
    auto first = Start({"-debug"});
    ASSERT_TRUE(waitUntil([&] { return Listening(); }, 15000)) << test::ReadFile(Output());
    EXPECT_TRUE(Locked());
    ASSERT_TRUE(waitUntil(
        [&] { return home_->DebugLog().find("FormCreate: Connect") != std::string::npos; }, 5000));
    const std::string log = home_->DebugLog();
    EXPECT_NE(log.find(") Vellox Sender v1.0.41 started"), std::string::npos) << log;
    EXPECT_NE(log.find(") " + std::string(69, '-')), std::string::npos) << log;
    EXPECT_NE(log.find(") Monitors: 2"), std::string::npos) << log;
    EXPECT_NE(log.find(") Desktop: L: 0, T: 0, R: 2560, B: 1024"), std::string::npos) << log;

    // A second copy hands its request over and ends at once; the first one goes on and
    // connects to the new address at its next tick.
    const std::string second = home_->root() + "/second.txt";
    EXPECT_EQ(test::RunProgram(kProgram, {"-ip=127.0.0.9", "-debug"}, Env(), second), 0);
    EXPECT_TRUE(first->running());
    EXPECT_TRUE(waitUntil(
        [&] {
            return home_->DebugLog().find("Connecting to receiver 127.0.0.9:" +
                                          std::to_string(port_)) != std::string::npos;
        },
        8000))
        << home_->DebugLog();
    // An empty value hands nothing over; the second copy ends all the same.
    EXPECT_EQ(test::RunProgram(kProgram, {"-label=", "-notrayicon"}, Env(), second), 0);
    EXPECT_TRUE(first->running());

    // The update launcher's close request ends it like "Exit": settings saved, lock free.
    EXPECT_EQ(CloseRequest(), 1);
    EXPECT_EQ(first->waitExit(10000), 0) << test::ReadFile(Output());
    EXPECT_FALSE(Locked());
    const std::string saved = test::ReadFile(home_->configFile());
    EXPECT_NE(saved.find("IP=127.0.0.9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Mouse]"), std::string::npos) << saved;
    // A second copy without a running one is the first one: it does not hand anything over.
    EXPECT_EQ(CloseRequest(), std::nullopt);
}

TEST_F(SenderProgramTest, RunsWithoutNotificationAreaAndSaysSoOnce) {
    StartDesktop(false);
    auto first = Start({"-debug"});
    ASSERT_TRUE(waitUntil([&] { return Listening(); }, 15000)) << test::ReadFile(Output());
    ASSERT_TRUE(waitUntil(
        [&] { return test::ReadFile(Output()).find("No notification area") != std::string::npos; },
        5000))
        << test::ReadFile(Output());
    // Showing the icon again (a second copy's "-showtrayicon") does not repeat the report.
    EXPECT_EQ(test::RunProgram(kProgram, {"-notrayicon"}, Env(), home_->root() + "/2.txt"), 0);
    EXPECT_EQ(test::RunProgram(kProgram, {"-showtrayicon"}, Env(), home_->root() + "/3.txt"), 0);
    EXPECT_TRUE(first->running());
    EXPECT_EQ(CloseRequest(), 1);
    EXPECT_EQ(first->waitExit(10000), 0);
    const std::string out = test::ReadFile(Output());
    EXPECT_EQ(out.find("No notification area"), out.rfind("No notification area")) << out;
    const std::string log = home_->DebugLog();
    EXPECT_NE(log.find("No notification area"), std::string::npos) << log;
    EXPECT_EQ(log.find("No notification area"), log.rfind("No notification area")) << log;
}

TEST_F(SenderProgramTest, TerminationSignalEndsInOrder) {
    StartDesktop(true);
    auto first = Start({});
    ASSERT_TRUE(waitUntil([&] { return Listening(); }, 15000)) << test::ReadFile(Output());
    kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->waitExit(10000), 0);
    EXPECT_FALSE(Locked());
    EXPECT_NE(test::ReadFile(home_->configFile()).find("[Expert]"), std::string::npos);
}

TEST_F(SenderProgramTest, UpdateLauncherClosesItAndRunsTheSetup) {
    StartDesktop(true);
    auto first = Start({});
    ASSERT_TRUE(waitUntil([&] { return Listening(); }, 15000)) << test::ReadFile(Output());
    const std::string setup = home_->root() + "/setup.sh";
    const std::string marker = home_->root() + "/setup-ran.txt";
    std::ofstream(setup) << "#!/bin/sh\necho \"$@\" > '" << marker << "'\n";
    chmod(setup.c_str(), 0700);
    EXPECT_EQ(test::RunProgram(VX_VXINST_PROGRAM, {setup, "/VXUPDATESENDER /NORESTART"}, Env(),
                               home_->root() + "/vxinst.txt", 40000),
              0);
    EXPECT_EQ(first->waitExit(5000), 0);
    EXPECT_FALSE(Locked());
    ASSERT_TRUE(waitUntil([&] { return !test::ReadFile(marker).empty(); }, 10000));
    EXPECT_EQ(test::ReadFile(marker), "/VXUPDATESENDER /NORESTART\n");
}

TEST_F(SenderProgramTest, ReceiverOnThisComputer) {
    StartDesktop(true);
    InstanceLock receiver("Vellox_Receiver", home_->runDir());
    ASSERT_TRUE(receiver.tryLock());
    auto first = Start({});
    // The message box (text 58) waits for its answer; No (Escape) ends the program.
    std::string id;
    ASSERT_TRUE(waitUntil(
        [&] {
            session_->run("xdotool search --name '^Vellox Sender$'", &id);
            return !id.empty();
        },
        15000))
        << test::ReadFile(Output());
    id = id.substr(0, id.find('\n'));
    EXPECT_TRUE(first->running());
    EXPECT_FALSE(Listening());
    EXPECT_TRUE(waitUntil(
        [&] {
            // jwm never reports the activation that "--sync" waits for: activate, then type.
            session_->run("xdotool windowactivate " + id);
            session_->run("xdotool key Escape");
            return waitUntil([&] { return !first->running(); }, 300);
        },
        10000));
    EXPECT_EQ(first->waitExit(5000), 0);
    EXPECT_EQ(
        test::ReadFile(home_->configFile()),
        "[Dialogs]\nShowVMWarn=0\n[Network]\nIP=127.0.0.1\nPort=" + std::to_string(port_) + "\n");
}

}  // namespace
}  // namespace vx
