// The key translation tables as round trips and against published code values.
#include <gtest/gtest.h>

#include "platform/KeyTables.h"

using namespace vx;

namespace {
// Generic modifier keys come back in their left-hand forms; VK_PRINT shares Print with
// VK_SNAPSHOT.
uint16_t canonicalVk(uint16_t vk) {
    switch (vk) {
        case 0x10:
            return 0xA0;
        case 0x11:
            return 0xA2;
        case 0x12:
            return 0xA4;
        case 0x2A:
            return 0x2C;
        default:
            return vk;
    }
}
}  // namespace

TEST(KeyTables, PublishedCodesOfSampleKeys) {
    struct Case {
        uint16_t vk;
        uint16_t scan;
        uint16_t linuxKey;
        uint32_t keysym;
    } cases[] = {
        {0x41, 0x1E, 30, 0x61},          // A
        {0x0D, 0x1C, 28, 0xff0d},        // Enter
        {0x25, 0x14B, 105, 0xff51},      // Left
        {0xA3, 0x11D, 97, 0xffe4},       // right Ctrl
        {0xA5, 0x138, 100, 0xffea},      // right Alt
        {0x90, 0x145, 69, 0xff7f},       // Num Lock
        {0x13, 0x45, 119, 0xff13},       // Pause
        {0x5B, 0x15B, 125, 0xffeb},      // left Windows key
        {0x7B, 0x58, 88, 0xffc9},        // F12
        {0x87, 0x76, 194, 0xffd5},       // F24
        {0xE2, 0x56, 86, 0x3c},          // 102nd key
        {0x6F, 0x135, 98, 0xffaf},       // keypad /
        {0x67, 0x47, 71, 0xffb7},        // keypad 7
        {0xBA, 0x27, 39, 0x3b},          // ;
        {0xAD, 0x120, 113, 0x1008ff12},  // mute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(vkToScanCode(c.vk), c.scan);
        EXPECT_EQ(scanCodeToVk(c.scan), c.vk);
        EXPECT_EQ(scanCodeToLinuxKey(c.scan), c.linuxKey);
        EXPECT_EQ(scanCodeToXKeycode(c.scan), c.linuxKey + 8);
        EXPECT_EQ(xKeycodeToScanCode(c.linuxKey + 8), c.scan);
        EXPECT_EQ(vkToKeysym(c.vk), c.keysym);
        EXPECT_EQ(keysymToVk(c.keysym), c.vk);
    }
}

TEST(KeyTables, VirtualKeysRoundTripThroughScanCodesAndKeysyms) {
    for (uint16_t vk = 1; vk < 256; ++vk) {
        SCOPED_TRACE(vk);
        const uint16_t scan = vkToScanCode(vk);
        if (scan != 0) {
            EXPECT_EQ(scanCodeToVk(scan), canonicalVk(vk));
            // Every key with a scan code can be typed by position on an evdev X server.
            EXPECT_NE(scanCodeToXKeycode(scan), 0) << std::hex << scan;
        }
        const uint32_t sym = vkToKeysym(vk);
        if (sym != 0) {
            EXPECT_EQ(keysymToVk(sym), canonicalVk(vk)) << std::hex << sym;
        }
    }
}

TEST(KeyTables, ScanCodesRoundTripThroughLinuxCodes) {
    int mapped = 0;
    for (uint16_t scan = 1; scan < 0x200; ++scan) {
        const uint16_t key = scanCodeToLinuxKey(scan);
        if (key == 0)
            continue;
        ++mapped;
        EXPECT_EQ(linuxKeyToScanCode(key), scan) << std::hex << scan;
    }
    EXPECT_GE(mapped, 100);
    EXPECT_EQ(scanCodeToXKeycode(0), 0);
    EXPECT_EQ(xKeycodeToScanCode(8), 0);  // below the first evdev keycode
    EXPECT_EQ(xKeycodeToScanCode(255), 0);
}

TEST(KeyTables, ExtendedAndKeypadForms) {
    EXPECT_EQ(vkToKeysym(0x0D, true), 0xff8du);  // keypad Enter
    EXPECT_EQ(vkToKeysym(0x11, true), 0xffe4u);  // right Ctrl
    EXPECT_EQ(vkToKeysym(0x12, true), 0xffeau);  // right Alt
    EXPECT_EQ(vkToKeysym(0x25, true), 0xff51u);  // arrows are the same key either way
    EXPECT_EQ(keysymToVk(0xff8d), 0x0D);
    EXPECT_EQ(keysymToVk(0xfe03), 0xA5);  // AltGr
    EXPECT_EQ(keysymToVk(0x41), 0x41);    // upper-case keysym
    EXPECT_EQ(keysymToVk(0xff95), 0x24);  // KP_Home: Home with Num Lock off
    EXPECT_TRUE(isKeypadKeysym(0xff95));
    EXPECT_TRUE(isKeypadKeysym(0xffb7));
    EXPECT_FALSE(isKeypadKeysym(0xff50));
    EXPECT_EQ(keysymToVk(0x20ac), 0);  // the euro sign has no virtual key
    EXPECT_EQ(vkToKeysym(0), 0u);
}

TEST(KeyTables, KeyNames) {
    EXPECT_EQ(scanCodeName(0x11C), "Num Enter");
    EXPECT_EQ(scanCodeName(0x1C), "Enter");
    EXPECT_EQ(scanCodeName(0x47), "Num 7");
    EXPECT_EQ(scanCodeName(0x15B), "Left Windows");
    EXPECT_EQ(scanCodeName(0x1E), "");  // character keys take the layout's character
    EXPECT_EQ(scanCodeName(0x1FF), "");
}
