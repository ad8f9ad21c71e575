// The update launcher's one procedure over the operations it needs, so that a test
// can play the tray programs: for the receiver, then the sender - if the program's
// single-instance lock is held and its hand-over channel answers the close request, wait up to
// 30000 ms for the lock to be released (its process has ended); on time-out end without
// starting anything. Then pause 1000 ms and start the setup program with its parameters.
//
// Safety: the setup program is started exactly as given, without a shell; whoever starts the
// launcher (the receiver or the sender) has checked its signature first.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx {

struct LauncherOps {
    // Whether some process holds the program's single-instance lock now.
    std::function<bool(const std::string& lockName)> lockHeld;
    // Sends the close request over the program's hand-over channel; true when it answered.
    std::function<bool(const std::string& lockName)> requestClose;
    // Waits until no process holds the lock; false on time-out (or when the wait fails).
    std::function<bool(const std::string& lockName, int timeoutMs)> waitReleased;
    std::function<void(int ms)> sleepMs;
    // Starts the program detached with these arguments; true when it started.
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> start;
    // Diagnostics (stderr in the program); may be empty.
    std::function<void(const std::string&)> note;
};

// The two tray programs, in the order they are closed.
constexpr const char* kLauncherReceiverLock = "Vellox_Receiver";
constexpr const char* kLauncherSenderLock = "Vellox_Sender";
constexpr int kLauncherCloseWaitMs = 30000;
constexpr int kLauncherPauseMs = 1000;

enum class LauncherOutcome {
    Started,            // the setup program was started
    StartFailed,        // no argument 1, a parameter text with an open quote, or it did not start
    ReceiverNotClosed,  // the receiver did not end in time: nothing started
    SenderNotClosed,    // the sender did not end in time: nothing started
};

// args: the command line without the program name (argument 1 the setup program, argument 2
// its parameter text; further ones ignored). The program's exit code is 0 whatever this says.
LauncherOutcome RunUpdateLauncher(const std::vector<std::string>& args, const LauncherOps& ops);

}  // namespace vx
