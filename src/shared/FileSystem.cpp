#include "shared/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

std::string sysError(int err) {
    return std::strerror(err);
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
    if (dir.empty())
        return std::string(name);
    std::string out(dir);
    if (out.back() != '/')
        out += '/';
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    out += name;
    return out;
}

std::string DirectoryOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash + 1));
}

std::string WithTrailingSeparator(std::string_view dir) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/')
        out += '/';
    return out;
}

bool PosixFileSystem::FileExists(const std::string& path) const {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::DirExists(const std::string& path) const {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PosixFileSystem::IsDirWritable(const std::string& dir) const {
    return DirExists(dir) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool PosixFileSystem::CreateDirs(const std::string& dir) {
    if (dir.empty())
        return false;
    if (DirExists(dir))
        return true;
    std::string partial;
    size_t pos = 0;
    while (pos <= dir.size()) {
        size_t next = dir.find('/', pos);
        if (next == std::string::npos)
            next = dir.size();
        partial = dir.substr(0, next);
        if (!partial.empty() && !DirExists(partial)) {
            if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        pos = next + 1;
    }
    return DirExists(dir);
}

FileReadResult PosixFileSystem::ReadFile(const std::string& path) const {
    FileReadResult r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            r.status = FileReadResult::NotFound;
        } else {
            r.status = FileReadResult::Error;
            r.error = sysError(errno);
        }
        return r;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            r.status = FileReadResult::Error;
            r.error = sysError(errno);
            ::close(fd);
            return r;
        }
        if (n == 0)
            break;
        r.data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    r.status = FileReadResult::Ok;
    return r;
}

bool PosixFileSystem::WriteFileAtomic(const std::string& path, std::string_view data,
                                      std::string& error) {
    // Follow a symbolic link, so that a linked settings file is updated where it lives.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        const std::string real = RealPath(path);
        if (!real.empty())
            target = real;
    }
    std::string dir = DirectoryOf(target);
    // The temporary file lies in the target's folder, so the rename never crosses a file
    // system; its name starts with a dot and ends in random characters.
    std::string tmpName = JoinPath(dir, "." + target.substr(dir.size()) + ".XXXXXX");
    std::vector<char> tmpl(tmpName.begin(), tmpName.end());
    tmpl.push_back('\0');
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot create \"" + target + "\": " + sysError(errno);
        return false;
    }
    tmpName = tmpl.data();
    auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(tmpName.c_str());
        error = what + " \"" + target + "\": " + sysError(err);
        return false;
    };

    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
        return fail("Cannot set the permissions of", errno);

    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = writeHook ? writeHook(fd, data.data() + done, data.size() - done)
                                    : ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("Cannot write", errno);
        }
        if (n == 0)
            return fail("Cannot write", EIO);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail("Cannot write", errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        error = "Cannot write \"" + target + "\": " + sysError(err);
        return false;
    }
    if (::rename(tmpName.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpName.c_str());
        error = "Cannot replace \"" + target + "\": " + sysError(err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string PosixFileSystem::RealPath(const std::string& path) const {
    if (path.empty())
        return {};
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r)
        return {};
    std::string out(r);
    std::free(r);
    return out;
}

}  // namespace vx
