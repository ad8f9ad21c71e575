// The decisions of the sender's program shell as plain functions: which start-up check fails
// first, which tray menu entries show, what a click on the tray icon does, how the version
// result and the update messages of the connection thread change the update state, the
// first-connection hint and the update launcher's command. TVXSendMain
// (the Qt main form) only carries out what these return.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

using TextByNumber = std::function<std::string(int)>;

// ---- start-up ----

// The start-up checks that end the program, with the text each shows.
enum class StartupFailure {
    None = 0,
    ReceiverRunning = 58,      // a receiver runs on this computer (Yes opens the help)
    WrongCaptureVersion = 59,  // the input-capture component is not the required version
    SetHookFailed = 60,        // the input-capture component could not be started
};

// Whether the input-capture component's version text is the one this program was built for.
bool CaptureVersionAccepted(const std::string& versionText, const std::string& requiredText);

// The checks made before the settings are read, in their order: another program of the pair
// on this computer first, then the component's version.
StartupFailure EarlyStartupCheck(bool receiverRunning, const std::string& captureVersion,
                                 const std::string& requiredVersion);

// ---- tray menu ----

struct MenuInput {
    bool canChangeCursor = true;
    bool doNoTray = false;
    bool doNoChangeLabel = false;
    bool doNoOpts = false;
    // Entries whose dialogs this build does not have stay hidden: a menu entry never does
    // nothing.
    bool cursorOptsDialogAvailable = false;
    bool settingsDialogAvailable = false;
};

struct MenuVisibility {
    bool trayIcon = true;
    bool about = true;
    bool help = true;
    bool disable = true;
    bool changeCursorLabel = true;
    bool preferences = true;
    bool exit = true;
    bool operator==(const MenuVisibility&) const = default;
};

MenuVisibility ComputeMenuVisibility(const MenuInput& in);

// Tag (text number) of the "Disable" entry's caption: 906 while remote control is off.
int DisableItemTag(bool clientDisabled);

// ---- tray icon clicks ----

enum class TrayClickAction { ToggleClientDisabled, OpenSettings, OpenCursorOptions, ShowMenu };

// modifierState: the ModifierBits sum (Shift 2, Alt 4, Ctrl 8, Windows key 16, Caps Lock on
// 32). Only while the receiver allows changes: Ctrl alone toggles remote control, Alt alone
// opens the settings, Shift alone the cursor options (each only where its dialog exists);
// everything else opens the menu.
TrayClickAction DecideTrayClick(int modifierState, bool canChangeCursor,
                                bool settingsDialogAvailable, bool cursorOptsDialogAvailable);

// ---- version result and sender updates ----

struct UpdateState {
    bool NotCompatible = false;
    bool CanInstall = true;
    bool TestConnect = false;  // a discovery probe runs: update messages are ignored
};

enum class VersionQuestion {
    None,
    AskDownloadPage,  // text 53: open the download page?
    WarnReceiverOld,  // text 54
};

struct VersionOutcome {
    bool notCompatibleChanged = false;  // icon and hint must be rebuilt
    VersionQuestion question = VersionQuestion::None;
};

// Reasons of a version result (lParam).
constexpr int kReasonUpdateOffered = 0;
constexpr int kReasonNoUpdate = 1;
constexpr int kReasonReceiverTooOld = 2;

// The version result of a connection: once incompatible, the user is never asked again in
// this run.
VersionOutcome OnVersionResult(UpdateState& s, bool notCompatible, int reason);

// The update question: the text number to ask (55 when incompatible, else 61), or nullopt
// when nobody is asked. Asking clears CanInstall; the caller sets it to the answer.
std::optional<int> OnUpdateQuestion(UpdateState& s);

enum class SetupFileAction {
    Nothing,
    CheckAndRun,      // check the file's signature, then start the update launcher
    AskDownloadPage,  // text 51: the download failed; open the download page?
};

SetupFileAction OnSetupFileResult(UpdateState& s, bool success, bool fileExists);

// The update launcher and its arguments: the setup file and the setup's switches.
struct LauncherCommand {
    std::string program;
    std::vector<std::string> args;
};
LauncherCommand SenderLauncherCommand(const std::string& programDir, const std::string& tempDir,
                                      const std::string& setupFileName);

// ---- first connection ----

// The message of the first-connection hint: text 69, then 64 when a switch side is set, then
// 65 with the hotkey's name when a hotkey is set; nullopt when neither is set.
std::optional<std::string> FirstConnectionHintText(int monitorSide, const std::string& hotkeyName,
                                                   const TextByNumber& text);

}  // namespace vx
