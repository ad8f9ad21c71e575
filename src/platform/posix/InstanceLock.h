// Single-instance lock of a program: a lock file named after the program ("Vellox_Receiver",
// "Vellox_Sender") held with flock for the life of the process. The kernel releases it when
// the process ends, however it ends, so a crashed program never blocks the next start.
// The file lives in runtimeDir(); the launcher vxinst waits on the same lock for a program to end.
#pragma once

#include <string>

namespace vx {

// The user's private folder for locks and local sockets: $XDG_RUNTIME_DIR when it is set and
// is a folder of ours, else "vellox-<uid>" in $TMPDIR (or /tmp), created with mode 0700. A
// temp folder of that name that belongs to another user or is open to others is refused ("").
std::string runtimeDir();

class InstanceLock {
  public:
    explicit InstanceLock(std::string name, std::string dir = runtimeDir());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock; false when another process (or another InstanceLock) holds it or the
    // file cannot be opened (error() says why).
    bool tryLock();
    bool isLocked() const { return fd_ >= 0; }
    void unlock();
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // Whether some process holds the lock now.
    static bool isHeld(const std::string& name, const std::string& dir = runtimeDir());
    // Waits until no process holds the lock; false when timeoutMs passed first.
    static bool waitReleased(const std::string& name, int timeoutMs,
                             const std::string& dir = runtimeDir());

  private:
    std::string path_;
    std::string error_;
    int fd_ = -1;
};

}  // namespace vx
