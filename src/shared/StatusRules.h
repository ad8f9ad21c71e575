// The status rules of both tray programs, as plain functions the program shells call: which
// status follows from the cursors and clients, which icon ("VXR_n" / "VXC_n") a status shows,
// the icon animation, and the status text of the tray hint.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx {

// Texts by number of the language library.
using TextByNumber = std::function<std::string(int)>;

// Fills "%s", "%d" (also with flags and width, e.g. "%5d"; "%u", "%x") from args in order;
// "%%" gives "%". A missing argument leaves the conversion out.
std::string FormatText(const std::string& format, const std::vector<std::string>& args);

struct StatusIcon {
    std::string name;      // resource name, e.g. "VXR_3"
    bool animate = false;  // start the one-second animation at frame 0
};

// The animation frame after `animIndex`: 0, 1, 2, 0, ...
int NextAnimIndex(int animIndex);

// ---- receiver: status 0 listening, 1 senders registered, 2 several cursors shown (the local
// one and at least one remote), 3 remote cursors not allowed ----

// RefreshStatus: status 3 stays; else 2 with two or more cursors, 1 with clients, else 0.
int RefreshServerStatus(int status, int cursorCount, int clientsCount);
// Writing ServerDisabled: true gives 3; false gives 1 with clients, else 0.
int ServerStatusAfterDisable(bool disabled, int clientsCount);
// IsDiabled: status 3 or any of the temporary switches.
bool ReceiverIsDisabled(int status, bool tmpDisabled, bool scrDisabled, bool appDisabled);
// ManuallyDisabled: status 3 or the operator switch.
bool ReceiverManuallyDisabled(int status, bool appDisabled);
// UpdateStatusIcon: status 2 animates from "VXR_0"; else "VXR_3" while disabled, else
// "VXR_<status>".
StatusIcon ReceiverStatusIcon(int status, bool isDisabled);
// Frame of the receiver's animation.
std::string ReceiverAnimIcon(int animIndex);

struct ReceiverHintInput {
    int status = 0;
    std::vector<std::string> localAddresses;
    int tcpPort = 0;
    int clientsCount = 0;
    int cursorCount = 0;
};
// GetStatusText: 602 (addresses joined by ", ", port); 601 (clients); the status-1 text, a
// blank and 603 (cursors less one); 604.
std::string ReceiverStatusText(const ReceiverHintInput& in, const TextByNumber& text);

// ---- sender: status 0 not connected, 1 connected, 2 remote mode, 4 refused; 3 is never a
// status, only the disabled sender's icon ----

// UpdateStatusIcon: "VXC_4" when incompatible; status 2 animates from "VXC_2" ("VXC_3" when
// disabled); else "VXC_3" when disabled, else "VXC_<status>".
StatusIcon SenderStatusIcon(int status, bool notCompatible, bool clientDisabled);
std::string SenderAnimIcon(int animIndex);

struct SenderHintInput {
    int status = 0;
    bool clientDisabled = false;
    bool notCompatible = false;
    bool autoConnect = false;
    std::string serverIP;  // the configured address
    int tcpPort = 0;
    std::string lastIP;  // the running connection
    int lastPort = 0;
    std::string hotkeyName;  // "" when no hotkey is set
};
// GetStatusText, lines joined by CR.
std::string SenderStatusText(const SenderHintInput& in, const TextByNumber& text);

// The tray hint: title, CR, status text (and for an incompatible sender CR and text 609).
std::string ReceiverTrayHint(const std::string& titleWithVersion, const std::string& statusText);
std::string SenderTrayHint(const std::string& titleWithVersion, const SenderHintInput& in,
                           const TextByNumber& text);

}  // namespace vx
