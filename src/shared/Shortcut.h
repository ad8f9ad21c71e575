// The 16-bit hotkey code shared by the sender's settings, the hotkey edit control and the
// input-capture component, its parts, the system-hotkey form and its display text.
//
// Layout of a TExShortcut:
//   bits 0-7   virtual-key code of the key
//   bit  9     Shift  (0x0200)
//   bit  10    Ctrl   (0x0400)
//   bit  11    Alt    (0x0800)
//   bit  12    Windows key (0x1000)
//   bits 8, 13-15 reserved, 0
// 0 means "no key set". Ctrl+F12 is 0x047B, Shift+Alt+A is 0x0A41.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vx {

class Platform;
class TFTLanguage;

using TExShortcut = uint16_t;

constexpr TExShortcut kShortcutKeyMask = 0x00FF;
constexpr TExShortcut kShortcutShift = 0x0200;
constexpr TExShortcut kShortcutCtrl = 0x0400;
constexpr TExShortcut kShortcutAlt = 0x0800;
constexpr TExShortcut kShortcutWin = 0x1000;

// Modifier keys held with a key (the Shift, Alt and Ctrl members of a keyboard shift state).
enum ShiftStateFlag : unsigned {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
};
using TShiftState = unsigned;  // a combination of ShiftStateFlag

// Modifier bits of a registered system hotkey (the values the platform's hotkey service takes).
constexpr unsigned kHotkeyModAlt = 1;
constexpr unsigned kHotkeyModControl = 2;
constexpr unsigned kHotkeyModShift = 4;
constexpr unsigned kHotkeyModWin = 8;

struct ShortcutParts {
    uint8_t key = 0;
    TShiftState shift = 0;
    bool win = false;
    bool operator==(const ShortcutParts&) const = default;
};

struct HotkeyParts {
    unsigned modifiers = 0;
    uint16_t key = 0;
    int id = 0;  // the whole 16-bit code: the hotkey id under which it is registered
    bool operator==(const HotkeyParts&) const = default;
};

TExShortcut MakeShortcut(uint8_t key, TShiftState shift, bool win);
ShortcutParts SplitShortcut(TExShortcut code);
// Modifiers, key and id for the system hotkey; all zero for code 0.
HotkeyParts ShortcutToHotkey(TExShortcut code);
// Registers the system hotkey of a code under its id; false for code 0 or when the platform
// refuses (another program holds the combination).
bool RegisterShortcut(Platform& platform, TExShortcut code);
// Removes the system hotkey of a code; false for code 0.
bool UnregisterShortcut(Platform& platform, TExShortcut code);

// Name tables used by ShortcutToText and KeyNameText. They hold built-in English words until
// TranslateShortcutNames fills them from the interface language. Main thread only.
constexpr int kKeyNameTextCount = 20;
constexpr int kKeyNameTextFirstId = 1200;  // text numbers 1200..1219
constexpr int kMouseButtonNameCount = 3;
constexpr int kMouseButtonNameFirstId = 1250;  // text numbers 1250..1252
// Indexes into KeyNameTexts of the words that are not key names.
constexpr int kKeyNameShift = 15;
constexpr int kKeyNameCtrl = 16;
constexpr int kKeyNameAlt = 17;
constexpr int kKeyNameWin = 18;
constexpr int kKeyNameNone = 19;

extern std::array<std::string, kKeyNameTextCount> KeyNameTexts;
// Left, middle, right mouse button (text numbers 1250, 1251, 1252).
extern std::array<std::string, kMouseButtonNameCount> MouseButtonNames;

// Puts the built-in words back.
void ResetShortcutNames();
// Fills both tables from a language (texts 1200..1219 and 1250..1252); an entry whose text is
// missing keeps its current word.
void TranslateShortcutNames(const TFTLanguage& language);

// The keyboard's name of a virtual key (through the platform's key map), or the mouse-button
// name for 1, 2 and 4; empty when neither applies. A null platform names only mouse buttons.
std::string KeyNameText(const Platform* platform, uint8_t vk);

// Display text of a code, e.g. "Shift-Ctrl-F12". The platform names keys that have no built-in
// name (punctuation of the keyboard layout and the like); it may be null.
std::string ShortcutToText(TExShortcut code, const Platform* platform = nullptr);

}  // namespace vx
