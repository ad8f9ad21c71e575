// A virtual desktop for the tests against a real X server: Xvfb on a free display, two
// side-by-side RandR monitors (1280x1024 each) and jwm with its tray along the bottom of the left
// monitor, started through scripts/xvfb-session.sh (the same script CI and the demo use). The
// processes are tracked by id and always stopped; a watcher started by the script stops them
// too if the test process dies. Every wait has a time-out.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace vx::test {

// Polls pred every millisecond until it holds or timeoutMs passed; returns its last value.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline std::string repoRoot() {
    std::string f = __FILE__;  // <root>/tests/x11/common/XvfbSession.h
    for (int i = 0; i < 4; ++i)
        f = f.substr(0, f.find_last_of('/'));
    return f;
}

// Runs a shell command with a time-out; returns its exit status and collects its output.
inline int runCommand(const std::string& cmd, std::string* out = nullptr, int timeoutS = 30) {
    const std::string full = "timeout " + std::to_string(timeoutS) + " " + cmd;
    FILE* p = popen(full.c_str(), "r");
    if (!p)
        return -1;
    char buf[512];
    std::string text;
    while (fgets(buf, sizeof buf, p))
        text += buf;
    const int rc = pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class XvfbSession {
  public:
    struct Options {
        Options(int m = 2, bool wm = true, std::string fb = {})
            : monitors(m), windowManager(wm), fbdir(std::move(fb)) {}
        int monitors;
        bool windowManager;
        std::string fbdir;  // when set, Xvfb keeps its screen (with the pointer) in this folder
    };

    XvfbSession() : XvfbSession(Options{}) {}
    explicit XvfbSession(Options o) {
        std::string out;
        const std::string cmd = repoRoot() + "/scripts/xvfb-session.sh start --size 2560x1024" +
                                " --monitors " + std::to_string(o.monitors) + " --wm " +
                                (o.windowManager ? "jwm" : "none") + " --owner " +
                                std::to_string(getpid()) +
                                (o.fbdir.empty() ? std::string() : " --fbdir '" + o.fbdir + "'");
        const int rc = runCommand(cmd, &out, 40);
        std::map<std::string, std::string> vars;
        size_t pos = 0;
        while (pos < out.size()) {
            const size_t nl = out.find('\n', pos);
            const std::string line = out.substr(pos, nl - pos);
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                vars[line.substr(0, eq)] = line.substr(eq + 1);
            pos = nl == std::string::npos ? out.size() : nl + 1;
        }
        if (vars.count("VX_XVFB_PID") && !vars["VX_XVFB_PID"].empty())
            xvfbPid_ = std::stoi(vars["VX_XVFB_PID"]);
        if (vars.count("VX_WM_PID") && !vars["VX_WM_PID"].empty())
            wmPid_ = std::stoi(vars["VX_WM_PID"]);
        sessionDir_ = vars["VX_SESSION_DIR"];
        display_ = vars["DISPLAY"];
        if (rc != 0 || display_.empty() || xvfbPid_ <= 0) {
            stop();
            throw std::runtime_error("xvfb-session.sh failed: " + out);
        }
        setenv("DISPLAY", display_.c_str(), 1);
    }
    ~XvfbSession() { stop(); }
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::string& display() const { return display_; }
    int windowManagerPid() const { return wmPid_; }

    // Runs a command on this display (xrandr, xset, xdotool ...).
    int run(const std::string& cmd, std::string* out = nullptr) const {
        return runCommand("env DISPLAY=" + display_ + " " + cmd, out);
    }

    void stop() {
        stopPid(wmPid_);
        stopPid(xvfbPid_);
        wmPid_ = xvfbPid_ = 0;
        if (!sessionDir_.empty() && sessionDir_.find("vx-xvfb.") != std::string::npos)
            runCommand("rm -rf '" + sessionDir_ + "'");
        sessionDir_.clear();
    }

  private:
    // Running and not a zombie (the script's children are reaped by whoever adopted them).
    static bool alive(int pid) {
        if (kill(pid, 0) != 0)
            return false;
        FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
        if (!f)
            return false;
        char line[512] = {};
        const bool read = fgets(line, sizeof line, f) != nullptr;
        fclose(f);
        const char* close = read ? strrchr(line, ')') : nullptr;
        return !(close && close[1] == ' ' && close[2] == 'Z');
    }

    static void stopPid(int pid) {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        // The processes were started by the script (not our children): poll their existence.
        if (!waitUntil([pid] { return !alive(pid); }, 3000))
            kill(pid, SIGKILL);
        waitUntil([pid] { return !alive(pid); }, 2000);
    }

    std::string display_;
    std::string sessionDir_;
    int xvfbPid_ = 0;
    int wmPid_ = 0;
};

}  // namespace vx::test
