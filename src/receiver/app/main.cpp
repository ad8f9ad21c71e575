// Vellox_Receiver: the receiver tray program.
//
// A first copy holds the single-instance lock "Vellox_Receiver" for the life of its process,
// creates the main form on the X11 desktop, listens on its hand-over channel (second copies,
// the launcher vxinst) and runs the Qt event loop until "Exit". A second copy hands at most one
// request to the running copy and ends.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"
#include "platform/x11/X11InputCapture.h"
#include "platform/x11/X11Platform.h"
#include "platform/x11/vxkey/vxkey.h"
#include "receiver/app/QtRecvUserInterface.h"
#include "receiver/app/TVXRecvMain.h"
#include "receiver/app/TerminationSignals.h"
#include "receiver/ui/QtCursorWindow.h"
#include "receiver/ui/SystemPointerImages.h"
#include "shared/CursorResources.h"
#include "shared/FileSystem.h"
#include "shared/Logger.h"
#include "shared/VersionHelpers.h"
#include "shared/ui/LibSecretStore.h"
#include "shared/ui/QtClock.h"
#include "shared/ui/QtLabelPainter.h"

namespace {

constexpr const char* kLockName = "Vellox_Receiver";
constexpr const char* kTitle = "Vellox Receiver";

// Step 7: a second copy hands the first "-debug" or "-label=<text>" to the running copy.
int runSecondCopy(int argc, char** argv, const std::vector<std::string>& args,
                  const std::string& runtime) {
    QCoreApplication app(argc, argv);
    if (const auto request = vx::SecondCopyRequest(args)) {
        vx::HandOverRequest r;
        r.kind = vx::HandOverRequest::Data;
        r.number = request->dwData;
        r.text = request->text;
        vx::sendHandOver(kLockName, r, 5000, runtime);
    }
    return 0;
}

std::string programFile(const char* argv0) {
    std::string file = vx::RunningProgramFile();
    return file.empty() ? std::string(argv0) : file;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string runtime = vx::runtimeDir();

    // 1. The single-instance lock; without it this is a second copy.
    vx::InstanceLock lock(kLockName, runtime);
    if (!lock.tryLock()) {
        if (!vx::InstanceLock::isHeld(kLockName, runtime))
            std::fprintf(stderr, "%s: no single-instance lock (%s)\n", kTitle,
                         lock.error().c_str());
        return runSecondCopy(argc, argv, args, runtime);
    }

    // 2 and 3. The application without a main window; its title.
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kTitle));

    // The desktop and the process-wide objects the main form works with.
    std::unique_ptr<vx::X11Platform> platform = vx::X11Platform::create();
    if (!platform) {
        std::fprintf(stderr, "%s: no X11 display with the XTest, RandR and XFixes extensions\n",
                     kTitle);
        return 1;
    }
    vx::QtClock clock;
    vx::TLogger debugLog(clock);
    vx::X11InputCapture capture;
    vx::QtLabelPainter painter;
    vx::CursorResources resources(*platform, &painter);
    vx::QtCursorWindowFactory cursorWindows(*platform, clock, resources, painter, &debugLog);
    vx::SystemPointerImages pointerImages(resources);
    vx::PosixFileSystem fs;
    vx::LibSecretStore secrets;
    vx::QtRecvUserInterface ui({});

    vx::TVXRecvMain::Deps deps(*platform, capture, cursorWindows, pointerImages, clock, ui, fs,
                               debugLog);
    deps.cursorResources = &resources;
    deps.joinCapture = [](uint64_t threadId) { VxkeyUnhook(threadId); };
    deps.folderEnv = vx::FolderEnvironment::System(fs);
    deps.secrets = &secrets;
    deps.programFile = programFile(argv[0]);
    deps.args = args;
    deps.runtimeDir = runtime;
    deps.ownPid = ::getpid();

    // 4. The main form (the settings dialog, the cursor options dialog and the control panel
    // of the settings and the control panel join it here once they exist; the About box is made on
    // first use).
    vx::TVXRecvMain mainForm(std::move(deps));
    ui.SetTextSource([&mainForm](int n) { return mainForm.Text(n); });
    mainForm.OnClosed = [] { QCoreApplication::quit(); };
    // The ways to end the program are open before the start-up: a close request or a signal
    // that comes while a start-up notice is open ends the start in order.
    vx::HandOverServer handOver(kLockName, runtime);
    handOver.setHandler([&mainForm](const vx::HandOverRequest& r) { return mainForm.HandOver(r); });
    if (!handOver.listen())
        std::fprintf(stderr, "%s: the hand-over channel is not available: %s\n", kTitle,
                     handOver.errorString().toStdString().c_str());
    vx::TerminationSignals signals([&mainForm](int) { mainForm.Close(); });
    if (!mainForm.FormCreate()) {
        // A start-up check refused (exit code 1), or a close came first (0); the form is
        // destroyed in order either way.
        return mainForm.StartError() == vx::TVXRecvMain::StartResult::Closed ? 0 : 1;
    }
    cursorWindows.setNoArrowText(mainForm.Text(61));

    // 5. The interface language, then what needs all forms.
    mainForm.TranslateUI();
    mainForm.AllFormsCreated();

    // 6. The message loop until "Exit" (unless a close came during the start-up).
    if (!mainForm.Closed())
        QApplication::exec();
    mainForm.Close();
    mainForm.FormDestroy();
    return 0;
}
