#include "shared/SystemHelpers.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace vx {

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// One os-release value: unquoted, or in single or double quotes with backslash escapes.
std::string unquote(const std::string& raw) {
    const std::string v = trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        std::string out;
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i] == '\\' && i + 2 < v.size())
                ++i;
            out += v[i];
        }
        return out;
    }
    return v;
}

}  // namespace

std::string Utf8Left(const std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

std::string OSDescriptionFrom(const std::string& osReleaseText, const std::string& kernelRelease) {
    std::map<std::string, std::string> values;
    std::istringstream lines(osReleaseText);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        values[line.substr(0, eq)] = unquote(line.substr(eq + 1));
    }
    std::string name = values["PRETTY_NAME"];
    if (name.empty()) {
        name = values["NAME"];
        if (!name.empty() && !values["VERSION"].empty())
            name += " " + values["VERSION"];
    }
    if (name.empty())
        name = "Linux";
    const std::string kernel = trim(kernelRelease);
    if (kernel.empty())
        return name;
    return name + " (Kernel " + kernel + ")";
}

std::string GetOSDescription() {
    std::string osRelease = readFile("/etc/os-release");
    if (osRelease.empty())
        osRelease = readFile("/usr/lib/os-release");
    struct utsname un {};
    std::string kernel;
    if (uname(&un) == 0)
        kernel = un.release;
    return OSDescriptionFrom(osRelease, kernel);
}

MonitorSide GetTaskbarSide(const Platform& platform) {
    return platform.taskbarSide();
}

bool IsVMwareIdentification(const std::string& sysVendor, const std::string& productName) {
    return trim(sysVendor).find("VMware") != std::string::npos ||
           trim(productName).rfind("VMware", 0) == 0;
}

bool IsInsideVMware() {
    return IsVMwareIdentification(readFile("/sys/class/dmi/id/sys_vendor"),
                                  readFile("/sys/class/dmi/id/product_name"));
}

bool IsInsideVirtualPC() {
    return false;
}

std::string GetLocalUserName(const Platform& platform) {
    return Utf8Left(platform.userName(), 256);
}

std::string GetLocalComputerName(const Platform& platform) {
    return Utf8Left(platform.computerName(), 15);
}

std::string OsUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    struct passwd pw {};
    struct passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_name)
        return result->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v)
            return v;
    return "";
}

std::string OsComputerName() {
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0)
        return "";
    std::string name = host;
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

}  // namespace vx
