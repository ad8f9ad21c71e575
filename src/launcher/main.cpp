// vxinst: the update launcher. Asks a running receiver and sender to close, waits
// for their processes to end, then starts the setup program. No window; exit code 0 always.
//
//   vxinst <setup program> "<parameter text>"
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "launcher/UpdateLauncher.h"
#include "platform/posix/HandOver.h"
#include "platform/posix/InstanceLock.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string runtime = vx::runtimeDir();

    vx::LauncherOps ops;
    ops.lockHeld = [&](const std::string& name) { return vx::InstanceLock::isHeld(name, runtime); };
    ops.requestClose = [&](const std::string& name) {
        vx::HandOverRequest close;
        close.kind = vx::HandOverRequest::Close;
        return vx::sendHandOver(name, close, 5000, runtime).has_value();
    };
    ops.waitReleased = [&](const std::string& name, int timeoutMs) {
        return vx::InstanceLock::waitReleased(name, timeoutMs, runtime);
    };
    ops.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ops.start = [](const std::string& program, const std::vector<std::string>& params) {
        QStringList list;
        for (const std::string& p : params)
            list << QString::fromStdString(p);
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
    ops.note = [](const std::string& text) { std::fprintf(stderr, "vxinst: %s\n", text.c_str()); };

    vx::RunUpdateLauncher(args, ops);
    return 0;
}
