#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"
#include "shared/Shortcut.h"

using namespace vx;

namespace {

// A keyboard layout that names every key with a scan code, so the fallback path is visible.
class NamingPlatform : public SimPlatform {
  public:
    std::string keyName(uint16_t scan) const override {
        lastScan = scan;
        return "Key" + std::to_string(scan);
    }
    mutable uint16_t lastScan = 0xFFFF;
};

class ShortcutNamesTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetShortcutNames(); }
};

}  // namespace

TEST(Shortcut, MakeAndSplitAreInverse) {
    struct Case {
        uint8_t key;
        TShiftState shift;
        bool win;
        TExShortcut code;
    } cases[] = {
        {0x7B, ssCtrl, false, 0x047B},          // Ctrl+F12
        {'A', ssShift | ssAlt, false, 0x0A41},  // Shift+Alt+A
        {0x7B, 0, false, 0x007B},
        {'Z', ssShift | ssCtrl | ssAlt, true, 0x1E5A},
        {0, ssCtrl, false, 0x0400},  // modifier without key
        {0, 0, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeShortcut(c.key, c.shift, c.win), c.code) << std::hex << c.code;
        EXPECT_EQ(SplitShortcut(c.code), (ShortcutParts{c.key, c.shift, c.win}))
            << std::hex << c.code;
    }
    // Reserved bits are not part of any component.
    EXPECT_EQ(SplitShortcut(0xE17B), (ShortcutParts{0x7B, 0, false}));
}

TEST(Shortcut, HotkeyModifiersUseTheSystemHotkeyBits) {
    struct Case {
        TExShortcut code;
        HotkeyParts expected;
    } cases[] = {
        {0, {0, 0, 0}},
        {0x007B, {0, 0x7B, 0x007B}},
        {0x047B, {2, 0x7B, 0x047B}},
        {0x0A41, {1 | 4, 0x41, 0x0A41}},
        {0x1E5A, {1 | 2 | 4 | 8, 0x5A, 0x1E5A}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutToHotkey(c.code), c.expected) << std::hex << c.code;
}

TEST(Shortcut, RegisterAndUnregisterGoThroughThePlatform) {
    SimPlatform p;
    EXPECT_FALSE(RegisterShortcut(p, 0));
    EXPECT_TRUE(p.hotkeys.empty());
    EXPECT_TRUE(RegisterShortcut(p, 0x0A41));
    ASSERT_EQ(p.hotkeys.count(0x0A41), 1u);
    EXPECT_EQ(p.hotkeys[0x0A41], (std::pair<unsigned, uint16_t>{5u, 0x41}));
    EXPECT_FALSE(UnregisterShortcut(p, 0));
    EXPECT_TRUE(UnregisterShortcut(p, 0x0A41));
    EXPECT_TRUE(p.hotkeys.empty());
}

TEST_F(ShortcutNamesTest, TextsOfCodes) {
    struct Case {
        TExShortcut code;
        const char* text;
    } cases[] = {
        {0x0000, "None"},
        {0x0A41, "Shift-Alt-A"},
        {0x0067, "Num7"},
        {0x0060, "Num0"},
        {0x0087, "F24"},
        {0x0070, "F1"},
        {0x067B, "Shift-Ctrl-F12"},
        {0x1E30, "Shift-Ctrl-Alt-Win-0"},
        {0x0008, "BkSp"},
        {0x0009, "Tab"},
        {0x000D, "Enter"},
        {0x001B, "Esc"},
        {0x0020, "Space"},
        {0x0021, "PgUp"},
        {0x0025, "Left"},
        {0x0026, "Up"},
        {0x0028, "Down"},
        {0x002D, "Ins"},
        {0x042E, "Ctrl-Del"},
        {0x0400, "Ctrl-"},  // a modifier alone has an empty key part
        {0x0001, "Left Mouse Button"},
        {0x0002, "Right Mouse Button"},
        {0x0004, "Middle Mouse Button"},
        {0x00BA, ""},  // no platform: a layout key has no name
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutToText(c.code), c.text) << std::hex << c.code;
}

TEST_F(ShortcutNamesTest, OtherKeysAreNamedByTheKeyboardLayout) {
    NamingPlatform p;
    const uint16_t scan = p.vkToScan(0xBA);
    ASSERT_NE(scan, 0);
    EXPECT_EQ(ShortcutToText(0x04BA, &p), "Ctrl-Key" + std::to_string(scan));
    // Keys with a built-in name never ask the layout.
    p.lastScan = 0xFFFF;
    EXPECT_EQ(ShortcutToText(0x0041, &p), "A");
    EXPECT_EQ(p.lastScan, 0xFFFF);
    // An extended key is asked for with the extended flag clear.
    EXPECT_EQ(KeyNameText(&p, 0x6F), "Key" + std::to_string(p.vkToScan(0x6F) & 0xFF));
    EXPECT_EQ(p.lastScan & 0x100, 0);
    // Keys without a scan code: the mouse-button names, else nothing.
    EXPECT_EQ(KeyNameText(&p, 1), "Left Mouse Button");
    EXPECT_EQ(KeyNameText(&p, 0), "");
}

TEST_F(ShortcutNamesTest, TranslatedWordsAreUsed) {
    KeyNameTexts[kKeyNameShift] = "Umschalt";
    KeyNameTexts[kKeyNameCtrl] = "Strg";
    KeyNameTexts[kKeyNameNone] = "Keine";
    KeyNameTexts[0] = "Rück";
    MouseButtonNames[1] = "Mittlere Maustaste";
    EXPECT_EQ(ShortcutToText(0x067B), "Umschalt-Strg-F12");
    EXPECT_EQ(ShortcutToText(0), "Keine");
    EXPECT_EQ(ShortcutToText(0x0008), "Rück");
    EXPECT_EQ(ShortcutToText(0x0004), "Mittlere Maustaste");
    ResetShortcutNames();
    EXPECT_EQ(ShortcutToText(0x067B), "Shift-Ctrl-F12");
}
