#include "platform/posix/InstanceLock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vx {

namespace {
bool isPrivateFolderOfOurs(const std::string& dir, bool requirePrivate) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return !requirePrivate || (st.st_mode & 077) == 0;
}

int openLockFile(const std::string& path, std::string* error) {
    // O_CLOEXEC: programs we start (vxinst, the setup) must not inherit the lock, or it would
    // outlive us. O_NOFOLLOW: the name is never a link planted by someone else.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && error)
        *error = path + ": " + strerror(errno);
    return fd;
}
}  // namespace

std::string runtimeDir() {
    if (const char* xdg = getenv("XDG_RUNTIME_DIR");
        xdg && *xdg && isPrivateFolderOfOurs(xdg, false))
        return xdg;
    const char* tmp = getenv("TMPDIR");
    std::string dir = (tmp && *tmp) ? tmp : "/tmp";
    dir += "/vellox-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolderOfOurs(dir, true) ? dir : std::string();
}

InstanceLock::InstanceLock(std::string name, std::string dir)
    : path_(dir.empty() ? std::string() : dir + "/" + name) {
    if (dir.empty())
        error_ = "no private runtime folder";
}

InstanceLock::~InstanceLock() {
    unlock();
}

bool InstanceLock::tryLock() {
    if (fd_ >= 0)
        return true;
    if (path_.empty())
        return false;
    const int fd = openLockFile(path_, &error_);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno == EWOULDBLOCK ? "held by another process" : strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    error_.clear();
    return true;
}

void InstanceLock::unlock() {
    if (fd_ < 0)
        return;
    flock(fd_, LOCK_UN);
    close(fd_);
    fd_ = -1;
}

bool InstanceLock::isHeld(const std::string& name, const std::string& dir) {
    if (dir.empty())
        return false;
    const std::string path = dir + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;  // never created: nobody holds it
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // also drops the shared lock we may have taken
    return held;
}

bool InstanceLock::waitReleased(const std::string& name, int timeoutMs, const std::string& dir) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (isHeld(name, dir)) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace vx
