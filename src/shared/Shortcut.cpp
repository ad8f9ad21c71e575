#include "shared/Shortcut.h"

#include "platform/Platform.h"
#include "shared/FTLanguage.h"

namespace vx {

namespace {

constexpr std::array<const char*, kKeyNameTextCount> kDefaultKeyNames = {
    "BkSp", "Tab",   "Esc",  "Enter", "Space", "PgUp",  "PgDn", "End", "Home", "Left",
    "Up",   "Right", "Down", "Ins",   "Del",   "Shift", "Ctrl", "Alt", "Win",  "None"};
constexpr std::array<const char*, kMouseButtonNameCount> kDefaultMouseNames = {
    "Left Mouse Button", "Middle Mouse Button", "Right Mouse Button"};

template <size_t N>
std::array<std::string, N> toStrings(const std::array<const char*, N>& words) {
    std::array<std::string, N> out;
    for (size_t i = 0; i < N; ++i)
        out[i] = words[i];
    return out;
}

// Index into KeyNameTexts of a key with a built-in name, -1 for other keys.
int builtInNameIndex(int vk) {
    switch (vk) {
        case 8:
            return 0;
        case 9:
            return 1;
        case 27:
            return 2;
        case 13:
            return 3;
        case 45:
            return 13;
        case 46:
            return 14;
        default:
            break;
    }
    if (vk >= 32 && vk <= 40)
        return 4 + (vk - 32);
    return -1;
}

}  // namespace

std::array<std::string, kKeyNameTextCount> KeyNameTexts = toStrings(kDefaultKeyNames);
std::array<std::string, kMouseButtonNameCount> MouseButtonNames = toStrings(kDefaultMouseNames);

void ResetShortcutNames() {
    KeyNameTexts = toStrings(kDefaultKeyNames);
    MouseButtonNames = toStrings(kDefaultMouseNames);
}

void TranslateShortcutNames(const TFTLanguage& language) {
    for (size_t i = 0; i < KeyNameTexts.size(); ++i)
        KeyNameTexts[i] =
            language.GetCaption(kKeyNameTextFirstId + static_cast<int>(i), KeyNameTexts[i]);
    for (size_t i = 0; i < MouseButtonNames.size(); ++i)
        MouseButtonNames[i] =
            language.GetCaption(kMouseButtonNameFirstId + static_cast<int>(i), MouseButtonNames[i]);
}

TExShortcut MakeShortcut(uint8_t key, TShiftState shift, bool win) {
    TExShortcut code = key;
    if (shift & ssShift)
        code |= kShortcutShift;
    if (shift & ssCtrl)
        code |= kShortcutCtrl;
    if (shift & ssAlt)
        code |= kShortcutAlt;
    if (win)
        code |= kShortcutWin;
    return code;
}

ShortcutParts SplitShortcut(TExShortcut code) {
    ShortcutParts parts;
    parts.key = static_cast<uint8_t>(code & kShortcutKeyMask);
    if (code & kShortcutShift)
        parts.shift |= ssShift;
    if (code & kShortcutCtrl)
        parts.shift |= ssCtrl;
    if (code & kShortcutAlt)
        parts.shift |= ssAlt;
    parts.win = (code & kShortcutWin) != 0;
    return parts;
}

HotkeyParts ShortcutToHotkey(TExShortcut code) {
    HotkeyParts hk;
    if (code == 0)
        return hk;
    if (code & kShortcutCtrl)
        hk.modifiers |= kHotkeyModControl;
    if (code & kShortcutAlt)
        hk.modifiers |= kHotkeyModAlt;
    if (code & kShortcutShift)
        hk.modifiers |= kHotkeyModShift;
    if (code & kShortcutWin)
        hk.modifiers |= kHotkeyModWin;
    hk.key = static_cast<uint16_t>(code & kShortcutKeyMask);
    hk.id = code;
    return hk;
}

bool RegisterShortcut(Platform& platform, TExShortcut code) {
    const HotkeyParts hk = ShortcutToHotkey(code);
    if (hk.id == 0)
        return false;
    return platform.registerHotkey(hk.id, hk.modifiers, hk.key);
}

bool UnregisterShortcut(Platform& platform, TExShortcut code) {
    const HotkeyParts hk = ShortcutToHotkey(code);
    if (hk.id == 0)
        return false;
    platform.unregisterHotkey(hk.id);
    return true;
}

std::string KeyNameText(const Platform* platform, uint8_t vk) {
    if (platform) {
        // The key map gives the scan code with the extended flag clear, as the keyboard
        // layout's name service expects.
        const uint16_t scan = platform->vkToScan(vk) & 0xFF;
        if (scan != 0) {
            std::string name = platform->keyName(scan);
            if (name.size() > 256)
                name.resize(256);
            return name;
        }
    }
    switch (vk) {
        case 1:
            return MouseButtonNames[0];
        case 2:
            return MouseButtonNames[2];
        case 4:
            return MouseButtonNames[1];
        default:
            return "";
    }
}

std::string ShortcutToText(TExShortcut code, const Platform* platform) {
    if (code == 0)
        return KeyNameTexts[kKeyNameNone];
    const int vk = code & kShortcutKeyMask;
    std::string key;
    if (const int idx = builtInNameIndex(vk); idx >= 0) {
        key = KeyNameTexts[static_cast<size_t>(idx)];
    } else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
        key = std::string(1, static_cast<char>(vk));
    } else if (vk >= 96 && vk <= 105) {
        key = "Num" + std::to_string(vk - 96);
    } else if (vk >= 112 && vk <= 135) {
        key = "F" + std::to_string(vk - 111);
    } else {
        key = KeyNameText(platform, static_cast<uint8_t>(vk));
    }
    std::string prefix;
    if (code & kShortcutShift)
        prefix += KeyNameTexts[kKeyNameShift] + "-";
    if (code & kShortcutCtrl)
        prefix += KeyNameTexts[kKeyNameCtrl] + "-";
    if (code & kShortcutAlt)
        prefix += KeyNameTexts[kKeyNameAlt] + "-";
    if (code & kShortcutWin)
        prefix += KeyNameTexts[kKeyNameWin] + "-";
    return prefix + key;
}

}  // namespace vx
