// Single-instance locks and the hand-over channel with real processes and local sockets.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLocalSocket>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"

using namespace vx;

namespace {

class TempDir {
  public:
    TempDir() {
        char tmpl[] = "/tmp/vx-instance-test.XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "vx_x11_instance";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// Runs fn on a thread while the main thread serves Qt events; returns fn's result.
template <typename F>
auto serveWhile(F fn) {
    std::atomic<bool> done{false};
    decltype(fn()) result{};
    std::thread t([&] {
        result = fn();
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < end)
        app().processEvents(QEventLoop::AllEvents, 10);
    t.join();
    return result;
}

// A second copy of a program: this test binary started again with VX_HANDOVER_CLIENT set
// ("dir|name|number|text"). It hands its request over before main() and any Qt object exist,
// exactly as a program's second copy does, and exits with the reply (255: none).
struct SecondCopy {
    SecondCopy() {
        const char* request = getenv("VX_HANDOVER_CLIENT");
        if (!request)
            return;
        std::string s = request, parts[4];
        for (int i = 0; i < 3; ++i) {
            const size_t bar = s.find('|');
            parts[i] = s.substr(0, bar);
            s = s.substr(bar + 1);
        }
        parts[3] = s;
        const HandOverRequest r{HandOverRequest::Data, static_cast<uint32_t>(std::stoul(parts[2])),
                                parts[3]};
        const auto reply = sendHandOver(parts[1], r, 5000, parts[0]);
        _exit(reply ? *reply : 255);
    }
} secondCopy;

}  // namespace

TEST(InstanceLock, ExclusiveAndReleasedByUnlock) {
    TempDir dir;
    InstanceLock a("Vellox_Receiver", dir.path());
    InstanceLock b("Vellox_Receiver", dir.path());
    InstanceLock other("Vellox_Sender", dir.path());
    EXPECT_FALSE(InstanceLock::isHeld("Vellox_Receiver", dir.path()));
    ASSERT_TRUE(a.tryLock());
    EXPECT_EQ(a.path(), dir.path() + "/Vellox_Receiver");
    EXPECT_FALSE(b.tryLock());
    EXPECT_FALSE(b.error().empty());
    EXPECT_TRUE(other.tryLock());  // the other program's lock is independent
    EXPECT_TRUE(InstanceLock::isHeld("Vellox_Receiver", dir.path()));
    EXPECT_FALSE(InstanceLock::waitReleased("Vellox_Receiver", 100, dir.path()));
    a.unlock();
    EXPECT_FALSE(InstanceLock::isHeld("Vellox_Receiver", dir.path()));
    EXPECT_TRUE(b.tryLock());
    InstanceLock nowhere("Vellox_Receiver", "");
    EXPECT_FALSE(nowhere.tryLock());
}

TEST(InstanceLock, ReleasedWhenItsProcessDiesAndNotInheritedByChildren) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock l("Vellox_Sender", dir.path());
        const char ok = l.tryLock() ? 1 : 0;
        [[maybe_unused]] auto n = write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    InstanceLock mine("Vellox_Sender", dir.path());
    EXPECT_FALSE(mine.tryLock());
    EXPECT_TRUE(InstanceLock::isHeld("Vellox_Sender", dir.path()));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(InstanceLock::waitReleased("Vellox_Sender", 3000, dir.path()));
    ASSERT_TRUE(mine.tryLock());

    // A program we start (the launcher) does not keep our lock alive.
    const pid_t sleeper = fork();
    if (sleeper == 0) {
        execlp("sleep", "sleep", "5", nullptr);
        _exit(127);
    }
    mine.unlock();
    EXPECT_FALSE(InstanceLock::isHeld("Vellox_Sender", dir.path()));
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(InstanceLock, RuntimeFolderIsPrivate) {
    TempDir dir;
    const char* oldXdg = getenv("XDG_RUNTIME_DIR");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const char* oldTmp = getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";

    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(runtimeDir(), dir.path());
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", dir.path().c_str(), 1);
    const std::string fallback = dir.path() + "/vellox-" + std::to_string(geteuid());
    EXPECT_EQ(runtimeDir(), fallback);
    struct stat st {};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Opened up to others (planted or changed): refused.
    chmod(fallback.c_str(), 0777);
    EXPECT_EQ(runtimeDir(), "");

    if (savedXdg.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
    if (savedTmp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", savedTmp.c_str(), 1);
}

TEST(HandOver, RequestsReachTheRunningCopyWithTheirReply) {
    app();
    TempDir dir;
    HandOverServer server("Vellox_Sender", dir.path());
    std::vector<HandOverRequest> got;
    server.setHandler([&](const HandOverRequest& r) {
        got.push_back(r);
        return r.kind == HandOverRequest::Close ? 1 : static_cast<int32_t>(r.text.size());
    });
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();

    const HandOverRequest data{HandOverRequest::Data, 11, "-label=Grüße 名前"};
    const HandOverRequest empty{HandOverRequest::Data, 0, ""};
    const HandOverRequest close{HandOverRequest::Close, 0, ""};
    auto r1 = serveWhile([&] { return sendHandOver("Vellox_Sender", data, 5000, dir.path()); });
    auto r2 = serveWhile([&] { return sendHandOver("Vellox_Sender", empty, 5000, dir.path()); });
    auto r3 = serveWhile([&] { return sendHandOver("Vellox_Sender", close, 5000, dir.path()); });
    EXPECT_EQ(r1, std::optional<int32_t>(static_cast<int32_t>(data.text.size())));
    EXPECT_EQ(r2, std::optional<int32_t>(0));
    EXPECT_EQ(r3, std::optional<int32_t>(1));
    EXPECT_EQ(got, (std::vector<HandOverRequest>{data, empty, close}));
}

TEST(HandOver, NoServerMalformedAndOversizedRequests) {
    app();
    TempDir dir;
    EXPECT_EQ(sendHandOver("Vellox_Receiver", {}, 1000, dir.path()), std::nullopt);
    EXPECT_EQ(sendHandOver("Vellox_Receiver", {}, 1000, ""), std::nullopt);

    HandOverServer server("Vellox_Receiver", dir.path());
    int calls = 0;
    server.setHandler([&](const HandOverRequest&) { return ++calls; });
    ASSERT_TRUE(server.listen());
    // A stranger's bytes: the connection is dropped unanswered.
    const bool answered = serveWhile([&] {
        QLocalSocket s;
        s.connectToServer(QString::fromStdString(handOverPath("Vellox_Receiver", dir.path())));
        if (!s.waitForConnected(2000))
            return true;
        s.write("GET / HTTP/1.0\r\n\r\n");
        s.waitForBytesWritten(2000);
        return s.waitForReadyRead(1000) && s.bytesAvailable() > 0;
    });
    EXPECT_FALSE(answered);
    HandOverRequest huge{HandOverRequest::Data, 1, std::string(kHandOverMaxText + 1, 'x')};
    EXPECT_EQ(sendHandOver("Vellox_Receiver", huge, 1000, dir.path()), std::nullopt);
    EXPECT_EQ(calls, 0);
    // The server still serves well-formed requests afterwards.
    auto ok = serveWhile([&] {
        return sendHandOver("Vellox_Receiver", {HandOverRequest::Data, 2, "x"}, 3000, dir.path());
    });
    EXPECT_EQ(ok, std::optional<int32_t>(1));
}

TEST(HandOver, SecondCopyWithoutQtHandsItsCommandLineOver) {
    app();
    TempDir dir;
    HandOverServer server("Vellox_Receiver", dir.path());
    std::vector<HandOverRequest> got;
    server.setHandler([&](const HandOverRequest& r) {
        got.push_back(r);
        return 42;
    });
    ASSERT_TRUE(server.listen());
    const std::string request = dir.path() + "|Vellox_Receiver|11|-label=Anna Lena";
    const pid_t child = fork();
    if (child == 0) {
        setenv("VX_HANDOVER_CLIENT", request.c_str(), 1);
        execl("/proc/self/exe", "second-copy", nullptr);
        _exit(254);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, &status, WNOHANG) != child && std::chrono::steady_clock::now() < end)
        app().processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (HandOverRequest{HandOverRequest::Data, 11, "-label=Anna Lena"}));
}
