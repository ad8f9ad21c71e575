// What the sender tests share: a private home for one sender (its own $HOME, config folder,
// runtime folder and temp folder, so it counts as a computer of its own), the real program
// started as a tracked child process, and small helpers.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x11/common/XvfbSession.h"

extern "C" char** environ;

namespace vx::test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A TCP port on 127.0.0.1 that nobody listens on (taken and given back at once).
inline int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class SenderHome {
  public:
    explicit SenderHome(const std::string& configIni) {
        char tmpl[] = "/tmp/vx-senderapp.XXXXXX";
        root_ = mkdtemp(tmpl);
        mkdir((root_ + "/home").c_str(), 0700);
        mkdir((root_ + "/home/.config").c_str(), 0700);
        mkdir(configDir().c_str(), 0700);
        mkdir(runDir().c_str(), 0700);
        mkdir(tmpDir().c_str(), 0700);
        std::ofstream(configFile()) << configIni;
    }
    ~SenderHome() { std::system(("rm -rf '" + root_ + "'").c_str()); }
    SenderHome(const SenderHome&) = delete;
    SenderHome& operator=(const SenderHome&) = delete;

    std::string home() const { return root_ + "/home"; }
    std::string configDir() const { return root_ + "/home/.config/Vellox Sender"; }
    std::string configFile() const { return configDir() + "/config.ini"; }
    std::string runDir() const { return root_ + "/run"; }
    std::string tmpDir() const { return root_ + "/tmp"; }
    std::string logDir() const { return home() + "/Desktop/Debug_Vellox_Sender"; }
    std::string root() const { return root_; }

    // The newest debug log's text ("" when there is none).
    std::string DebugLog() const {
        std::string out;
        runCommand("cat '" + logDir() + "'/vxs_debug_*.txt 2>/dev/null", &out, 5);
        return out;
    }

    // The environment of a program of this home on a display.
    std::map<std::string, std::string> Env(const std::string& display) const {
        return {{"HOME", home()},
                {"XDG_CONFIG_HOME", home() + "/.config"},
                {"XDG_RUNTIME_DIR", runDir()},
                {"TMPDIR", tmpDir()},
                {"DISPLAY", display},
                {"LC_ALL", "C"},
                {"LANG", "C"}};
    }
    // Makes this home the test process's own (for a main form inside the test).
    void Apply(const std::string& display) const {
        for (const auto& [k, v] : Env(display))
            setenv(k.c_str(), v.c_str(), 1);
        unsetenv("XDG_CONFIG_DIRS");
    }

  private:
    std::string root_;
};

// The real program as a child process, stopped by its id when the test ends.
class ProgramProcess {
  public:
    ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const std::string& stderrFile) {
        // Everything the child needs is prepared here: between fork and exec only calls that
        // are safe in a threaded process.
        std::map<std::string, std::string> all;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const size_t eq = kv.find('=');
            if (eq != std::string::npos)
                all[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        all.erase("DBUS_SESSION_BUS_ADDRESS");
        all.erase("XDG_CONFIG_DIRS");
        for (const auto& [k, v] : env)
            all[k] = v;
        std::vector<std::string> envText;
        for (const auto& [k, v] : all)
            envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argText = {program};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argText)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~ProgramProcess() {
        if (running()) {
            kill(pid_, SIGKILL);
            int st = 0;
            waitpid(pid_, &st, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool running() {
        if (exited_ || pid_ <= 0)
            return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = st;
            return false;
        }
        return true;
    }
    // Waits for the end; the exit code, or -1 on time-out or a signal.
    int waitExit(int timeoutMs) {
        if (!waitUntil([&] { return !running(); }, timeoutMs))
            return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    int pid() const { return pid_; }

  private:
    int pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// Runs the program to its end (a second copy); its exit code, -1 on time-out.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& out,
                      int timeoutMs = 10000) {
    ProgramProcess p(program, args, env, out);
    return p.waitExit(timeoutMs);
}

}  // namespace vx::test
