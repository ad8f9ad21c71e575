// The receiver shell's small decisions as plain functions and classes (tray clicks
// and the hidden "Allow remote cursors" entry; session changes and the application in
// front), so that tests can check them without a desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// ---- messages of the main form besides the core's ----
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_COPYDATA = 0x004A;
constexpr uint32_t WM_WTSSESSION_CHANGE = 0x02B1;

// ---- the tray icon (TrayMouseUp) ----
enum class TrayClickAction {
    ToggleDisabled,  // Ctrl alone
    ControlPanel,    // Alt alone
    CursorOptions,   // Shift alone
    Menu,            // any other state
};
// modifierState: the bits of GetModifierState (Shift 2, Alt 4, Ctrl 8, Windows 16, Caps Lock
// switched on 0x20); only an exact match counts.
TrayClickAction TrayClickActionFor(int modifierState);

// The two operator switches that "Allow remote cursors" and the Ctrl-click change.
struct DisableSwitches {
    bool serverDisabled = false;  // Status 3
    bool appDisabled = false;     // the operator's switch
    bool operator==(const DisableSwitches&) const = default;
};
// Ctrl-click: a disabled server is enabled again; otherwise the operator switch toggles.
DisableSwitches AfterCtrlClick(DisableSwitches s);
// The hidden menu entry's action: without the operator switch it toggles the server; with it,
// both switches go off.
DisableSwitches AfterDisableItem(DisableSwitches s);
// Its check mark.
bool DisableItemChecked(int status, bool appDisabled);

// ---- session changes (WM_WTSSESSION_CHANGE codes) ----
// The new TmpDisabled for the six codes that change it (1, 3, 8 false; 2, 4, 7 true), nullopt
// for the others.
std::optional<bool> SessionTmpDisabled(int code);

// ---- the application in front (ActiveAppName) ----
// Remembers the window of the last evaluated event (LastEventWindow); an event for the same
// window is ignored. The platform reports foreground changes only, so every event is named
// "EVENT_SYSTEM_FOREGROUND".
class ForegroundTracker {
  public:
    static constexpr const char* kForegroundEventName = "EVENT_SYSTEM_FOREGROUND";

    // A window of another process took the foreground; programFile is the full path of its
    // program ("" when unknown). Returns false when the event is ignored (same window);
    // otherwise ActiveAppName is the file-name part and *logLine the log entry.
    bool OnForeground(uint64_t window, const std::string& programFile, std::string* logLine);
    const std::string& ActiveAppName() const { return activeAppName_; }
    uint64_t LastEventWindow() const { return lastEventWindow_; }

  private:
    uint64_t lastEventWindow_ = 0;
    std::string activeAppName_;
};

// The file-name part of a path ("/usr/bin/gedit" gives "gedit").
std::string FileNamePart(const std::string& path);

}  // namespace vx
