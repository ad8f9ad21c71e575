#include "shared/InputSynthesis.h"

#include <initializer_list>

namespace vx {

int SendInputCodes(Platform& platform, const std::vector<uint16_t>& codes, bool down,
                   bool extended) {
    int accepted = 0;
    for (uint16_t code : codes) {
        bool ok = false;
        switch (code) {
            case 0:
            case 3:
                continue;
            case 1:
                ok = platform.sendButton(mbLeft, down);
                break;
            case 2:
                ok = platform.sendButton(mbRight, down);
                break;
            case 4:
                ok = platform.sendButton(mbMiddle, down);
                break;
            default:
                ok = platform.sendKey(code, platform.vkToScan(code), down, extended);
                break;
        }
        if (ok)
            ++accepted;
    }
    return accepted;
}

bool SendWheel(Platform& platform, int flags, int data) {
    return platform.sendWheel(flags, data);
}

bool MovePointerTo(Platform& platform, int x, int y) {
    return platform.movePointer({x, y});
}

bool SendKeyEvent(Platform& platform, uint16_t vKey, uint16_t scanCode, bool keyDown,
                  bool extended) {
    uint16_t vk;
    if (scanCode == kVkLWin || scanCode == kVkRWin)
        vk = scanCode;
    else if (vKey != 0)
        vk = vKey;
    else
        vk = platform.scanToVk(scanCode);
    return platform.sendKey(vk, scanCode, keyDown, extended);
}

int GetModifierState(const Platform& platform) {
    int bits = 0;
    auto any = [&](std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys)
            if (platform.isKeyDown(k))
                return true;
        return false;
    };
    if (platform.isKeyToggled(kVkCapital))
        bits |= modCapsLock;
    if (any({kVkLShift, kVkRShift, kVkShift}))
        bits |= modShift;
    if (any({kVkLMenu, kVkRMenu, kVkMenu}))
        bits |= modAlt;
    if (any({kVkLControl, kVkRControl, kVkControl}))
        bits |= modCtrl;
    if (any({kVkLWin, kVkRWin}))
        bits |= modWin;
    return bits;
}

MonitorSide OppositeSide(MonitorSide side) {
    return static_cast<MonitorSide>(OppositeSide(static_cast<int>(side)));
}

int OppositeSide(int side) {
    switch (side) {
        case msLeft:
            return msRight;
        case msRight:
            return msLeft;
        case msTop:
            return msBottom;
        case msBottom:
            return msTop;
        default:
            return side;
    }
}

}  // namespace vx
