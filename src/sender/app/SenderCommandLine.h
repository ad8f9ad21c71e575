// The sender's command line: the switches read at start, the one request a second copy hands
// to the running copy, and what the running copy does with a request it receives. Plain
// functions without Qt, so the tables can be tested on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class SenderSettings;

struct SenderCommandLine {
    bool doDebug = false;
    bool doPortable = false;  // replaced by the data-folder rules at start
    bool doNoTray = false;
    bool doNoOpts = false;
    bool doNoChangeLabel = false;
    // "-disableremotecursor" / "-enableremotecursor": the last one given wins; unset when
    // neither was given.
    std::optional<bool> ClientDisabled;
    std::optional<bool> KeysDisabled;
    std::string NewIP;
    int NewPort = 0;
    std::string NewLabel;
    // "-bind=": the local address the connection to the receiver is made from; empty = the
    // system's choice. Lets several senders on one computer count as separate peers.
    std::string BindAddress;
};

// Examines the arguments (without the program name) one by one; the first switch of the table
// that matches an argument applies. Plain switches match the whole argument in any case; the
// value switches match when the argument's lower-case form begins with the prefix, and the
// value is the rest as typed. Unknown arguments (also "-PortableApps", which the data-folder
// rules read) are skipped.
SenderCommandLine ParseCommandLine(const std::vector<std::string>& args);

// After the settings are loaded: a given address, port (> 0) or label becomes the setting and
// is saved with the others.
void ApplyCommandLineOverrides(const SenderCommandLine& cl, SenderSettings& settings);

// Numbers of the hand-over requests (the running copy's table).
enum HandOverNumber : uint32_t {
    hoDebug = 0,
    hoDisableRemoteCursor = 1,
    hoEnableRemoteCursor = 2,
    hoDisableRemoteKeyboard = 3,
    hoEnableRemoteKeyboard = 4,
    hoNoTrayIcon = 5,
    hoShowTrayIcon = 6,
    hoNoSettings = 7,
    hoNoCursorLabelChange = 8,  // understood, but no second copy sends it
    hoPort = 9,
    hoIP = 10,
    hoLabel = 11,
};

struct HandOverData {
    uint32_t number = 0;
    std::string text;
    bool operator==(const HandOverData&) const = default;
};

// The request a second copy hands over: the first argument that is one of the hand-over
// switches. Other arguments are skipped; a value switch with an empty value ends the search
// without a request. The value is taken untrimmed.
std::optional<HandOverData> ChooseHandOverRequest(const std::vector<std::string>& args);

// What the running copy does with a request.
enum class HandOverKind {
    Ignore,
    Debug,           // switch the debug log on
    ClientDisabled,  // flag
    KeysDisabled,    // flag
    NoTray,          // flag, then the menu and icon visibility
    NoOpts,          // set, then the menu visibility
    NoChangeLabel,   // set, then the menu visibility
    Port,            // TCPPort := port (2048 when the text is not a number)
    IP,              // ServerIP := text
    Label,           // CursorName := text, then tell the receiver
};

struct HandOverAction {
    HandOverKind kind = HandOverKind::Ignore;
    bool flag = false;
    int port = 0;
    std::string text;
    bool operator==(const HandOverAction&) const = default;
};

HandOverAction DecideHandOver(uint32_t number, const std::string& text);

// A decimal integer with optional sign and nothing else (blanks around it are trimmed when
// `trim`); nullopt otherwise, also on overflow.
std::optional<int> ParseDecimal(const std::string& text, bool trim);

}  // namespace vx
