#include "protocol/Replies.h"

namespace vx::protocol {

std::string replyLine(int code) {
    return std::to_string(code) + kLineEnd;
}

std::string replyTwoLines(int code, std::string_view first, std::string_view second) {
    const std::string c = std::to_string(code);
    std::string out;
    out.reserve(first.size() + second.size() + 12);
    out.append(c).append("-").append(first).append(kLineEnd);
    out.append(c).append(" ").append(second).append(kLineEnd);
    return out;
}

std::string unknownCommandReply(std::string_view receivedLine) {
    return replyTwoLines(rcUnknown, "Unknown Command", receivedLine);
}

std::string failureReply(std::string_view description) {
    return replyTwoLines(rcFailure, "Unknown Internal Error", description);
}

std::string dataLine(std::string_view text) {
    std::string out(text);
    out += kLineEnd;
    return out;
}

std::string lengthPrefix(uint32_t n) {
    std::string out(4, '\0');
    out[0] = static_cast<char>((n >> 24) & 0xFF);
    out[1] = static_cast<char>((n >> 16) & 0xFF);
    out[2] = static_cast<char>((n >> 8) & 0xFF);
    out[3] = static_cast<char>(n & 0xFF);
    return out;
}

uint32_t readLengthPrefix(std::string_view b) {
    if (b.size() < 4)
        return 0;
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

std::string trimBlanks(std::string_view s) {
    size_t a = 0, e = s.size();
    while (a < e && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (e > a && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(a, e - a));
}

std::optional<int> replyCodeOf(std::string_view line) {
    if (line.size() < 3)
        return std::nullopt;
    int v = 0;
    for (size_t i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return std::nullopt;
        v = v * 10 + (line[i] - '0');
    }
    if (v < 100)
        return std::nullopt;
    return v;
}

std::string Reply::text() const {
    if (lines.empty() || lines.back().size() <= 4)
        return {};
    return lines.back().substr(4);
}

bool ReplyReader::addLine(std::string_view raw) {
    std::string line = trimBlanks(raw);
    if (line.empty())
        return false;
    const bool last = line.size() < 4 || line[3] == ' ';
    reply_.lines.push_back(std::move(line));
    if (!last)
        return false;
    reply_.code = replyCodeOf(reply_.lines.back()).value_or(0);
    return true;
}

}  // namespace vx::protocol
