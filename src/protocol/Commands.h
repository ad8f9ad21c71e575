// The command table of the TCP protocol and the parsing of command lines: matching the command
// word, splitting parameters, numbers with their defaults, the Boolean flags, and the ADDCURSOR
// record.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vx::protocol {

// In the receiver's matching order.
enum class Command {
    AddCursor,
    DelCursor,
    MoveCursor,
    MoveCursorRel,
    MouseButton,
    MouseWheel,
    ChangeCursor,
    UpdateLocal,
    KeyAct,
    CanShowCursor,
    CheckMouseExit,
    CheckRemoved,
    Version,
    Register,
    GetUpdate,
    CanChangeCursor,
    ForceCursor,
    GetCursorName,
};

constexpr size_t kCommandCount = 18;

// The words as the receiver registers them ("UPDATELOCAl" with its lower-case last letter; the
// sender sends "UPDATELOCAL" and matching ignores case).
constexpr std::array<const char*, kCommandCount> kCommandWords = {
    "ADDCURSOR",       "DELCURSOR",    "MOVECURSOR",   "MOVECURSORREL", "MOUSEBUTTON",
    "MOUSEWHEEL",      "CHANGECURSOR", "UPDATELOCAl",  "KEYACT",        "CANSHOWCURSOR",
    "CHECKMOUSEEXIT",  "CHECKREMOVED", "VERSION",      "REGISTER",      "GETUPDATE",
    "CANCHANGECURSOR", "FORCECURSOR",  "GETCURSORNAME"};

const char* commandWord(Command c);

// Reading a parameter that is not there: the command's handler fails (reply 500).
class MissingParameter : public std::runtime_error {
  public:
    explicit MissingParameter(size_t index);
};

// The parameters of one command line. Runs of spaces separate them; there are no empty ones.
class Params {
  public:
    Params() = default;
    explicit Params(std::vector<std::string> items) : items_(std::move(items)) {}
    size_t size() const { return items_.size(); }
    bool has(size_t i) const { return i < items_.size(); }
    // Throws MissingParameter when absent.
    const std::string& at(size_t i) const;
    // Integer parameter; `def` when it is not a valid integer; throws when absent.
    int intAt(size_t i, int def) const;
    // Integer parameter; `def` when unparsable, `absent` when missing.
    int intOr(size_t i, int def, int absent) const;
    const std::vector<std::string>& items() const { return items_; }

  private:
    std::vector<std::string> items_;
};

Params splitParams(std::string_view text);

struct ParsedCommand {
    Command command;
    Params params;
};

// Finds the command of a line (already decoded to ASCII, without CR LF): the first command of the
// table whose word, compared without case, is the whole line or is followed by a space.
std::optional<ParsedCommand> parseCommandLine(std::string_view line);

// A signed decimal 32-bit integer; nothing else (no blanks, no hex).
std::optional<int> parseInt(std::string_view text);

// KEYACT flags: the low 8 bits of the number (0 when unparsable), non-zero = true.
bool parseKeyActFlag(std::string_view text);
// MOUSEBUTTON down flag: any non-zero number, or "True" in any case; everything else false.
bool parseMouseDown(std::string_view text);

// ADDCURSOR: the sender's switch data and its label.
struct AddCursorParams {
    int X = 50;
    int Y = 50;
    int DesktopWidth = 0;
    int DesktopHeight = 0;
    int MonSide = 1;
    int LastSide = 0;
    int SwitchSpeed = 3;
    int SwitchTime = 100;
    int SwitchDistance = 0;
    std::string AName;  // unescaped, cut to 32
    int AColor = kAbsentColor;
    int AFontSize = 8;

    static constexpr int kMinParams = 9;
    static constexpr int kDefaultColor = 12639424;  // 0xC0DCC0, unparsable colour
    static constexpr int kAbsentColor = 15986144;   // 0xF3EDE0, no colour sent
};

// Needs at least 9 parameters (the caller answers 401 otherwise).
AddCursorParams parseAddCursor(const Params& p);

}  // namespace vx::protocol
