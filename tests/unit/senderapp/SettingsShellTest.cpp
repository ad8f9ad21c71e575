// The sender's settings as the shell uses them: the command-line overrides reach the file, a
// program that never loaded writes nothing, bad values in the file, and a failed save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sender/SenderSettings.h"
#include "sender/app/SenderCommandLine.h"
#include "shared/DataFolders.h"
#include "shared/FileSystem.h"
#include "shared/SettingsFile.h"

namespace vx {
namespace {

class SettingsShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vx-senderapp-settings.XXXXXX";
        root_ = mkdtemp(tmpl);
        folders_.ProgramDir = root_ + "/bin/";
        folders_.SettingsDir = root_ + "/cfg/";
        fs_.CreateDirs(folders_.ProgramDir);
        fs_.CreateDirs(folders_.SettingsDir);
    }
    void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
    void WriteUserFile(const std::string& text) {
        std::ofstream(folders_.SettingsDir + "config.ini") << text;
    }
    std::string ReadUserFile() {
        std::ifstream in(folders_.SettingsDir + "config.ini");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string root_;
    PosixFileSystem fs_;
    DataFolders folders_;
};

TEST_F(SettingsShellTest, CommandLineOverridesAreSavedWithTheSettings) {
    WriteUserFile("[Network]\nIP=10.1.2.3\nPort=2048\n[Other]\nKeep=1\n");
    SettingsFile file(fs_);
    SenderSettings s;
    s.LoadSettings(file, folders_, {});
    ApplyCommandLineOverrides(ParseCommandLine({"-ip=127.0.0.9", "-port=2050", "-label=Ann"}), s);
    ASSERT_TRUE(s.SaveSettings(file));
    const std::string saved = ReadUserFile();
    EXPECT_NE(saved.find("IP=127.0.0.9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Port=2050"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name=Ann"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Keep=1"), std::string::npos) << saved;  // other sections stay
}

TEST_F(SettingsShellTest, EmptyOrUnusableOverridesKeepTheSettings) {
    WriteUserFile("[Network]\nIP=127.0.0.5\nPort=3000\n[Mouse]\nName=Bob\n");
    SettingsFile file(fs_);
    SenderSettings s;
    s.LoadSettings(file, folders_, {});
    ApplyCommandLineOverrides(ParseCommandLine({"-ip=", "-port=-5", "-port=abc", "-label="}), s);
    EXPECT_EQ(s.ServerIP(), "127.0.0.5");
    EXPECT_EQ(s.TCPPort(), 3000);
    EXPECT_EQ(s.CursorName(), "Bob");
}

TEST_F(SettingsShellTest, NothingIsWrittenBeforeLoading) {
    // A start that ended in a start-up check never loaded: its shut-down must not replace
    // the user's file with empty values.
    WriteUserFile("[Network]\nIP=127.0.0.5\n");
    SettingsFile file(fs_);
    SenderSettings s;
    EXPECT_TRUE(s.SaveSettings(file));
    EXPECT_EQ(ReadUserFile(), "[Network]\nIP=127.0.0.5\n");
}

TEST_F(SettingsShellTest, DefaultsAndOutOfRangeValues) {
    WriteUserFile("[Mouse]\nSensitivity=150\nDarkenScrenn=90\nSwitchKey=1147\n");
    SettingsFile file(fs_);
    SenderSettings s;
    s.LoadSettings(file, folders_, {});
    EXPECT_EQ(s.ServerIP(), "127.0.0.1");
    EXPECT_EQ(s.TCPPort(), 2048);
    EXPECT_TRUE(s.AutoConnect());
    EXPECT_EQ(s.MonitorSide(), 1);
    EXPECT_EQ(s.SwitchKey(), 0x047B);
    EXPECT_EQ(s.MouseSense(), 0);  // ignored: keeps its start value
    EXPECT_EQ(s.DarkenValue(), 0);
    EXPECT_TRUE(s.ShowVMWarn());
}

TEST_F(SettingsShellTest, FailedSaveReportsAndKeepsValues) {
    WriteUserFile("[Network]\nIP=127.0.0.5\n");
    SettingsFile file(fs_);
    SenderSettings s;
    std::string reason;
    s.SetOnSaveError([&](const std::string& r) { reason = r; });
    s.LoadSettings(file, folders_, {});
    s.setServerIP("127.0.0.6");
    // A folder where the file should be cannot be replaced, not even by root.
    const std::string target = folders_.SettingsDir + "config.ini";
    std::remove(target.c_str());
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    EXPECT_FALSE(s.SaveSettings(file));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(s.ServerIP(), "127.0.0.6");
    rmdir(target.c_str());
    EXPECT_TRUE(s.SaveSettings(file));  // the next save tries again
    EXPECT_NE(ReadUserFile().find("IP=127.0.0.6"), std::string::npos);
}

}  // namespace
}  // namespace vx
