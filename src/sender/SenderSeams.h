// Small helpers the sender core needs from the shared foundation. They stay here, behind one
// seam, until the shared helpers they stand for are available; callers use only these names so
// the swap touches this file alone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace vx::sender_seam {

// Dot-separated version text to one integer, `width` digits per group after the first
// (1.0.41 -> 1000041); 0 when the text is not a version.
int VersionTextToInt(int width, const std::string& text);
// Decimal integer, or def when the text is not one (blanks around it are allowed).
int StrToIntDef(const std::string& text, int def);
std::string Trim(const std::string& text);
// %NAME% references replaced by the environment's values (unknown ones stay as written).
std::string ExpandEnvText(const std::string& text);

// Modifier bits as the input helpers report them.
constexpr int kModShift = 2;
constexpr int kModAlt = 4;
constexpr int kModCtrl = 8;
constexpr int kModWin = 16;
constexpr int kModCapsLock = 32;
int GetModifierState(const Platform& platform);
// One absolute pointer move; false when the system refused it.
bool MovePointerTo(Platform& platform, Point p);

// A 16-bit hotkey code: low byte the virtual key, 0x200 Shift, 0x400 Ctrl, 0x800 Alt, 0x1000 Win.
struct Hotkey {
    unsigned modifiers = 0;  // 1 Alt, 2 Ctrl, 4 Shift, 8 Win
    uint16_t key = 0;
    int id = 0;
};
Hotkey ShortcutToHotkey(uint16_t code);
std::string ShortcutToText(uint16_t code);

}  // namespace vx::sender_seam
