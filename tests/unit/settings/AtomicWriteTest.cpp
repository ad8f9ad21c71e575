#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "receiver/ReceiverSettings.h"
#include "shared/FileSystem.h"

namespace vx {
namespace {

namespace stdfs = std::filesystem;

struct TempDirFixture : ::testing::Test {
    std::string dir;
    PosixFileSystem fs;

    void SetUp() override {
        char tmpl[] = "/tmp/vx_settings_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::permissions(dir, stdfs::perms::owner_all, ec);
        stdfs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const std::string& p, const std::string& data) {
        std::ofstream(p, std::ios::binary) << data;
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(stdfs::directory_iterator(dir), {}));
    }
};

TEST_F(TempDirFixture, ReplacesTheFileAndKeepsItsPermissions) {
    const std::string p = path("config.ini");
    write(p, "old");
    ::chmod(p.c_str(), 0640);
    std::string err;
    ASSERT_TRUE(fs.WriteFileAtomic(p, "new content", err)) << err;
    EXPECT_EQ(read(p), "new content");
    struct stat st {};
    ::stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);  // no temporary file left
}

TEST_F(TempDirFixture, AFullDiskLeavesTheOldFileWhole) {
    const std::string p = path("config.ini");
    write(p, "[General]\nAllowRemoteCursors=1\n");
    // The disk fills up after the first 10 bytes.
    size_t written = 0;
    fs.writeHook = [&](int fd, const void* buf, size_t n) -> ssize_t {
        if (written >= 10) {
            errno = ENOSPC;
            return -1;
        }
        const size_t part = std::min(n, 10 - written);
        written += part;
        return ::write(fd, buf, part);
    };
    std::string err;
    EXPECT_FALSE(fs.WriteFileAtomic(p, std::string(1000, 'x'), err));
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_NE(err.find(p), std::string::npos) << err;
    EXPECT_EQ(read(p), "[General]\nAllowRemoteCursors=1\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(TempDirFixture, AnUnwritableFolderFailsWithoutTouchingTheFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    const std::string p = path("config.ini");
    write(p, "keep");
    ::chmod(dir.c_str(), 0500);
    std::string err;
    EXPECT_FALSE(fs.WriteFileAtomic(p, "new", err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(read(p), "keep");
    EXPECT_FALSE(fs.IsDirWritable(dir));
}

TEST_F(TempDirFixture, AMissingFolderFails) {
    std::string err;
    EXPECT_FALSE(fs.WriteFileAtomic(path("gone/config.ini"), "new", err));
    EXPECT_NE(err.find("gone/config.ini"), std::string::npos) << err;
    EXPECT_EQ(entries(), 0u);
}

TEST_F(TempDirFixture, ALinkedFileIsUpdatedWhereItLives) {
    stdfs::create_directory(path("real"));
    write(path("real/config.ini"), "old");
    stdfs::create_symlink(path("real/config.ini"), path("config.ini"));
    std::string err;
    ASSERT_TRUE(fs.WriteFileAtomic(path("config.ini"), "new", err)) << err;
    EXPECT_TRUE(stdfs::is_symlink(path("config.ini")));
    EXPECT_EQ(read(path("real/config.ini")), "new");
}

TEST_F(TempDirFixture, CreateDirsAndReadErrors) {
    EXPECT_TRUE(fs.CreateDirs(path("a/b/c")));
    EXPECT_TRUE(fs.DirExists(path("a/b/c")));
    EXPECT_EQ(fs.ReadFile(path("missing")).status, FileReadResult::NotFound);
    EXPECT_EQ(fs.ReadFile(path("a")).status, FileReadResult::Error);  // a folder
}

// The whole path on a real disk: a receiver that finds nothing and whose program folder
// cannot be written keeps its settings per user. (The folder is reported read-only by the
// file system itself, so the test also holds when it runs as root.)
struct ReadOnlyProgramFolder : PosixFileSystem {
    std::string programDir;
    bool IsDirWritable(const std::string& d) const override {
        return WithTrailingSeparator(d) != programDir && PosixFileSystem::IsDirWritable(d);
    }
};

TEST_F(TempDirFixture, InstalledReceiverFirstStartKeepsSettingsPerUser) {
    stdfs::create_directories(path("usr/bin"));
    write(path("usr/bin/Vellox_Receiver"), "");
    ReadOnlyProgramFolder fs;
    fs.programDir = path("usr/bin/");
    FolderEnvironment env = FolderEnvironment::System(fs);
    const std::string home = path("home");
    env.getEnv = [&](const std::string& n) -> std::string {
        if (n == "HOME")
            return home;
        if (n == "XDG_CONFIG_DIRS")
            return dir + "/etc/xdg";
        if (n == "TMPDIR")
            return dir;
        return {};
    };
    env.isRemovable = [](const std::string&) { return false; };
    DataFolders folders =
        InitDataFolders(ProgramKind::Receiver, path("usr/bin/Vellox_Receiver"), {}, env);
    SettingsFile file(fs);
    ReceiverSettingsFile settings;
    settings.LoadSettings(file, folders, {});
    settings.setTCPPort(4711);
    ASSERT_TRUE(settings.SaveSettings(file));
    EXPECT_FALSE(folders.doPortable);
    EXPECT_EQ(file.writePath(), home + "/.config/Vellox/config.ini");

    ReceiverSettingsFile next;
    DataFolders again =
        InitDataFolders(ProgramKind::Receiver, path("usr/bin/Vellox_Receiver"), {}, env);
    next.LoadSettings(file, again, {});
    EXPECT_EQ(next.TCPPort(), 4711);
}

}  // namespace
}  // namespace vx
