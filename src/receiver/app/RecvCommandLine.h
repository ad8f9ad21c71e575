// The receiver's command line: the switches of a first copy, and the one request a
// second copy hands to the running copy. Switches are compared without regard to case; any
// other argument is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct RecvCommandLine {
    bool doDebug = false;         // "-debug": the debug log starts with the program
    bool doHidden = false;        // "-hidden": the control panel offers "Exclusive"
    bool doAllClients = false;    // "-allclients": the control panel lists absent senders too
    bool doPortableApps = false;  // "-PortableApps": the portable-applications folder layout
    // Recognised for compatibility: "-portable" sets doPortable, but the folders decide
    // portability from the program's drive alone; "-ctrlpanel" sets a flag that is
    // on anyway; "-noctrldefopts" sets a flag that nothing reads.
    bool doPortable = false;
    bool doCtrlPanel = true;
    bool doNoCtrlDefOpts = false;
    // "-label=<text>": the text from the argument's 8th character, as typed; the last such
    // argument wins. Non-empty: the local cursor's label after the settings are loaded.
    std::string NewLabel;
};

// ParseCommandLine: args are the arguments without the program name.
RecvCommandLine ParseRecvCommandLine(const std::vector<std::string>& args);

// The hand-over requests of a second copy (WM_COPYDATA's dwData and its text).
constexpr uint32_t kCopyDataDebug = 0;   // switch the debug log on; no text
constexpr uint32_t kCopyDataLabel = 11;  // set the local cursor label to the text

struct CopyDataRequest {
    uint32_t dwData = 0;
    std::string text;
    bool operator==(const CopyDataRequest&) const = default;
};

// What a second copy hands over: the arguments are walked from the first; "-debug" gives the
// debug request and ends the walk; "-label=<text>" gives the label request when the text is
// not empty and ends the walk either way; anything else is skipped. nullopt: nothing to send.
std::optional<CopyDataRequest> SecondCopyRequest(const std::vector<std::string>& args);

// ASCII lower case (switches are ASCII; other bytes stay as they are).
std::string AsciiLower(const std::string& s);

}  // namespace vx
