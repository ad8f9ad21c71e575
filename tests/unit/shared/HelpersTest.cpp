#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/sim/SimPlatform.h"
#include "shared/PathHelpers.h"
#include "shared/SystemHelpers.h"
#include "shared/VersionHelpers.h"
#include "shared/VersionInfo.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vxhelpers-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path write(const std::string& name, const std::string& content) const {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }

  private:
    fs::path path_;
};

// Sets an environment variable for one test and puts the old state back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(Version, TextToInt) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"1.0.41", 1000041},
        {"1.0.32", 1000032},
        {"3.12.5", 3012005},
        {"2.10.0", 2010000},
        {"1.0.0", 1000000},
        {"7", 7},
        {"1.2", 1002},
        {"1..2", 1002},
        {"", 0},
        {"1.0.41 beta", 0},
        {"1.0.41beta", 0},
        {"beta", 0},
        {"-1.0", 0},
        {".", 0},
        {"3000.0.0", 0},  // beyond a 32-bit integer
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionTextToInt(3, c.text), c.expected) << c.text;
    EXPECT_EQ(VersionTextToInt(2, "1.2.3"), 10203);
    EXPECT_EQ(VersionTextToInt(0, "1.2.3"), 0);
}

TEST(Version, IntToText) {
    struct Case {
        int64_t value;
        const char* expected;
    } cases[] = {
        {0, ""},
        {-5, ""},
        {1, "1"},
        {1000000, "1.0.0"},
        {1000041, "1.0.41"},
        {1100005, "1.100.5"},
        {3012005, "3.12.5"},
        {100200, "100.200"},
        {999, "999"},
        {1000, "1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionIntToText(c.value), c.expected) << c.value;
    for (const char* text : {"1.0.41", "2.10.0", "12.345.678"})
        EXPECT_EQ(VersionIntToText(VersionTextToInt(3, text)), text);
}

TEST(Version, FileVersionFromTheEmbeddedMarker) {
    TempDir dir;
    const std::string junk(100, '\x01');
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    } cases[] = {
        {"plain", junk + "VXFILEVERSION:1.0.41;" + junk, "1.0.41"},
        {"none", junk, "0.0.0"},
        {"empty", "", "0.0.0"},
        // The prefix alone (as the reading code's own text) is skipped, the real marker found.
        {"prefix-first", std::string("VXFILEVERSION:") + '\0' + "xx VXFILEVERSION:2.3.4;", "2.3.4"},
        {"unterminated", "VXFILEVERSION:1.2.3", "0.0.0"},
        {"letters", "VXFILEVERSION:1.2b;", "0.0.0"},
        {"two-groups", "VXFILEVERSION:1.2;", "1.2.0"},
        {"four-groups", "VXFILEVERSION:1.2.3.4;", "1.2.3"},
        {"empty-group", "VXFILEVERSION:1..3;", "0.0.0"},
        // Minor numbers above 255 are reported as they are.
        {"big-minor", "VXFILEVERSION:1.256.7;", "1.256.7"},
        // A marker cut by the reader's 64 KiB chunk border.
        {"chunk-border", std::string(65536 - 17, 'x') + "VXFILEVERSION:4.5.6;", "4.5.6"},
        {"chunk-border2", std::string(65536 - 3, 'x') + "VXFILEVERSION:4.5.6;", "4.5.6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileVersionText(dir.write(c.name, c.content).string()), c.expected) << c.name;
    EXPECT_EQ(GetFileVersionText((dir.path() / "missing").string()), "0.0.0");
    EXPECT_EQ(GetFileVersionText(dir.path().string()), "0.0.0");  // a folder
    EXPECT_EQ(GetFileVersionText(""), "0.0.0");
}

TEST(Version, RunningProgramCarriesItsVersion) {
    EXPECT_EQ(GetFileVersionText(RunningProgramFile()), VX_VERSION_TEXT);
    EXPECT_EQ(GetTitleWithVersion("Vellox Receiver"),
              std::string("Vellox Receiver v") + VX_VERSION_TEXT);
}

TEST(SystemInfo, OSDescription) {
    struct Case {
        const char* osRelease;
        const char* kernel;
        const char* expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "6.1.0-18",
         "Debian GNU/Linux 12 (bookworm) (Kernel 6.1.0-18)"},
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "6.5.6",
         "Fedora 39 (Workstation) (Kernel 6.5.6)"},
        {"# comment\nNAME=Arch\n", "", "Arch"},
        {"", "5.10", "Linux (Kernel 5.10)"},
        {"garbage without equals\n=x\n", "", "Linux"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSDescriptionFrom(c.osRelease, c.kernel), c.expected) << c.osRelease;
    EXPECT_FALSE(GetOSDescription().empty());
}

TEST(SystemInfo, VirtualMachineProbes) {
    EXPECT_TRUE(IsVMwareIdentification("VMware, Inc.\n", "VMware Virtual Platform\n"));
    EXPECT_TRUE(IsVMwareIdentification("", "VMware7,1"));
    EXPECT_FALSE(IsVMwareIdentification("QEMU", "Standard PC (Q35 + ICH9, 2009)"));
    EXPECT_FALSE(IsVMwareIdentification("", ""));
    EXPECT_FALSE(IsInsideVirtualPC());
}

TEST(SystemInfo, NamesAndTaskbarComeFromThePlatform) {
    SimPlatform p;
    p.user = "tester";
    p.computer = "a-very-long-computer-name";
    p.taskbar = msBottom;
    EXPECT_EQ(GetLocalUserName(p), "tester");
    EXPECT_EQ(GetLocalComputerName(p), "a-very-long-com");
    EXPECT_EQ(GetTaskbarSide(p), msBottom);
    p.user = std::string(300, 'u');
    EXPECT_EQ(GetLocalUserName(p).size(), 256u);
    p.computer = "rechner-ääääää-x";  // cut by characters, not bytes
    EXPECT_EQ(GetLocalComputerName(p), "rechner-ääääää-");
    EXPECT_FALSE(OsUserName().empty());
    EXPECT_FALSE(OsComputerName().empty());
}

TEST(Paths, DriveKind) {
    TempDir sys;
    sys.write("block/sda/removable", "0\n");
    sys.write("block/sda/sda1/partition", "1\n");
    sys.write("block/sdb/removable", "1\n");
    sys.write("block/sdb/sdb1/partition", "1\n");
    sys.write("block/sr0/removable", "1\n");
    const std::string mounts =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "server:/export /mnt/nfs nfs4 rw 0 0\n"
        "//nas/share /mnt/smb cifs rw 0 0\n"
        "user@host:/ /mnt/ssh fuse.sshfs rw 0 0\n"
        "tmpfs /mnt/ram tmpfs rw 0 0\n"
        "/dev/sdb1 /mnt/stacked vfat rw 0 0\n"
        "/dev/sda1 /mnt/stacked ext4 rw 0 0\n"
        "broken line\n";
    struct Case {
        const char* path;
        int expected;
    } cases[] = {
        {"\\\\server\\share\\dir", dkNetwork},
        {"//server/share", dkNetwork},
        {"/home/user/app/", dkOther},
        {"/media/user/USB STICK/Apps/Vellox/", dkRemovable},
        {"/media/user/USB STICKER/x", dkOther},  // only whole folder names count
        {"/media/cdrom/setup", dkRemovable},
        {"/mnt/nfs/data", dkNetwork},
        {"/mnt/smb", dkNetwork},
        {"/mnt/ssh/x", dkNetwork},
        {"/mnt/ram/x", dkOther},
        {"/mnt/stacked/x", dkOther},  // the later mount hides the earlier one
        {"/mnt/nfs/../ram/x", dkOther},
        {"relative/path", dkNotFound},
        {"", dkNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathDriveKindFrom(c.path, mounts, sys.path().string()), c.expected) << c.path;
    // No mount table, no drive.
    EXPECT_EQ(PathDriveKindFrom("/home", "", sys.path().string()), dkNotFound);
    // Without sysfs a disk counts as an ordinary drive; an optical drive is known by its name.
    EXPECT_EQ(PathDriveKindFrom("/media/cdrom", mounts, "/nonexistent"), dkRemovable);
    EXPECT_EQ(PathDriveKindFrom("/media/user/USB STICK", mounts, "/nonexistent"), dkOther);
    EXPECT_NE(GetPathDriveKind("/"), dkNotFound);
}

TEST(Paths, EnvironmentVariables) {
    ScopedEnv a("VX_TEST_A", "alpha");
    ScopedEnv b("VX_TEST_UNSET", nullptr);
    ScopedEnv u("USERNAME", nullptr);
    ScopedEnv t("TMPDIR", "/var/tmp");
    ScopedEnv l("VX_TEST_LONG", std::string(300, 'x').c_str());
    EXPECT_EQ(GetEnvVariable("VX_TEST_A"), "alpha");
    EXPECT_EQ(GetEnvVariable("VX_TEST_UNSET"), "");
    EXPECT_EQ(GetEnvVariable(""), "");
    EXPECT_EQ(GetEnvVariable("VX_TEST_A%"), "");
    EXPECT_EQ(GetEnvVariable("VX_TEST_LONG"), "");  // does not fit: not a usable value
    EXPECT_EQ(GetEnvVariable("USERNAME"), OsUserName());
    EXPECT_EQ(GetEnvVariable("username"), OsUserName());
    EXPECT_EQ(GetEnvVariable("COMPUTERNAME"), OsComputerName());
    EXPECT_EQ(GetEnvVariable("TEMP"), "/var/tmp");

    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"%VX_TEST_A%", "alpha"},
        {"x%VX_TEST_A%y%VX_TEST_A%", "xalphayalpha"},
        {"%VX_TEST_UNSET%", "%VX_TEST_UNSET%"},
        {"%VX_TEST_UNSET%VX_TEST_A%", "%VX_TEST_UNSETalpha"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"50% of %VX_TEST_A%",
         "50% of alpha"},  // "% of " is no variable, its closing "%" opens the next
        {"%USERNAME%", OsUserName()},
        {"%VX_TEST_LONG%", std::string(259, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandEnvText(c.text), c.expected) << c.text;
}

TEST(Paths, RemoveTwoFolderLevels) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"X:\\Apps\\Tool\\App\\Tool\\", "X:\\Apps\\Tool"},
        {"/media/stick/Apps/Vellox/App/Vellox/", "/media/stick/Apps/Vellox"},
        {"/media/stick/Apps/Vellox/App/Vellox", "/media/stick/Apps/Vellox"},
        {"/a/b/", "/a"},
        {"/a/", "/a/"},  // the first two characters are never cut
        {"X:\\", "X:\\"},
        {"/", "/"},
        {"", ""},
        {"ab", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveTwoFolderLevels(c.path), c.expected) << c.path;
}

TEST(Paths, LongPath) {
    TempDir dir;
    EXPECT_EQ(GetLongPath(dir.path().string()), dir.path().string());
    EXPECT_EQ(GetLongPath((dir.path() / "missing").string()), "");
    EXPECT_EQ(GetLongPath(""), "");
}
