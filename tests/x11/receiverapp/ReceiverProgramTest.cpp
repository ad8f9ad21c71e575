// The real Vellox_Receiver on a virtual desktop (Xvfb with jwm and its tray): each test gives
// the program a private runtime folder, home and configuration (its own TCP and UDP ports), so
// it counts as a computer of its own; every process is tracked by its id and stopped, every
// wait has a time-out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x11/common/XvfbSession.h"

extern char** environ;

namespace fs = std::filesystem;
using vx::test::runCommand;
using vx::test::waitUntil;
using vx::test::XvfbSession;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A port nobody uses now (of the given socket type).
int freePort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One started process, stopped by its id when the object goes.
class Process {
  public:
    Process(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& env) {
        std::vector<std::string> envS;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            const std::string name = s.substr(0, s.find('='));
            if (!env.count(name) && name != "DBUS_SESSION_BUS_ADDRESS")
                envS.push_back(s);
        }
        for (const auto& [k, v] : env)
            envS.push_back(k + "=" + v);
        std::vector<std::string> argvS{program};
        argvS.insert(argvS.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& s : argvS)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : envS)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = 0;
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        poll();
        return pid_ > 0 && !status_;
    }
    // The exit code once ended (-2 for a signal), nullopt on time-out.
    std::optional<int> wait(int timeoutMs) {
        waitUntil([&] { return !running(); }, timeoutMs);
        return status_;
    }
    void signal(int sig) {
        if (running())
            ::kill(pid_, sig);
    }
    void stop() {
        if (pid_ <= 0 || status_)
            return;
        ::kill(pid_, SIGTERM);
        if (!wait(5000)) {
            ::kill(pid_, SIGKILL);
            wait(5000);
        }
    }

  private:
    void poll() {
        if (pid_ <= 0 || status_)
            return;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_)
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -2;
    }
    pid_t pid_ = 0;
    std::optional<int> status_;
};

class ReceiverProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_ = new XvfbSession(); }
    static void TearDownTestSuite() {
        delete session_;
        session_ = nullptr;
    }

    void SetUp() override {
        char tmpl[] = "/tmp/vx-recvprog.XXXXXX";
        root_ = mkdtemp(tmpl);
        for (const char* d : {"rt", "home/Desktop", "config/Vellox", "etc", "tmp"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "rt", fs::perms::owner_all);
        // The command server takes a free port itself (the discovery reply names it); the
        // UDP port must be known beforehand.
        udpPort = freePort(SOCK_DGRAM);
        writeConfig("");
    }
    void TearDown() override {
        processes_.clear();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void writeConfig(const std::string& more) {
        std::ofstream(configFile()) << "[Network]\nTCPPort=0\nUDPPort=" << udpPort << "\n" << more;
    }
    fs::path configFile() const { return root_ / "config" / "Vellox" / "config.ini"; }
    std::string runtime() const { return (root_ / "rt").string(); }
    fs::path socketPath() const { return root_ / "rt" / "Vellox_Receiver.sock"; }
    std::map<std::string, std::string> env() const {
        return {{"DISPLAY", session_->display()},
                {"XDG_RUNTIME_DIR", runtime()},
                {"HOME", (root_ / "home").string()},
                {"XDG_CONFIG_HOME", (root_ / "config").string()},
                {"XDG_CONFIG_DIRS", (root_ / "etc").string()},
                {"TMPDIR", (root_ / "tmp").string()},
                {"LANG", "C.UTF-8"},
                {"LC_ALL", ""},
                {"LC_MESSAGES", ""},
                {"QT_QPA_PLATFORM", "xcb"}};
    }
    Process& run(const std::string& program, const std::vector<std::string>& args = {}) {
        processes_.push_back(std::make_unique<Process>(program, args, env()));
        return *processes_.back();
    }
    Process& receiver(const std::vector<std::string>& args = {}) {
        return run(VX_RECEIVER_PROGRAM, args);
    }
    // The receiver is up once its icon is in the tray (the end of its start-up).
    bool up(Process& p) { return !trayIcon(p.pid()).empty() && p.running(); }
    std::string logText() {
        const fs::path dir = root_ / "home" / "Desktop" / "Debug_Vellox_Receiver";
        if (!fs::exists(dir))
            return {};
        for (const auto& e : fs::directory_iterator(dir))
            return readFile(e.path());
        return {};
    }
    // The windows of a process on the desktop (xdotool reads _NET_WM_PID).
    std::vector<std::string> windowsOf(pid_t pid, const std::string& extra = "") {
        std::string out;
        session_->run("xdotool search --pid " + std::to_string(pid) + " " + extra, &out);
        std::vector<std::string> ids;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                ids.push_back(line);
        return ids;
    }
    // Geometry "x y w h" of a window in root coordinates.
    std::vector<int> geometry(const std::string& window) {
        std::string out;
        session_->run("xdotool getwindowgeometry --shell " + window, &out);
        std::map<std::string, int> v;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                v[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        }
        return {v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
    }
    // The tray icon: the program's window embedded in jwm's tray along the bottom.
    std::string trayIcon(pid_t pid, int timeoutMs = 15000) {
        std::string found;
        waitUntil(
            [&] {
                for (const auto& w : windowsOf(pid)) {
                    const auto g = geometry(w);
                    if (g[1] > 990 && g[2] > 0 && g[2] <= 64) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    static XvfbSession* session_;
    int udpPort = 0;
    fs::path root_;

  private:
    std::vector<std::unique_ptr<Process>> processes_;
};

XvfbSession* ReceiverProgram::session_ = nullptr;

// One UDP exchange on loopback: sends text to port, returns the first reply (or "").
std::string udpExchange(const std::string& text, int port, bool includeOwnPort) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    me.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&me), sizeof me);
    socklen_t len = sizeof me;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len);
    const std::string msg = includeOwnPort ? text + ":" + std::to_string(ntohs(me.sin_port)) : text;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::sendto(fd, msg.data(), msg.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[512];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// The first line the command server sends on a new connection.
std::string greeting(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string line;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        char c;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n')
            line += c;
    }
    ::close(fd);
    return line;
}

}  // namespace

TEST_F(ReceiverProgram, StartsInTheTrayAnswersSearchesGreetsSendersAndEndsOnSigterm) {
    Process& r = receiver();
    ASSERT_TRUE(up(r));
    // A searching sender learns the command port; the command server greets with 204.
    const std::string reply = udpExchange("where_are_you;127.0.0.1", udpPort, true);
    ASSERT_EQ(reply.rfind("i_am_on: ", 0), 0u) << reply;
    const int tcpPort = std::atoi(reply.substr(reply.rfind(':') + 1).c_str());
    ASSERT_GT(tcpPort, 0) << reply;
    EXPECT_EQ(greeting(tcpPort).substr(0, 3), "204");
    // The icon sits in the notification area; nothing else of the program is on screen.
    const std::string icon = trayIcon(r.pid());
    EXPECT_FALSE(icon.empty()) << "no tray icon";
    EXPECT_EQ(windowsOf(r.pid(), "--onlyvisible"), std::vector<std::string>{icon});
    // A termination signal ends it in order: the settings are written.
    r.signal(SIGTERM);
    EXPECT_EQ(r.wait(10000), 0);
    const std::string config = readFile(configFile());
    EXPECT_NE(config.find("[Mouse]"), std::string::npos);
    EXPECT_NE(config.find("UDPPort=" + std::to_string(udpPort)), std::string::npos);
    EXPECT_EQ(greeting(tcpPort), "");  // nobody listens there any more
}

TEST_F(ReceiverProgram, ASecondCopyHandsOverItsRequestAndEnds) {
    Process& r = receiver();
    ASSERT_TRUE(up(r));
    EXPECT_TRUE(logText().empty());
    Process& label = receiver({"-hidden", "-LABEL=Bob Builder", "-debug"});
    EXPECT_EQ(label.wait(10000), 0);
    Process& empty = receiver({"-label="});
    EXPECT_EQ(empty.wait(10000), 0);
    Process& debug = receiver({"-Debug"});
    EXPECT_EQ(debug.wait(10000), 0);
    EXPECT_TRUE(
        waitUntil([&] { return fs::exists(root_ / "home/Desktop/Debug_Vellox_Receiver"); }, 5000));
    EXPECT_TRUE(r.running());
    r.signal(SIGTERM);
    EXPECT_EQ(r.wait(10000), 0);
    EXPECT_NE(readFile(configFile()).find("Name=Bob Builder"), std::string::npos);
}

TEST_F(ReceiverProgram, ExitFromTheTrayMenu) {
    Process& r = receiver();
    ASSERT_TRUE(up(r));
    const std::string icon = trayIcon(r.pid());
    ASSERT_FALSE(icon.empty());
    const auto g = geometry(icon);
    // A click with the right button opens the menu; "&Exit" is chosen by its key.
    session_->run("xdotool mousemove " + std::to_string(g[0] + g[2] / 2) + " " +
                  std::to_string(g[1] + g[3] / 2) + " click 3");
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : windowsOf(r.pid(), "--onlyvisible")) {
                const auto wg = geometry(w);
                if (w != icon && wg[3] > 60)  // the menu, taller than the icon
                    return true;
            }
            return false;
        },
        10000))
        << "the menu did not open";
    session_->run("xdotool key e");
    EXPECT_EQ(r.wait(10000), 0);
    EXPECT_NE(readFile(configFile()).find("[Dialogs]"), std::string::npos);
}

TEST_F(ReceiverProgram, RefusesToRunBesideASenderAndOffersTheHelp) {
    // Play a sender on this "computer": its lock in the same runtime folder.
    Process& sender = run("/usr/bin/flock", {runtime() + "/Vellox_Sender", "sleep", "60"});
    ASSERT_TRUE(waitUntil(
        [&] {
            std::string out;
            return runCommand("flock -n '" + runtime() + "/Vellox_Sender' true", &out) != 0;
        },
        5000));
    Process& r = receiver();
    std::string box;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto ws = windowsOf(r.pid(), "--onlyvisible --name 'Vellox Receiver'");
            if (!ws.empty())
                box = ws.front();
            return !box.empty() || !r.running();
        },
        15000));
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_TRUE(trayIcon(r.pid(), 500).empty());
    // "No": the program ends without opening anything.
    session_->run("xdotool windowactivate --sync " + box + " key --clearmodifiers Escape");
    EXPECT_EQ(r.wait(10000), 1);
    sender.stop();
}

TEST_F(ReceiverProgram, VxinstClosesTheRunningReceiverThenStartsTheSetup) {
    Process& r = receiver();
    ASSERT_TRUE(up(r));
    const fs::path setup = root_ / "setup.sh";
    const fs::path out = root_ / "setup.out";
    std::ofstream(setup) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << out.string() << ".tmp'\nmv '"
                         << out.string() << ".tmp' '" << out.string() << "'\n";
    fs::permissions(setup, fs::perms::owner_all);
    Process& launcher = run(VX_VXINST_PROGRAM, {setup.string(), "/VXUPDATERECEIVER /NORESTART"});
    EXPECT_EQ(r.wait(15000), 0);
    EXPECT_EQ(launcher.wait(15000), 0);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(out); }, 5000));
    EXPECT_EQ(readFile(out), "/VXUPDATERECEIVER\n/NORESTART\n");
    EXPECT_NE(readFile(configFile()).find("[Mouse]"), std::string::npos);
}

TEST_F(ReceiverProgram, VxinstAlsoClosesAReceiverWhoseStartUpMessageIsOpen) {
    // A sender's lock without a channel: the receiver shows text 58 and waits for an answer.
    Process& sender = run("/usr/bin/flock", {runtime() + "/Vellox_Sender", "sleep", "60"});
    ASSERT_TRUE(waitUntil(
        [&] { return runCommand("flock -n '" + runtime() + "/Vellox_Sender' true") != 0; }, 5000));
    Process& r = receiver();
    ASSERT_TRUE(waitUntil(
        [&] { return !windowsOf(r.pid(), "--onlyvisible --name 'Vellox Receiver'").empty(); },
        15000));
    const fs::path setup = root_ / "setup.sh";
    const fs::path out = root_ / "setup.out";
    std::ofstream(setup) << "#!/bin/sh\ntouch '" << out.string() << "'\n";
    fs::permissions(setup, fs::perms::owner_all);
    Process& launcher = run(VX_VXINST_PROGRAM, {setup.string(), ""});
    // The open message ends with the close request; the refused start ends with code 1.
    EXPECT_EQ(r.wait(15000), 1);
    EXPECT_EQ(launcher.wait(15000), 0);
    EXPECT_TRUE(waitUntil([&] { return fs::exists(out); }, 5000));
    sender.stop();
}
