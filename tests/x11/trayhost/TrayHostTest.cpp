// The tray icon wrapper against a real notification area: Xvfb with jwm, whose tray sits at
// the bottom of the left monitor. The icon must be embedded there, and no "no tray host"
// report may be given.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <csignal>
#include <cstdlib>
#include <string>

#include "shared/ui/StatusIconImages.h"
#include "shared/ui/TrayIconEx.h"
#include "x11/common/XvfbSession.h"

namespace vx {
namespace {

using test::XvfbSession;

// Runs the event loop until pred holds or the time-out passes.
bool spinUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class TrayHostTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_ = new XvfbSession();
        // The XEmbed tray of the window manager, not a StatusNotifier host on some bus.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
        static int argc = 1;
        static char arg0[] = "vx_x11_trayhost";
        static char* argv[] = {arg0, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    static XvfbSession* session_;
    static QApplication* app_;
};

XvfbSession* TrayHostTest::session_ = nullptr;
QApplication* TrayHostTest::app_ = nullptr;

TEST_F(TrayHostTest, IconIsEmbeddedInTheNotificationArea) {
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "jwm's tray did not appear";
    TTrayIconEx tray;
    int reports = 0;
    tray.OnNoTrayHost = [&] { ++reports; };
    tray.setIcon(LoadStatusIcon("VXR_0"));
    tray.setHint("Vellox Receiver v1.0.41\rListening");
    tray.setVisible(true);
    EXPECT_EQ(reports, 0);
    // Embedded: the icon has a place of its own in the tray at the bottom of the screen.
    ASSERT_TRUE(spinUntil([&] {
        const QRect g = tray.TrayIcon()->geometry();
        return g.isValid() && g.width() > 0 && g.top() > 900;
    })) << "geometry "
        << tray.TrayIcon()->geometry().x() << "," << tray.TrayIcon()->geometry().y();
    // Icon changes reach the embedded icon without errors; hiding removes it.
    tray.setIcon(LoadStatusIcon("VXR_3"));
    QApplication::processEvents();
    tray.setVisible(false);
    EXPECT_TRUE(spinUntil([&] { return !tray.TrayIcon()->isVisible(); }));
}

// The notification area goes away and comes back (the window manager restarts): the visible
// icon is embedded again.
TEST_F(TrayHostTest, IconReturnsAfterTheTrayRestarts) {
    ASSERT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    const int wm = session_->windowManagerPid();
    ASSERT_GT(wm, 0);
    std::string cmdline;
    ASSERT_EQ(test::runCommand("tr '\\0' ' ' < /proc/" + std::to_string(wm) + "/cmdline", &cmdline),
              0);
    TTrayIconEx tray;
    tray.setIcon(LoadStatusIcon("VXC_1"));
    tray.setVisible(true);
    auto embedded = [&] {
        const QRect g = tray.TrayIcon()->geometry();
        return g.isValid() && g.width() > 0 && g.top() > 900;
    };
    ASSERT_TRUE(spinUntil(embedded));

    kill(wm, SIGTERM);
    ASSERT_TRUE(spinUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }));
    std::string out;
    ASSERT_EQ(session_->run("setsid " + cmdline + " >/dev/null 2>&1 </dev/null & echo $!", &out),
              0);
    const int restarted = std::atoi(out.c_str());
    ASSERT_GT(restarted, 0);
    EXPECT_TRUE(spinUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
    EXPECT_TRUE(spinUntil(embedded));
    tray.setVisible(false);
    kill(restarted, SIGTERM);
}

}  // namespace
}  // namespace vx
