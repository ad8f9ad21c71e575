#include "protocol/CommandFormat.h"

#include <initializer_list>

#include "protocol/TextCodec.h"

namespace vx::protocol {

namespace {
std::string join(std::string_view word, std::initializer_list<long long> nums) {
    std::string out(word);
    for (long long n : nums) {
        out.push_back(' ');
        out += std::to_string(n);
    }
    return out;
}
}  // namespace

std::string formatVersion(std::string_view ownVersion) {
    return "VERSION " + asciiFromUtf8(ownVersion);
}

std::string formatCheckMouseExit(int index) {
    return join("CHECKMOUSEEXIT", {index});
}

std::string formatAddCursor(const AddCursorParams& p, bool withLabel) {
    std::string out =
        join("ADDCURSOR", {p.X, p.Y, p.DesktopWidth, p.DesktopHeight, p.MonSide, p.LastSide,
                           p.SwitchSpeed, p.SwitchTime, p.SwitchDistance});
    if (withLabel) {
        out.push_back(' ');
        out += encodeLabel(p.AName);
        out.push_back(' ');
        out += std::to_string(p.AColor);
        out.push_back(' ');
        out += std::to_string(p.AFontSize);
    }
    return out;
}

std::string formatChangeCursor(int index, int color, std::string_view label,
                               std::string_view userName, std::string_view computerName,
                               int fontSize) {
    std::string out = join("CHANGECURSOR", {index, color});
    out.push_back(' ');
    out += encodeLabel(label);
    out.push_back(' ');
    out += encodeName(userName);
    out.push_back(' ');
    out += encodeName(computerName);
    out.push_back(' ');
    out += std::to_string(fontSize);
    return out;
}

std::string formatMoveCursor(int index, int x, int y) {
    return join("MOVECURSOR", {index, x, y});
}

std::string formatMoveCursorRel(int index, int dx, int dy) {
    return join("MOVECURSORREL", {index, dx, dy});
}

std::string formatUpdateLocal(int index, int x, int y) {
    return join("UPDATELOCAL", {index, x, y});
}

std::string formatMouseButton(int index, int button, bool down) {
    return join("MOUSEBUTTON", {index, button, down ? 1 : 0});
}

std::string formatMouseWheel(int index, int flags, int delta) {
    return join("MOUSEWHEEL", {index, flags, delta});
}

std::string formatKeyAct(int index, int vKey, int scanCode, bool keyDown, bool extended) {
    return join("KEYACT", {index, vKey, scanCode, keyDown ? 1 : 0, extended ? 1 : 0});
}

std::string formatDelCursor(int index) {
    return join("DELCURSOR", {index});
}

}  // namespace vx::protocol
