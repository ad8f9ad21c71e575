#include "receiver/app/ShellRules.h"

namespace vx {

namespace {
// The modifier bits (shared/InputSynthesis.h ModifierBits).
constexpr int kShift = 2, kAlt = 4, kCtrl = 8;
constexpr int kStatusDisabled = 3;
}  // namespace

TrayClickAction TrayClickActionFor(int modifierState) {
    switch (modifierState) {
        case kCtrl:
            return TrayClickAction::ToggleDisabled;
        case kAlt:
            return TrayClickAction::ControlPanel;
        case kShift:
            return TrayClickAction::CursorOptions;
        default:
            return TrayClickAction::Menu;
    }
}

DisableSwitches AfterCtrlClick(DisableSwitches s) {
    if (s.serverDisabled)
        s.serverDisabled = false;
    else
        s.appDisabled = !s.appDisabled;
    return s;
}

DisableSwitches AfterDisableItem(DisableSwitches s) {
    if (!s.appDisabled)
        s.serverDisabled = !s.serverDisabled;
    else
        s = DisableSwitches{false, false};
    return s;
}

bool DisableItemChecked(int status, bool appDisabled) {
    return !appDisabled && status != kStatusDisabled;
}

std::optional<bool> SessionTmpDisabled(int code) {
    switch (code) {
        case 1:  // WTS_CONSOLE_CONNECT
        case 3:  // WTS_REMOTE_CONNECT
        case 8:  // WTS_SESSION_UNLOCK
            return false;
        case 2:  // WTS_CONSOLE_DISCONNECT
        case 4:  // WTS_REMOTE_DISCONNECT
        case 7:  // WTS_SESSION_LOCK
            return true;
        default:
            return std::nullopt;
    }
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ForegroundTracker::OnForeground(uint64_t window, const std::string& programFile,
                                     std::string* logLine) {
    if (window == lastEventWindow_)
        return false;
    lastEventWindow_ = window;
    activeAppName_ = FileNamePart(programFile);
    if (logLine)
        *logLine = "Active application: " + activeAppName_ + ", Event: " + kForegroundEventName;
    return true;
}

}  // namespace vx
