#include "shared/Logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace vx {

namespace {

std::tm localTm(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// Writes all bytes, going on after interrupted or partial writes.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string replaceStamp(const std::string& pattern, const std::string& stamp) {
    std::string out = pattern;
    const size_t pos = out.find("%s");
    if (pos != std::string::npos)
        out.replace(pos, 2, stamp);
    return out;
}

}  // namespace

TLogger::TLogger(const Clock& clock) : clock_(clock) {}

std::string TLogger::FileName() const {
    std::lock_guard lock(mutex_);
    return fFileName;
}

bool TLogger::Active() const {
    std::lock_guard lock(mutex_);
    return fActive;
}

void TLogger::SetActive(bool Value) {
    std::lock_guard lock(mutex_);
    fActive = Value;
}

void TLogger::SetFileName(const std::string& Value) {
    std::lock_guard lock(mutex_);
    const size_t sep = Value.find_last_of('/');
    const std::string folder = sep == std::string::npos ? std::string() : Value.substr(0, sep + 1);
    std::error_code ec;
    // A name without a folder part has no folder to prepare: no file, as for a folder that
    // cannot be created.
    if (!folder.empty())
        fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        fFileName.clear();
        return;
    }
    fFileName = Value;
    // A file of the same (minute-stamped) name is emptied and reused; failures are ignored.
    if (fs::exists(Value, ec)) {
        const int fd = ::open(Value.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
}

void TLogger::Add(const std::string& S, bool AddTimeStamp, int MsgType) {
    // The lock makes concurrent calls wait for each other, so no entry is lost to a busy file.
    std::lock_guard lock(mutex_);
    if (!fActive || fFileName.empty())
        return;
    std::string line;
    if (MsgType > 0)
        line += "[" + std::to_string(MsgType) + "] ";
    if (AddTimeStamp)
        line += "(" + LogDateTimeText(clock_.wallNow()) + ") ";
    line += S;
    line += "\r\n";
    // Appending creates the file if it is missing (deleted while running): one write per line.
    const int fd = ::open(fFileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

std::string LogFileStamp(std::chrono::system_clock::time_point t) {
    const std::tm tm = localTm(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d_%02d.%02d", tm.tm_mday % 100,
                  (tm.tm_mon + 1) % 100, (tm.tm_year + 1900) % 10000, tm.tm_hour % 100,
                  tm.tm_min % 100);
    return buf;
}

std::string LogDateTimeText(std::chrono::system_clock::time_point t) {
    const std::tm tm = localTm(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", (tm.tm_year + 1900) % 10000,
                  (tm.tm_mon + 1) % 100, tm.tm_mday % 100, tm.tm_hour % 100, tm.tm_min % 100,
                  tm.tm_sec % 100);
    return buf;
}

bool ActivateDebugLog(TLogger& log, const Clock& clock, const std::string& logBaseDir,
                      const std::string& pattern) {
    if (logBaseDir.empty())
        return false;
    std::string base = logBaseDir;
    // The pattern begins with a separator; a base given with its trailing one must not double it.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    log.SetFileName(base + replaceStamp(pattern, LogFileStamp(clock.wallNow())));
    log.SetActive(true);
    return true;
}

void WriteLogStartBlock(TLogger& log, const std::string& title, const std::string& version,
                        const std::string& osDescription, int monitorCount, const Rect& desktop) {
    log.Add(title + " v" + version + " started");
    log.Add(std::string(69, '-'));
    log.Add("OS: " + osDescription);
    log.Add("Monitors: " + std::to_string(monitorCount));
    log.Add("Desktop: L: " + std::to_string(desktop.left) + ", T: " + std::to_string(desktop.top) +
            ", R: " + std::to_string(desktop.right) + ", B: " + std::to_string(desktop.bottom));
}

std::string SessionChangeText(int code) {
    switch (code) {
        case 1:
            return "Connected to a local Session";
        case 2:
            return "Disconnected from local Session";
        case 3:
            return "Connected to a remote Session";
        case 4:
            return "Disconnected from remote Session";
        case 7:
            return "Session locked";
        case 8:
            return "Session UNlocked";
        default:
            return "Session change: " + std::to_string(code);
    }
}

}  // namespace vx
