// Translation between Windows virtual-key codes and set-1 keyboard scan codes (the codes a
// PC keyboard sends; extended keys carry 0xE0, written here as bit 0x100). Shared by every
// backend so that the sender and the receiver agree on what a key is, whatever their platform.
#pragma once

#include <cstdint>

namespace vx {

// The scan code of a virtual key (0x100 set for extended keys), 0 when the key has none.
uint16_t vkToScanCode(uint16_t vk);
// The virtual key of a scan code (with 0x100 for extended), 0 when unknown.
uint16_t scanCodeToVk(uint16_t scanWithExtended);

}  // namespace vx
