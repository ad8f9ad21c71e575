#include "sender/SenderSeams.h"

#include <cerrno>
#include <cstdlib>

namespace vx::sender_seam {

int VersionTextToInt(int width, const std::string& text) {
    std::string t = text;
    for (size_t i = t.size(); i-- > 0;) {
        if (t[i] != '.')
            continue;
        size_t n = t.size() - i - 1;
        t.erase(i, 1);
        if (n % width > 0)
            t.insert(i, static_cast<size_t>(width) - n % width, '0');
    }
    if (t.empty() || t.size() > 18)
        return 0;
    long long v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v > 0x7fffffff ? 0 : static_cast<int>(v);
}

std::string Trim(const std::string& text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

int StrToIntDef(const std::string& text, int def) {
    std::string t = Trim(text);
    if (t.empty())
        return def;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -2147483647L - 1 || v > 2147483647L)
        return def;
    return static_cast<int>(v);
}

std::string ExpandEnvText(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t a = text.find('%', i);
        if (a == std::string::npos)
            break;
        size_t b = text.find('%', a + 1);
        if (b == std::string::npos)
            break;
        out.append(text, i, a - i);
        std::string name = text.substr(a + 1, b - a - 1);
        const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
        if (!v && name == "USERNAME")
            v = std::getenv("USER");
        if (v) {
            out += v;
        } else {
            out.append(text, a, b - a + 1);
        }
        i = b + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

int GetModifierState(const Platform& p) {
    int s = 0;
    if (p.isKeyDown(0x10))
        s |= kModShift;
    if (p.isKeyDown(0x12))
        s |= kModAlt;
    if (p.isKeyDown(0x11))
        s |= kModCtrl;
    if (p.isKeyDown(0x5B) || p.isKeyDown(0x5C))
        s |= kModWin;
    if (p.isKeyToggled(0x14))
        s |= kModCapsLock;
    return s;
}

bool MovePointerTo(Platform& platform, Point p) {
    return platform.movePointer(p);
}

Hotkey ShortcutToHotkey(uint16_t code) {
    Hotkey h;
    if (code == 0)
        return h;
    if (code & 0x400)
        h.modifiers |= 2;
    if (code & 0x800)
        h.modifiers |= 1;
    if (code & 0x200)
        h.modifiers |= 4;
    if (code & 0x1000)
        h.modifiers |= 8;
    h.key = code & 0xFF;
    h.id = code;
    return h;
}

std::string ShortcutToText(uint16_t code) {
    if (code == 0)
        return "None";
    std::string prefix;
    if (code & 0x200)
        prefix += "Shift-";
    if (code & 0x400)
        prefix += "Ctrl-";
    if (code & 0x800)
        prefix += "Alt-";
    if (code & 0x1000)
        prefix += "Win-";
    int k = code & 0xFF;
    std::string key;
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z'))
        key = std::string(1, static_cast<char>(k));
    else if (k >= 112 && k <= 135)
        key = "F" + std::to_string(k - 111);
    else
        key = "#" + std::to_string(k);
    return prefix + key;
}

}  // namespace vx::sender_seam
