// The real vxinst against a played tray program in this process (its single-instance lock and
// hand-over channel in a private runtime folder) and a setup program that writes down its
// arguments. No display is needed.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"

extern char** environ;

using namespace vx;
namespace fs = std::filesystem;

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "vx_x11_launcher";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

class Folder {
  public:
    Folder() {
        char tmpl[] = "/tmp/vx-launcher-test.XXXXXX";
        path_ = mkdtemp(tmpl);  // mode 0700: a private runtime folder
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string readFile(const std::string& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// vxinst with the runtime folder as XDG_RUNTIME_DIR; the Qt events of this process are served
// while it runs (the played program answers on this thread). Returns the exit status and the
// seconds it took; -1 on time-out (the process is then killed).
struct RunResult {
    int status = -1;
    double seconds = 0;
};
RunResult runLauncher(const std::string& runtime, const std::vector<std::string>& args,
                      int timeoutS = 60) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.push_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvS{VX_VXINST_PROGRAM};
    argvS.insert(argvS.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvS)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, VX_VXINST_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0)
        return {};
    RunResult r;
    while (true) {
        int st = 0;
        const pid_t w = waitpid(pid, &st, WNOHANG);
        if (w == pid) {
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(timeoutS)) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        app().processEvents(QEventLoop::AllEvents, 5);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

// A setup program that writes its arguments, one a line, to "<folder>/setup.out".
std::string makeSetup(const Folder& f) {
    const std::string script = f.path() + "/Setup Program.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << f.path()
                          << "/setup.out.tmp'\nmv '" << f.path() << "/setup.out.tmp' '" << f.path()
                          << "/setup.out'\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

bool waitForFile(const std::string& p, int timeoutMs = 5000) {
    for (int i = 0; i < timeoutMs / 10; ++i) {
        if (fs::exists(p))
            return true;
        usleep(10000);
    }
    return fs::exists(p);
}

}  // namespace

TEST(Vxinst, NothingRunning_StartsTheSetupAfterAboutASecondWithItsParameters) {
    app();
    Folder rt;
    const std::string setup = makeSetup(rt);
    const RunResult r = runLauncher(rt.path(), {setup, "/VXUPDATERECEIVER \"/DIR=/opt/my apps\""});
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(r.seconds, 0.95);
    ASSERT_TRUE(waitForFile(rt.path() + "/setup.out"));
    EXPECT_EQ(readFile(rt.path() + "/setup.out"), "/VXUPDATERECEIVER\n/DIR=/opt/my apps\n");
}

TEST(Vxinst, ARunningReceiverIsAskedToCloseAndTheSetupStartsOnceItsLockIsGone) {
    app();
    Folder rt;
    const std::string setup = makeSetup(rt);
    auto lock = std::make_unique<InstanceLock>("Vellox_Receiver", rt.path());
    ASSERT_TRUE(lock->tryLock());
    HandOverServer channel("Vellox_Receiver", rt.path());
    int closeRequests = 0;
    bool setupSeenWhileRunning = false;
    channel.setHandler([&](const HandOverRequest& req) {
        if (req.kind == HandOverRequest::Close) {
            ++closeRequests;
            // The program ends half a second later, as a real one does after its shut-down.
            QTimer::singleShot(500, [&] {
                setupSeenWhileRunning = fs::exists(rt.path() + "/setup.out");
                lock.reset();
            });
        }
        return 0;
    });
    ASSERT_TRUE(channel.listen());
    const RunResult r = runLauncher(rt.path(), {setup, "/NORESTART"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_GE(r.seconds, 1.45);  // the half second until the program ended, then the pause
    EXPECT_FALSE(setupSeenWhileRunning);
    ASSERT_TRUE(waitForFile(rt.path() + "/setup.out"));
    EXPECT_EQ(readFile(rt.path() + "/setup.out"), "/NORESTART\n");
}

TEST(Vxinst, ALockWhoseChannelDoesNotAnswer_IsNotAwaited) {
    app();
    Folder rt;
    const std::string setup = makeSetup(rt);
    InstanceLock lock("Vellox_Sender", rt.path());
    ASSERT_TRUE(lock.tryLock());
    const RunResult r = runLauncher(rt.path(), {setup, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(r.seconds, 10);
    EXPECT_TRUE(waitForFile(rt.path() + "/setup.out"));
}

TEST(Vxinst, AProgramThatIgnoresTheCloseRequest_After30SecondsNothingStarts) {
    app();
    Folder rt;
    const std::string setup = makeSetup(rt);
    InstanceLock lock("Vellox_Sender", rt.path());
    ASSERT_TRUE(lock.tryLock());
    HandOverServer channel("Vellox_Sender", rt.path());
    int closeRequests = 0;
    channel.setHandler([&](const HandOverRequest& req) {
        closeRequests += req.kind == HandOverRequest::Close;
        return 0;
    });
    ASSERT_TRUE(channel.listen());
    const RunResult r = runLauncher(rt.path(), {setup, "x"}, 90);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_GE(r.seconds, 29.5);
    EXPECT_LT(r.seconds, 40);
    usleep(300000);
    EXPECT_FALSE(fs::exists(rt.path() + "/setup.out"));
}
