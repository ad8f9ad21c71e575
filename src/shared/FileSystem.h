// The file-system operations the settings code needs, behind an interface so that tests can
// run the folder and file rules against an in-memory tree.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace vx {

struct FileReadResult {
    enum Status { Ok, NotFound, Error };
    Status status = NotFound;
    std::string data;
    std::string error;  // the system's message when status is Error
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;
    virtual bool FileExists(const std::string& path) const = 0;
    virtual bool DirExists(const std::string& path) const = 0;
    // Whether a new file can be created in the folder.
    virtual bool IsDirWritable(const std::string& dir) const = 0;
    // Creates the folder with all missing parents; true when it exists afterwards.
    virtual bool CreateDirs(const std::string& dir) = 0;
    virtual FileReadResult ReadFile(const std::string& path) const = 0;
    // Replaces the file's content as one step: afterwards the file holds either the old or the
    // new content, never a part of it. On failure `error` says why.
    virtual bool WriteFileAtomic(const std::string& path, std::string_view data,
                                 std::string& error) = 0;
    // The absolute path with links resolved, "" when the path does not exist.
    virtual std::string RealPath(const std::string& path) const = 0;
};

// The real file system (POSIX).
class PosixFileSystem : public FileSystem {
  public:
    bool FileExists(const std::string& path) const override;
    bool DirExists(const std::string& path) const override;
    bool IsDirWritable(const std::string& dir) const override;
    bool CreateDirs(const std::string& dir) override;
    FileReadResult ReadFile(const std::string& path) const override;
    // Writes a temporary file in the same folder, flushes it to the disk, gives it the
    // permissions of the file it replaces and renames it over the target; the folder is
    // flushed too. A failure removes the temporary file and leaves the target untouched.
    // A target that is a symbolic link is followed, so the link stays.
    bool WriteFileAtomic(const std::string& path, std::string_view data,
                         std::string& error) override;
    std::string RealPath(const std::string& path) const override;

    // Test seam: replaces write(2) for the temporary file (e.g. to fail with ENOSPC).
    std::function<ssize_t(int fd, const void* buf, size_t n)> writeHook;
};

// Path helpers for '/' separated paths.
// Joins a folder and a name with exactly one separator between them; an empty folder gives
// the name alone.
std::string JoinPath(std::string_view dir, std::string_view name);
// The folder part of a path, with its trailing separator ("/usr/bin/x" -> "/usr/bin/").
std::string DirectoryOf(std::string_view path);
// Adds a trailing separator unless there is one (an empty path stays empty).
std::string WithTrailingSeparator(std::string_view dir);

}  // namespace vx
