#include <gtest/gtest.h>

#include <map>

#include "shared/DataFolders.h"
#include "unit/settings/MemoryFileSystem.h"

namespace vx {
namespace {

using test::MemoryFileSystem;

struct FoldersFixture : ::testing::Test {
    MemoryFileSystem fs;
    std::map<std::string, std::string> vars{{"HOME", "/home/ann"}};
    bool removable = false;
    FolderEnvironment env;

    void SetUp() override {
        fs.AddDir("/home/ann");
        fs.AddDir("/tmp");
        fs.AddFile("/opt/vellox/bin/Vellox_Receiver", "");
        env.fs = &fs;
        env.getEnv = [this](const std::string& n) {
            auto it = vars.find(n);
            return it == vars.end() ? std::string() : it->second;
        };
        env.isRemovable = [this](const std::string&) { return removable; };
        env.uid = 1000;
    }
    DataFolders Init(ProgramKind kind = ProgramKind::Receiver, std::vector<std::string> args = {}) {
        return InitDataFolders(kind, "/opt/vellox/bin/Vellox_Receiver", args, env);
    }
};

TEST_F(FoldersFixture, InstalledModeUsesTheXdgFolders) {
    DataFolders f = Init();
    EXPECT_FALSE(f.IsPortable());
    EXPECT_EQ(f.ProgramDir, "/opt/vellox/bin/");
    EXPECT_EQ(f.CommonDataDir, "/etc/xdg/Vellox/");
    EXPECT_EQ(f.SettingsDir, "/home/ann/.config/Vellox/");
    EXPECT_TRUE(fs.DirExists("/home/ann/.config/Vellox"));
    EXPECT_FALSE(fs.DirExists("/etc/xdg/Vellox"));  // the common folder is not created
    EXPECT_EQ(f.LogBaseDir, "/home/ann/Desktop");
    EXPECT_EQ(f.TempBaseDir, "/tmp");
    EXPECT_EQ(f.TempDir, "/tmp/VelloxTemp-1000/");

    DataFolders s = Init(ProgramKind::Sender);
    EXPECT_EQ(s.CommonDataDir, "/etc/xdg/Vellox Sender/");
    EXPECT_EQ(s.SettingsDir, "/home/ann/.config/Vellox Sender/");
}

TEST_F(FoldersFixture, InstalledModeFollowsTheXdgVariables) {
    vars["XDG_CONFIG_HOME"] = "/data/cfg";
    vars["XDG_CONFIG_DIRS"] = "relative:/etc/site:/etc/other";
    vars["TMPDIR"] = "/var/tmp/ann";
    fs.AddDir("/var/tmp/ann");
    fs.AddFile("/etc/other/Vellox/config.ini", "");
    fs.AddFile("/data/cfg/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    DataFolders f = Init();
    EXPECT_EQ(f.CommonDataDir, "/etc/other/Vellox/");  // the folder that holds a file wins
    EXPECT_EQ(f.SettingsDir, "/data/cfg/Vellox/");
    EXPECT_EQ(f.LogBaseDir, "/home/ann/Schreibtisch");
    EXPECT_EQ(f.TempDir, "/var/tmp/ann/VelloxTemp-1000/");

    vars["TMPDIR"] = "/does/not/exist";
    EXPECT_EQ(Init().TempDir, "");  // a temporary folder that does not exist: none
}

TEST_F(FoldersFixture, MissingHomeOrUnwritableConfigLeavesFoldersEmpty) {
    vars.erase("HOME");
    DataFolders f = Init();
    EXPECT_EQ(f.SettingsDir, "");
    EXPECT_EQ(f.LogBaseDir, "");

    vars["HOME"] = "/home/ann";
    fs.readOnlyDirs.insert("/home/ann");
    f = Init();
    EXPECT_EQ(f.SettingsDir, "");
}

TEST_F(FoldersFixture, PortableModes) {
    removable = true;
    DataFolders f = Init();
    EXPECT_TRUE(f.doPortable);
    EXPECT_FALSE(f.doPortableApps);
    EXPECT_EQ(f.CommonDataDir, "");
    EXPECT_EQ(f.SettingsDir, "/opt/vellox/bin/");
    EXPECT_EQ(f.LogBaseDir, "/opt/vellox/bin/");
    EXPECT_EQ(f.TempDir, "/opt/vellox/bin/VelloxTemp/");

    removable = false;
    f = Init(ProgramKind::Receiver, {"-x", "-portableAPPS"});
    EXPECT_TRUE(f.doPortableApps);
    EXPECT_FALSE(f.doPortable);
    EXPECT_EQ(f.SettingsDir, "/opt/Data/");
    EXPECT_EQ(f.TempDir, "/opt/Data/VelloxTemp/");

    vars["U3_DEVICE_SERIAL"] = "1234";
    vars["U3_APP_DATA_PATH"] = "/media/u3/data";
    f = Init(ProgramKind::Receiver, {"-PortableApps"});
    EXPECT_TRUE(f.doU3);
    EXPECT_TRUE(f.doPortable);
    EXPECT_FALSE(f.doPortableApps);  // U3 decides alone
    EXPECT_EQ(f.SettingsDir, "/media/u3/data");
    EXPECT_EQ(f.CommonDataDir, "");
}

// Which file is read and which written, by what exists.
TEST(ChooseSettingsFile, Cases) {
    struct Case {
        const char* name;
        bool user, common, beside, portable, programDirWritable;
        const char* read;
        const char* write;
        bool portableAfter;
    } cases[] = {
        {"nothing anywhere: portable beside the program", false, false, false, false, true,
         "/prog/config.ini", "/prog/config.ini", true},
        {"only the common file: read it, write per user", false, true, false, false, true,
         "/etc/xdg/Vellox/config.ini", "/home/u/.config/Vellox/config.ini", false},
        {"both: the per-user file wins", true, true, false, false, true,
         "/home/u/.config/Vellox/config.ini", "/home/u/.config/Vellox/config.ini", false},
        {"removable drive: portable whatever exists", true, true, true, true, true,
         "/prog/config.ini", "/prog/config.ini", true},
        {"removable drive, only common: read common, write beside", false, true, false, true, true,
         "/etc/xdg/Vellox/config.ini", "/prog/config.ini", true},
        {"installed under /usr, first start: per user, not portable", false, false, false, false,
         false, "/home/u/.config/Vellox/config.ini", "/home/u/.config/Vellox/config.ini", false},
        {"installed under /usr with a shipped file: read it, write per user", false, false, true,
         false, false, "/prog/config.ini", "/home/u/.config/Vellox/config.ini", false},
        {"installed under /usr, later starts: per user", true, false, true, false, false,
         "/home/u/.config/Vellox/config.ini", "/home/u/.config/Vellox/config.ini", false},
    };
    for (const Case& c : cases) {
        MemoryFileSystem fs;
        fs.AddDir("/prog");
        fs.AddDir("/home/u/.config/Vellox");
        if (c.user)
            fs.AddFile("/home/u/.config/Vellox/config.ini", "");
        if (c.common)
            fs.AddFile("/etc/xdg/Vellox/config.ini", "");
        if (c.beside)
            fs.AddFile("/prog/config.ini", "");
        if (!c.programDirWritable)
            fs.readOnlyDirs.insert("/prog");
        DataFolders f;
        f.ProgramDir = "/prog/";
        f.SettingsDir = "/home/u/.config/Vellox/";
        f.CommonDataDir = "/etc/xdg/Vellox/";
        f.doPortable = c.portable;
        SettingsFileChoice choice = ChooseSettingsFile(f, fs);
        EXPECT_EQ(choice.readPath, c.read) << c.name;
        EXPECT_EQ(choice.writePath, c.write) << c.name;
        EXPECT_EQ(f.doPortable, c.portableAfter) << c.name;
    }
}

TEST(ChooseSettingsFile, NoPerUserFolderGivesARelativeFileName) {
    MemoryFileSystem fs;
    fs.AddDir("/prog");
    fs.readOnlyDirs.insert("/prog");
    DataFolders f;
    f.ProgramDir = "/prog/";
    fs.AddFile("config.ini", "");
    SettingsFileChoice choice = ChooseSettingsFile(f, fs);
    EXPECT_EQ(choice.readPath, "config.ini");
    EXPECT_FALSE(f.doPortable);
}

}  // namespace
}  // namespace vx
