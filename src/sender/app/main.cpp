// Vellox_Sender: the sender's tray program. One copy per user session: a second start hands
// its request to the running copy and ends.
#include <QApplication>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"
#include "platform/x11/X11InputCapture.h"
#include "platform/x11/X11Platform.h"
#include "sender/app/SenderCommandLine.h"
#include "sender/app/SenderDialogs.h"
#include "sender/app/TVXSendMain.h"
#include "shared/VersionHelpers.h"

namespace {

constexpr const char* kInstanceName = "Vellox_Sender";

int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP (the session ending) close the program like "Exit", so the user's
// pointers come back and the settings are saved.
void WatchTerminationSignals(vx::TVXSendMain& form) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char buf[16];
        while (read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        form.Close();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// A second copy: hand the running copy at most one request, then end.
int RunSecondCopy(int argc, char** argv, const std::vector<std::string>& args,
                  const std::string& runtimeDir) {
    QCoreApplication app(argc, argv);
    if (const auto request = vx::ChooseHandOverRequest(args)) {
        vx::HandOverRequest r;
        r.kind = vx::HandOverRequest::Data;
        r.number = request->number;
        r.text = request->text;
        vx::sendHandOver(kInstanceName, r, 5000, runtimeDir);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string programFile = vx::RunningProgramFile();
    if (programFile.empty() && argc > 0)
        programFile = argv[0];

    const std::string runtimeDir = vx::runtimeDir();
    vx::InstanceLock lock(kInstanceName, runtimeDir);
    if (!lock.tryLock()) {
        if (vx::InstanceLock::isHeld(kInstanceName, runtimeDir))
            return RunSecondCopy(argc, argv, args, runtimeDir);
        std::fprintf(stderr, "Vellox Sender: cannot take the single-instance lock: %s\n",
                     lock.error().c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("Vellox Sender"));

    std::unique_ptr<vx::X11Platform> platform = vx::X11Platform::create();
    if (!platform) {
        std::fprintf(stderr, "Vellox Sender: no X display can be opened (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    auto capture = std::make_unique<vx::X11InputCapture>();
    vx::QtSenderDialogs dialogs;

    vx::SenderStartOptions opts;
    opts.args = args;
    opts.programFile = programFile;
    opts.runtimeDir = runtimeDir;
    opts.platform = platform.get();
    opts.capture = capture.get();
    opts.dialogs = &dialogs;

    int rc = 0;
    {
        vx::TVXSendMain form(opts);
        // Watched from the start: a signal during start-up ends the program in order too.
        WatchTerminationSignals(form);
        if (form.FormCreate()) {
            QObject::connect(&form, &vx::TVXSendMain::Closed, &app, &QCoreApplication::quit,
                             Qt::QueuedConnection);
            form.StartHandOver();
            rc = app.exec();
        }
        form.FormDestroy();
        // The capture thread ends before the form it posts to.
        capture.reset();
    }
    return rc;
}
