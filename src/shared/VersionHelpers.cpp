#include "shared/VersionHelpers.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <vector>

#include "shared/VersionInfo.h"

namespace vx {

namespace {

// Longest version text accepted after the marker prefix.
constexpr size_t kMaxVersionLen = 48;

// Parses "a.b.c" (one to any number of groups of 1..9 digits; only the first three are used).
bool parseMarkerVersion(const std::string& text, std::string& out) {
    if (text.empty())
        return false;
    unsigned long nums[3] = {0, 0, 0};
    size_t group = 0;
    size_t start = 0;
    while (true) {
        const size_t dot = text.find('.', start);
        const std::string part =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 9)
            return false;
        unsigned long v = 0;
        const auto res = std::from_chars(part.data(), part.data() + part.size(), v);
        if (res.ec != std::errc() || res.ptr != part.data() + part.size())
            return false;
        if (group < 3)
            nums[group] = v;
        ++group;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    out = std::to_string(nums[0]) + "." + std::to_string(nums[1]) + "." + std::to_string(nums[2]);
    return true;
}

}  // namespace

std::string GetFileVersionText(const std::string& fileName) {
    static const std::string kNone = "0.0.0";
    if (fileName.empty())
        return kNone;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return kNone;
    const std::string prefix = VX_VERSION_MARKER_PREFIX;
    std::string buf;
    std::vector<char> chunk(64 * 1024);
    // Scan the file in chunks; a marker cut by a chunk border is completed by the next read.
    while (true) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize n = in.gcount();
        const bool eof = n <= 0 || !in;
        if (n > 0)
            buf.append(chunk.data(), static_cast<size_t>(n));
        size_t keepFrom = std::string::npos;
        size_t pos = 0;
        while ((pos = buf.find(prefix, pos)) != std::string::npos) {
            const size_t start = pos + prefix.size();
            const size_t end = buf.find_first_not_of("0123456789.", start);
            if (end == std::string::npos) {
                if (!eof && buf.size() - start <= kMaxVersionLen) {
                    keepFrom = pos;  // undecided: the rest of the marker is in the next chunk
                    break;
                }
            } else if (buf[end] == ';' && end - start <= kMaxVersionLen) {
                std::string version;
                if (parseMarkerVersion(buf.substr(start, end - start), version))
                    return version;
            }
            ++pos;  // not a marker (e.g. the prefix text of the reading code itself): go on
        }
        if (eof)
            break;
        if (keepFrom != std::string::npos)
            buf.erase(0, keepFrom);
        else if (buf.size() >= prefix.size())
            buf.erase(0, buf.size() - (prefix.size() - 1));
    }
    return kNone;
}

std::string RunningProgramFile() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return "";
    return std::string(path.data(), static_cast<size_t>(n));
}

std::string GetTitleWithVersion(const std::string& title) {
    return title + " v" + GetFileVersionText(RunningProgramFile());
}

int VersionTextToInt(int width, const std::string& text) {
    if (width < 1)
        return 0;
    std::string s = text;
    const size_t w = static_cast<size_t>(width);
    // From the end to the start: every "." is removed and the digits after it are padded on
    // the left so that they fill whole groups of `width`.
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '.')
            continue;
        const size_t after = s.size() - i - 1;
        s.erase(i, 1);
        if (after % w > 0)
            s.insert(i, w - after % w, '0');
    }
    if (s.empty())
        return 0;
    for (const char c : s)
        if (c < '0' || c > '9')
            return 0;
    int value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return 0;
    return value;
}

std::string VersionIntToText(int64_t value) {
    if (value < 1)
        return "";
    const std::string digits = std::to_string(value);
    std::string out;
    size_t first = digits.size() % 3;
    if (first == 0)
        first = 3;
    for (size_t pos = 0; pos < digits.size();) {
        const size_t len = pos == 0 ? first : 3;
        std::string group = digits.substr(pos, len);
        const size_t nz = group.find_first_not_of('0');
        group = nz == std::string::npos ? "0" : group.substr(nz);
        if (!out.empty())
            out += '.';
        out += group;
        pos += len;
    }
    return out;
}

}  // namespace vx
