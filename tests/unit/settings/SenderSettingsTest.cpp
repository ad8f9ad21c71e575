#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "sender/SenderSettings.h"
#include "unit/settings/MemoryFileSystem.h"

namespace vx {
namespace {

using test::MemoryFileSystem;
using Setting = SenderSettings::Setting;

struct SenderFixture : ::testing::Test {
    MemoryFileSystem fs;
    SettingsFile file{fs};
    DataFolders folders;
    SenderSettings settings;
    std::map<Setting, int> writes;

    void SetUp() override {
        fs.AddDir("/prog");
        fs.AddDir("/home/u/.config/Vellox Sender");
        folders.ProgramDir = "/prog/";
        folders.SettingsDir = "/home/u/.config/Vellox Sender/";
        folders.CommonDataDir = "/etc/xdg/Vellox Sender/";
        settings.SetOnChange([this](Setting s, bool) { ++writes[s]; });
    }
    IniFile Saved() { return IniFile::Parse(fs.files.at(file.writePath())); }
};

TEST_F(SenderFixture, FirstStartOnAFixedDiskRunsPortableWithTheDefaults) {
    settings.LoadSettings(file, folders, {});
    EXPECT_TRUE(folders.doPortable);
    const SenderSettingsValues& v = settings.values();
    EXPECT_EQ(v.cursorName, "%USERNAME%");
    EXPECT_EQ(v.cursorColor, 15780518);
    EXPECT_EQ(v.cursorFontSize, 8);
    EXPECT_EQ(v.mouseSense, 100);
    EXPECT_EQ(v.monitorSide, 1);
    EXPECT_EQ(v.switchKey, 0);
    EXPECT_EQ(v.darkenValue, 80);
    EXPECT_TRUE(v.showDarkInfo);
    EXPECT_EQ(v.serverIP, "127.0.0.1");
    EXPECT_EQ(v.tcpPort, 2048);
    EXPECT_TRUE(v.autoConnect);
    EXPECT_EQ(v.udpListenPort, 1282);
    EXPECT_EQ(v.udpServerPort, 1281);
    EXPECT_FALSE(v.absolutePos);
    EXPECT_EQ(v.switchSpeed, 3);
    EXPECT_EQ(v.switchTime, 100);
    EXPECT_EQ(v.switchDistance, 0);
    EXPECT_TRUE(v.showPortInfo);
    EXPECT_TRUE(v.showHotkeyWarn);
    EXPECT_TRUE(v.showBeginnerInfo);
    EXPECT_TRUE(v.showVMWarn);
    EXPECT_EQ(settings.MouseTimerInterval(), 1);

    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_EQ(file.writePath(), "/prog/config.ini");
    IniFile out = Saved();
    EXPECT_EQ(out.Sections(), (std::vector<std::string>{"Mouse", "Network", "Expert", "Dialogs"}));
    EXPECT_EQ(out.Keys("Mouse"),
              (std::vector<std::string>{"Name", "Color", "FontSize", "Sensitivity", "SwitchOnSide",
                                        "SwitchKey", "DarkenScrenn", "ShowDarkInfo"}));
    EXPECT_EQ(out.Keys("Network"), (std::vector<std::string>{"IP", "Port", "AutoConnect",
                                                             "UDPListenPort", "UDPServerPort"}));
    EXPECT_EQ(out.Keys("Expert"), (std::vector<std::string>{"AbsolutePositions", "SwitchSpeed",
                                                            "SwitchTime", "SwitchDistance"}));
    EXPECT_EQ(out.Keys("Dialogs"),
              (std::vector<std::string>{"ShowPortInfo", "ShowHotkeyWarn", "ShowBeginnerInfo",
                                        "ShowVMWarn", "Language"}));
}

TEST_F(SenderFixture, RangesOfSensitivityAndDarkening) {
    struct Case {
        const char* sense;
        const char* dark;
        int senseAfter, darkAfter, interval;
        bool senseTaken;
    } cases[] = {
        {"100", "80", 100, 80, 1, true},
        {"0", "0", 0, 0, 101, true},
        {"50", "40", 50, 40, 51, true},
        {"101", "81", 0, 0, 0, false},  // ignored: the zero start value stays
        {"-1", "-5", 0, 0, 0, false},
        {"x", "y", 100, 80, 1, true},  // unreadable: the default
    };
    for (const Case& c : cases) {
        SenderSettings s;
        std::map<Setting, int> seen;
        s.SetOnChange([&](Setting id, bool) { ++seen[id]; });
        fs.files["/home/u/.config/Vellox Sender/config.ini"] =
            std::string("[Mouse]\nSensitivity=") + c.sense + "\nDarkenScrenn=" + c.dark + "\n";
        s.LoadSettings(file, folders, {});
        EXPECT_EQ(s.MouseSense(), c.senseAfter) << c.sense;
        EXPECT_EQ(s.DarkenValue(), c.darkAfter) << c.dark;
        // The MouseTimer interval is set only when a value is taken.
        EXPECT_EQ(seen[Setting::MouseSense], c.senseTaken ? 1 : 0) << c.sense;
        if (c.senseTaken) {
            EXPECT_EQ(s.MouseTimerInterval(), c.interval) << c.sense;
        }
        ASSERT_TRUE(s.SaveSettings(file));
        EXPECT_EQ(Saved().ReadInteger("Mouse", "Sensitivity", -1), c.senseAfter);
    }
}

TEST_F(SenderFixture, OutOfRangeSettersChangeNothing) {
    settings.setMouseSense(40);
    settings.setMouseSense(200);
    settings.setDarkenValue(90);
    EXPECT_EQ(settings.MouseSense(), 40);
    EXPECT_EQ(settings.DarkenValue(), 0);
    EXPECT_EQ(writes[Setting::MouseSense], 1);
    EXPECT_EQ(writes[Setting::DarkenValue], 0);
}

TEST_F(SenderFixture, OtherValuesAreStoredAsReadAndOtherSectionsStay) {
    fs.AddFile("/home/u/.config/Vellox Sender/config.ini",
               "[Mouse]\nSwitchOnSide=9\n[Expert]\nSwitchTime=0\nSwitchDistance=-4\n"
               "[Network]\nPort=70000\nIP=10.0.0.9\n[Plugin]\nkeep=me\n");
    settings.LoadSettings(file, folders, {});
    EXPECT_FALSE(folders.doPortable);
    EXPECT_EQ(settings.MonitorSide(), 9);
    EXPECT_EQ(settings.SwitchTime(), 0);
    EXPECT_EQ(settings.SwitchDistance(), -4);
    EXPECT_EQ(settings.TCPPort(), 70000);
    EXPECT_EQ(writes[Setting::SwitchTime], 1);  // the SwitchTimer interval is set
    settings.setServerIP("192.168.1.7");        // e.g. the receiver discovery found
    ASSERT_TRUE(settings.SaveSettings(file));
    IniFile out = Saved();
    EXPECT_EQ(out.ReadString("Network", "IP", ""), "192.168.1.7");
    EXPECT_EQ(out.ReadString("Plugin", "keep", ""), "me");
    EXPECT_EQ(out.ReadInteger("Mouse", "SwitchOnSide", 0), 9);
}

TEST_F(SenderFixture, ShowAllDialogs) {
    settings.setShowHotkeyWarn(false);
    settings.setShowBeginnerInfo(false);
    settings.ShowAllDialogs();
    EXPECT_TRUE(settings.ShowPortInfo());
    EXPECT_TRUE(settings.ShowHotkeyWarn());
    EXPECT_TRUE(settings.ShowBeginnerInfo());
    EXPECT_TRUE(settings.ShowVMWarn());
}

TEST_F(SenderFixture, SaveFailureGoesToTheCallback) {
    std::string reported;
    settings.SetOnSaveError([&](const std::string& e) { reported = e; });
    settings.LoadSettings(file, folders, {});
    fs.failWrites = true;
    EXPECT_FALSE(settings.SaveSettings(file));
    EXPECT_FALSE(reported.empty());
}

}  // namespace
}  // namespace vx
