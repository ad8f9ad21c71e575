// What the receiver's status looks like in the notification area: the icon of a status, the
// animation frames and the tray hint. The rules themselves are shared/StatusRules; this file
// only hands them to the shell.
//
// Why a file of its own: shared/StatusRules.h and receiver/SharedState.h both declare the
// unscoped enumerators ssListening .. ssDisabled in namespace vx, so one translation unit
// cannot include both; the shell (which includes the core) reaches the rules through here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx {

struct RecvStatusIcon {
    std::string name;      // "VXR_0" .. "VXR_3"
    bool animate = false;  // status 2: cycle VXR_0, VXR_1, VXR_2 once per second
};

RecvStatusIcon RecvIconForStatus(int status, bool isDisabled);
// The frame after animIndex (0, 1, 2, 0, ...) and its icon name.
int RecvNextAnimIndex(int animIndex);
std::string RecvAnimIconName(int animIndex);

struct RecvHintFacts {
    std::string titleWithVersion;
    int status = 0;
    std::vector<std::string> localAddresses;
    int tcpPort = 0;
    int clientsCount = 0;
    int cursorCount = 0;
};
// GetTitleWithVersion, CR, GetStatusText (texts 601 to 604).
std::string RecvTrayHint(const RecvHintFacts& facts,
                         const std::function<std::string(int)>& textByNumber);
// FormatText of shared/StatusRules ("%s", "%d" in order).
std::string RecvFormatText(const std::string& format, const std::vector<std::string>& args);

}  // namespace vx
