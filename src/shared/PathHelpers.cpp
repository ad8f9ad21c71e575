#include "shared/PathHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "shared/SystemHelpers.h"

namespace fs = std::filesystem;

namespace vx {

namespace {

constexpr size_t kEnvMaxChars = 259;  // the expansion buffer holds 260 characters with its end

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string type;
};

std::vector<MountEntry> parseMounts(const std::string& text) {
    std::vector<MountEntry> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry e;
        if (!(fields >> e.device >> e.mountPoint >> e.type))
            continue;
        e.device = unescapeMountField(e.device);
        e.mountPoint = unescapeMountField(e.mountPoint);
        if (e.mountPoint.empty() || e.mountPoint[0] != '/')
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

bool isNetworkFsType(const std::string& type) {
    static const char* const kTypes[] = {
        "nfs",   "nfs4",  "cifs",        "smb3",      "smbfs",          "ncpfs",
        "afs",   "9p",    "ceph",        "glusterfs", "fuse.glusterfs", "fuse.sshfs",
        "sshfs", "davfs", "fuse.davfs2", "lustre",    "fuse.rclone",    "fuse.s3fs"};
    for (const char* t : kTypes)
        if (type == t)
            return true;
    return false;
}

// Whether `mountPoint` is `path` or one of its parent folders.
bool mountHolds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/")
        return true;
    if (path.compare(0, mountPoint.size(), mountPoint) != 0)
        return false;
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Whether a device (/dev/sdb1, /dev/sr0, ...) is on removable or optical media: its disk in
// <sysRoot>/block is that device itself or holds it as a partition, and reports removable 1.
std::optional<bool> deviceIsRemovable(const std::string& device, const std::string& sysRoot) {
    std::string dev = device;
    std::error_code ec;
    if (dev.rfind("/dev/", 0) == 0) {
        const fs::path real = fs::canonical(dev, ec);
        if (!ec)
            dev = real.string();
    }
    if (dev.rfind("/dev/", 0) != 0)
        return std::nullopt;
    const std::string name = fs::path(dev).filename().string();
    if (name.empty())
        return std::nullopt;
    if (name.rfind("sr", 0) == 0)
        return true;  // optical drive
    const fs::path blockDir = fs::path(sysRoot) / "block";
    fs::directory_iterator it(blockDir, ec);
    if (ec)
        return std::nullopt;
    for (const auto& disk : it) {
        const std::string diskName = disk.path().filename().string();
        std::error_code ec2;
        if (diskName != name && !fs::exists(disk.path() / name, ec2))
            continue;
        return trim(readFile((disk.path() / "removable").string())) == "1";
    }
    return std::nullopt;
}

std::string toUpper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The value of a variable, nullopt when it is not set.
std::optional<std::string> lookupEnv(const std::string& name) {
    if (name.empty() || name.find('=') != std::string::npos || name.find('%') != std::string::npos)
        return std::nullopt;
    if (const char* v = std::getenv(name.c_str()))
        return std::string(v);
    // Names the settings use with their Windows spelling (e.g. the default cursor label
    // "%USERNAME%"): found under their Linux equivalents when not set themselves.
    const std::string upper = toUpper(name);
    if (upper != name)
        if (const char* v = std::getenv(upper.c_str()))
            return std::string(v);
    if (upper == "USERNAME") {
        const std::string user = OsUserName();
        if (!user.empty())
            return user;
    } else if (upper == "COMPUTERNAME") {
        const std::string host = OsComputerName();
        if (!host.empty())
            return host;
    } else if (upper == "USERPROFILE") {
        if (const char* v = std::getenv("HOME"))
            return std::string(v);
    } else if (upper == "TEMP" || upper == "TMP") {
        const char* v = std::getenv("TMPDIR");
        return std::string(v && *v ? v : "/tmp");
    }
    return std::nullopt;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

int PathDriveKindFrom(const std::string& path, const std::string& mountsText,
                      const std::string& sysRoot) {
    if (path.rfind("\\\\", 0) == 0 || path.rfind("//", 0) == 0)
        return dkNetwork;
    if (path.empty() || path[0] != '/')
        return dkNotFound;
    std::error_code ec;
    // The nearest existing folder decides; symbolic links lead to where the data really is.
    std::string resolved = fs::weakly_canonical(fs::path(path), ec).string();
    if (ec || resolved.empty())
        resolved = fs::path(path).lexically_normal().string();
    const MountEntry* best = nullptr;
    const auto mounts = parseMounts(mountsText);
    for (const auto& m : mounts) {
        // Later entries stack on top of earlier ones at the same place, so ">=".
        if (mountHolds(m.mountPoint, resolved) &&
            (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    if (!best)
        return dkNotFound;
    if (isNetworkFsType(best->type) || best->device.rfind("//", 0) == 0)
        return dkNetwork;
    if (deviceIsRemovable(best->device, sysRoot).value_or(false))
        return dkRemovable;
    return dkOther;
}

int GetPathDriveKind(const std::string& path) {
    // A mount table that cannot be read finds no drive (0) rather than failing the caller.
    return PathDriveKindFrom(path, readFile("/proc/mounts"), "/sys");
}

std::string GetEnvVariable(const std::string& name) {
    const auto value = lookupEnv(name);
    if (!value || utf8Length(*value) > kEnvMaxChars)
        return "";
    return *value;
}

std::string ExpandEnvText(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        const size_t close = text.find('%', i + 1);
        if (close == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        const auto value = lookupEnv(text.substr(i + 1, close - i - 1));
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // Not a set variable: keep "%NAME" and let the closing "%" open the next reference.
            out.append(text, i, close - i);
            i = close;
        }
    }
    return Utf8Left(out, kEnvMaxChars);
}

std::string RemoveTwoFolderLevels(const std::string& path) {
    std::string s = path;
    if (s.size() < 3)
        return s;
    int cuts = 0;
    // From the second-to-last character back to the third: cut at each separator.
    for (size_t i = s.size() - 2; i >= 2 && cuts < 2; --i) {
        if (s[i] == '/' || s[i] == '\\') {
            s.resize(i);
            ++cuts;
        }
        if (i == 2)
            break;
    }
    return s;
}

std::string GetLongPath(const std::string& path) {
    if (path.empty())
        return "";
    std::error_code ec;
    return fs::exists(fs::path(path), ec) && !ec ? path : "";
}

}  // namespace vx
