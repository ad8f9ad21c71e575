// Session events from the login manager over D-Bus: a private bus daemon stands in for the
// system bus and a child process plays logind (the manager's session lookup, the session's
// Lock/Unlock signals and property changes).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include "platform/x11/X11SessionWatcher.h"
#include "x11/common/XvfbSession.h"

using namespace vx;
using vx::test::waitUntil;

namespace {

const char* kSessionPath = "/org/freedesktop/login1/session/_31";

// Starts dbus-daemon on a private socket; returns its pid and address.
pid_t startBus(std::string* address) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 3);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr);
        _exit(127);
    }
    close(out[1]);
    pollfd p{out[0], POLLIN, 0};
    char buf[512] = {};
    if (poll(&p, 1, 10000) == 1) {
        const ssize_t n = read(out[0], buf, sizeof buf - 1);
        if (n > 0)
            *address = std::string(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    while (!address->empty() && (address->back() == '\n' || address->back() == ' '))
        address->pop_back();
    return pid;
}

// The logind stand-in: answers the manager's session lookups with one session object.
class FakeManager : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() == "GetSession" || m.member() == "GetSessionByPID") {
            bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
            return true;
        }
        return false;
    }
};

// Child process: owns "org.freedesktop.login1" and emits what the parent asks for on cmdFd.
[[noreturn]] void runFakeLogind(const std::string& address, int cmdFd, int readyFd) {
    char go = 0;  // the parent first checks the bus without logind
    if (read(cmdFd, &go, 1) != 1 || go != 'G')
        _exit(1);
    int argc = 1;
    char name[] = "fake-logind";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "fake");
    FakeManager manager;
    bus.registerVirtualObject("/org/freedesktop/login1", &manager);
    const bool ok = bus.registerService("org.freedesktop.login1");
    [[maybe_unused]] auto n = write(readyFd, ok ? "1" : "0", 1);
    QSocketNotifier notifier(cmdFd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (read(cmdFd, &c, 1) != 1 || c == 'Q') {
            app.quit();
            return;
        }
        const QString iface = "org.freedesktop.login1.Session";
        QDBusMessage s;
        if (c == 'L' || c == 'U') {
            s = QDBusMessage::createSignal(kSessionPath, iface, c == 'L' ? "Lock" : "Unlock");
        } else {
            // H: LockedHint true, A: Active true, D: Active false
            QVariantMap changed;
            if (c == 'H')
                changed["LockedHint"] = true;
            else
                changed["Active"] = c == 'A';
            s = QDBusMessage::createSignal(kSessionPath, "org.freedesktop.DBus.Properties",
                                           "PropertiesChanged");
            s << iface << changed << QStringList();
        }
        bus.send(s);
    });
    app.exec();
    _exit(0);
}

// Stops the processes of the test on every way out of it.
struct Reaper {
    std::vector<pid_t> pids;
    ~Reaper() {
        for (pid_t p : pids) {
            kill(p, SIGTERM);
            if (!waitUntil([p] { return waitpid(p, nullptr, WNOHANG) == p; }, 3000)) {
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        }
    }
};

}  // namespace

TEST(SessionWatcher, FollowsLogindAndStaysQuietWithoutIt) {
    std::string address;
    Reaper reaper;
    const pid_t bus = startBus(&address);
    ASSERT_GT(bus, 0);
    reaper.pids.push_back(bus);
    ASSERT_FALSE(address.empty());
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);

    int cmd[2], ready[2];
    ASSERT_EQ(pipe(cmd), 0);
    ASSERT_EQ(pipe(ready), 0);
    // The stand-in is forked before this process starts Qt's D-Bus thread (a forked child
    // would not have it); it registers itself when told to.
    const pid_t logind = fork();
    if (logind == 0)
        runFakeLogind(address, cmd[0], ready[1]);
    ASSERT_GT(logind, 0);
    reaper.pids.insert(reaper.pids.begin(), logind);

    int argc = 1;
    char name[] = "vx_x11_session";
    char* argv[] = {name, nullptr};
    {
        // No logind on the bus: nothing is reported, nothing fails.
        std::vector<SessionEvent> events;
        X11SessionWatcher none([&](SessionEvent e) { events.push_back(e); });
        EXPECT_FALSE(none.connected());
    }
    [[maybe_unused]] auto go = write(cmd[1], "G", 1);
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    QCoreApplication app(argc, argv);
    std::vector<SessionEvent> events;
    X11SessionWatcher watcher([&](SessionEvent e) { events.push_back(e); });
    EXPECT_TRUE(watcher.connected());
    // A round trip on the bus: our match rules are in place before the first signal.
    QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1");

    auto send = [&](char c, size_t expected, int timeoutMs = 5000) {
        [[maybe_unused]] auto n = write(cmd[1], &c, 1);
        return waitUntil(
            [&] {
                app.processEvents(QEventLoop::AllEvents, 10);
                return events.size() >= expected;
            },
            timeoutMs);
    };
    EXPECT_TRUE(send('L', 1));
    EXPECT_FALSE(send('L', 2, 300));  // a second Lock while locked is not reported again
    EXPECT_TRUE(send('U', 2));
    EXPECT_TRUE(send('H', 3));  // the locker's LockedHint
    EXPECT_TRUE(send('D', 4));
    EXPECT_TRUE(send('A', 5));
    EXPECT_EQ(events, (std::vector<SessionEvent>{
                          SessionEvent::Lock, SessionEvent::Unlock, SessionEvent::Lock,
                          SessionEvent::ConsoleDisconnect, SessionEvent::ConsoleConnect}));
    [[maybe_unused]] auto n = write(cmd[1], "Q", 1);
}
