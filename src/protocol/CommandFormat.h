// The command lines a sender writes, exactly as the receiver expects them (one space between
// fields, no trailing space). Lines are returned without their CR LF; the writer appends
// kLineEnd.
#pragma once

#include <string>
#include <string_view>

#include "protocol/Commands.h"

namespace vx::protocol {

// Commands without parameters.
constexpr const char* kCmdGetUpdate = "GETUPDATE";
constexpr const char* kCmdRegister = "REGISTER";
constexpr const char* kCmdCanShowCursor = "CANSHOWCURSOR";
constexpr const char* kCmdCanChangeCursor = "CANCHANGECURSOR";
constexpr const char* kCmdGetCursorName = "GETCURSORNAME";
constexpr const char* kCmdForceCursor = "FORCECURSOR";
constexpr const char* kCmdCheckRemoved = "CHECKREMOVED";

// "VERSION 1.0.41"
std::string formatVersion(std::string_view ownVersion);
std::string formatCheckMouseExit(int index);
// The 9 switch parameters, and the label, colour and font size when withLabel (the label is
// given as UTF-8 text and is cut, made ASCII and escaped here).
std::string formatAddCursor(const AddCursorParams& p, bool withLabel);
// Label, user and computer name as UTF-8 text (encoded here).
std::string formatChangeCursor(int index, int color, std::string_view label,
                               std::string_view userName, std::string_view computerName,
                               int fontSize);
std::string formatMoveCursor(int index, int x, int y);
std::string formatMoveCursorRel(int index, int dx, int dy);
std::string formatUpdateLocal(int index, int x, int y);
std::string formatMouseButton(int index, int button, bool down);
std::string formatMouseWheel(int index, int flags, int delta);
std::string formatKeyAct(int index, int vKey, int scanCode, bool keyDown, bool extended);
std::string formatDelCursor(int index);

}  // namespace vx::protocol
