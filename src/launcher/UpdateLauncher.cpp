#include "launcher/UpdateLauncher.h"

#include "launcher/ParameterText.h"

namespace vx {

namespace {

// Steps 1 and 2: false when the program still runs after the wait.
bool closeProgram(const char* lockName, const LauncherOps& ops) {
    if (!ops.lockHeld(lockName))
        return true;
    // A lock without a channel that answers (a program that cannot be asked): go on.
    if (!ops.requestClose(lockName)) {
        if (ops.note)
            ops.note(std::string(lockName) + " holds its lock but does not answer; not waiting");
        return true;
    }
    if (ops.waitReleased(lockName, kLauncherCloseWaitMs))
        return true;
    if (ops.note)
        ops.note(std::string(lockName) + " did not end within 30 s; the setup is not started");
    return false;
}

}  // namespace

LauncherOutcome RunUpdateLauncher(const std::vector<std::string>& args, const LauncherOps& ops) {
    if (!closeProgram(kLauncherReceiverLock, ops))
        return LauncherOutcome::ReceiverNotClosed;
    if (!closeProgram(kLauncherSenderLock, ops))
        return LauncherOutcome::SenderNotClosed;
    // Step 3: the ended programs' files are released.
    ops.sleepMs(kLauncherPauseMs);
    // Step 4.
    const std::string program = args.size() > 0 ? args[0] : std::string();
    if (program.empty()) {
        if (ops.note)
            ops.note("no setup program given");
        return LauncherOutcome::StartFailed;
    }
    const auto params = SplitParameterText(args.size() > 1 ? args[1] : std::string());
    if (!params) {
        if (ops.note)
            ops.note("the parameter text has a quote that is not closed; nothing is started");
        return LauncherOutcome::StartFailed;
    }
    if (!ops.start(program, *params)) {
        if (ops.note)
            ops.note("the setup program " + program + " could not be started");
        return LauncherOutcome::StartFailed;
    }
    return LauncherOutcome::Started;
}

}  // namespace vx
