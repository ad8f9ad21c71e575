// Translation between the key identities the programs exchange and the ones a platform uses:
// Windows virtual-key codes, set-1 keyboard scan codes (the codes a PC keyboard sends; extended
// keys carry 0xE0, written here as bit 0x100), Linux input event codes (evdev; an X server with
// the evdev rules numbers its keycodes as the input code + 8) and X keysyms. Shared by every
// backend so that the sender and the receiver agree on what a key is, whatever their platform.
// The tables hold published code values only; tests/unit/x11keys checks them as round trips.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// The scan code of a virtual key (0x100 set for extended keys), 0 when the key has none.
uint16_t vkToScanCode(uint16_t vk);
// The virtual key of a scan code (with 0x100 for extended), 0 when unknown. Modifier keys come
// back in their left/right forms (0x2A is VK_LSHIFT, 0x11D is VK_RCONTROL).
uint16_t scanCodeToVk(uint16_t scanWithExtended);

// Set-1 scan code (0x100 = extended) <-> Linux input event code (KEY_*). 0 when unknown.
uint16_t scanCodeToLinuxKey(uint16_t scanWithExtended);
uint16_t linuxKeyToScanCode(uint16_t linuxKey);
// The same through the X keycode of an evdev keyboard (input code + 8). 0 when unknown.
uint16_t scanCodeToXKeycode(uint16_t scanWithExtended);
uint16_t xKeycodeToScanCode(uint16_t keycode);

// Virtual key -> the X keysym a layout-independent key of that meaning produces (letters give
// their lower-case keysym). extended picks the right-hand or keypad form where Windows uses the
// extended flag for it (Enter on the keypad, right Ctrl, right Alt). 0 when there is none.
uint32_t vkToKeysym(uint16_t vk, bool extended = false);
// X keysym -> virtual key (upper- and lower-case letters both give VK_A..VK_Z). 0 when unknown.
uint16_t keysymToVk(uint32_t keysym);
// Whether a keysym belongs to the numeric keypad (its virtual key then depends on Num Lock).
bool isKeypadKeysym(uint32_t keysym);

// The English name a keyboard gives a non-character key by its scan code ("Enter", "Num 7",
// "Right Ctrl", "F11"); "" for character keys and unknown codes.
std::string scanCodeName(uint16_t scanWithExtended);

}  // namespace vx
