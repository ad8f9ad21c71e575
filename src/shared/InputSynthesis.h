// Synthesis of input on the local desktop, shared by the receiver (carrying out remote cursors'
// buttons, wheel, keys and pointer moves) and the sender (pointer placement, modifier state).
// Everything goes through the platform seam; the functions keep no state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform.h"

namespace vx {

// Modifier bits of GetModifierState.
enum ModifierBits : int {
    modShift = 2,
    modAlt = 4,
    modCtrl = 8,
    modWin = 16,
    modCapsLock = 32,  // Caps Lock toggled on
};

// Virtual-key codes used here.
constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14,
                   kVkLWin = 0x5B, kVkRWin = 0x5C, kVkLShift = 0xA0, kVkRShift = 0xA1,
                   kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5;

// One synthetic event per code: 1, 2 and 4 are the left, right and middle button (down or up),
// 0 and 3 send nothing, 5 and above are keys (the platform's scan code, up when not Down).
// Returns how many events the platform accepted.
int SendInputCodes(Platform& platform, const std::vector<uint16_t>& codes, bool down,
                   bool extended);
// One wheel event with these event flags (2048 vertical) and this delta.
bool SendWheel(Platform& platform, int flags, int data);
// Puts the system pointer at desktop point (x, y).
bool MovePointerTo(Platform& platform, int x, int y);
// One key event of a remote cursor. The virtual key is the scan code itself for 91/92 (the
// Windows keys), else vKey when non-zero, else the platform's key for the scan code.
bool SendKeyEvent(Platform& platform, uint16_t vKey, uint16_t scanCode, bool keyDown,
                  bool extended);
// Which modifiers are held now (ModifierBits).
int GetModifierState(const Platform& platform);
// 2 <-> 3, 4 <-> 5, other values unchanged.
MonitorSide OppositeSide(MonitorSide side);
int OppositeSide(int side);

}  // namespace vx
