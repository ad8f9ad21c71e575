#include "sender/app/SenderShellRules.h"

#include "shared/FileSystem.h"
#include "shared/InputSynthesis.h"
#include "shared/StatusRules.h"
#include "shared/VersionHelpers.h"

namespace vx {

bool CaptureVersionAccepted(const std::string& versionText, const std::string& requiredText) {
    const int have = VersionTextToInt(3, versionText);
    return have > 0 && have == VersionTextToInt(3, requiredText);
}

StartupFailure EarlyStartupCheck(bool receiverRunning, const std::string& captureVersion,
                                 const std::string& requiredVersion) {
    if (receiverRunning)
        return StartupFailure::ReceiverRunning;
    if (!CaptureVersionAccepted(captureVersion, requiredVersion))
        return StartupFailure::WrongCaptureVersion;
    return StartupFailure::None;
}

MenuVisibility ComputeMenuVisibility(const MenuInput& in) {
    MenuVisibility v;
    v.trayIcon = !in.doNoTray;
    v.help = in.canChangeCursor;
    v.disable = in.canChangeCursor;
    v.changeCursorLabel = in.canChangeCursor && !in.doNoChangeLabel && in.cursorOptsDialogAvailable;
    v.preferences = in.canChangeCursor && !in.doNoOpts && in.settingsDialogAvailable;
    return v;
}

int DisableItemTag(bool clientDisabled) {
    return clientDisabled ? 906 : 902;
}

TrayClickAction DecideTrayClick(int modifierState, bool canChangeCursor,
                                bool settingsDialogAvailable, bool cursorOptsDialogAvailable) {
    if (canChangeCursor) {
        if (modifierState == modCtrl)
            return TrayClickAction::ToggleClientDisabled;
        if (modifierState == modAlt && settingsDialogAvailable)
            return TrayClickAction::OpenSettings;
        if (modifierState == modShift && cursorOptsDialogAvailable)
            return TrayClickAction::OpenCursorOptions;
    }
    return TrayClickAction::ShowMenu;
}

VersionOutcome OnVersionResult(UpdateState& s, bool notCompatible, int reason) {
    VersionOutcome out;
    if (s.NotCompatible) {
        s.CanInstall = false;
        return out;
    }
    if (s.TestConnect)
        return out;
    out.notCompatibleChanged = s.NotCompatible != notCompatible;
    s.NotCompatible = notCompatible;
    if (reason == kReasonNoUpdate)
        out.question = VersionQuestion::AskDownloadPage;
    else if (reason == kReasonReceiverTooOld)
        out.question = VersionQuestion::WarnReceiverOld;
    return out;
}

std::optional<int> OnUpdateQuestion(UpdateState& s) {
    if (s.TestConnect || !s.CanInstall)
        return std::nullopt;
    s.CanInstall = false;
    return s.NotCompatible ? 55 : 61;
}

SetupFileAction OnSetupFileResult(UpdateState& s, bool success, bool fileExists) {
    if (!success) {
        s.CanInstall = false;
        return SetupFileAction::AskDownloadPage;
    }
    return fileExists ? SetupFileAction::CheckAndRun : SetupFileAction::Nothing;
}

LauncherCommand SenderLauncherCommand(const std::string& programDir, const std::string& tempDir,
                                      const std::string& setupFileName) {
    LauncherCommand c;
    c.program = JoinPath(programDir, "vxinst");
    c.args = {JoinPath(tempDir, setupFileName), "/VXUPDATESENDER /NORESTART"};
    return c;
}

std::optional<std::string> FirstConnectionHintText(int monitorSide, const std::string& hotkeyName,
                                                   const TextByNumber& text) {
    const bool side = monitorSide != 0;
    const bool hotkey = !hotkeyName.empty();
    if (!side && !hotkey)
        return std::nullopt;
    std::string msg = text(69);
    if (side)
        msg += text(64);
    if (hotkey)
        msg += FormatText(text(65), {hotkeyName});
    return msg;
}

}  // namespace vx
