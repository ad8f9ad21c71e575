#include "protocol/TextCodec.h"

#include <cstdint>

namespace vx::protocol {

std::string asciiFromBytes(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    return out;
}

std::string asciiFromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Length of a well-formed sequence; anything else counts as one bad byte.
        size_t len = 0;
        if ((c & 0xE0) == 0xC0)
            len = 2;
        else if ((c & 0xF0) == 0xE0)
            len = 3;
        else if ((c & 0xF8) == 0xF0)
            len = 4;
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        out.push_back('?');
        i += ok ? len : 1;
    }
    return out;
}

std::string escapeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            out += "#32";
        else
            out.push_back(c);
    }
    return out;
}

std::string unescapeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 3, "#32") == 0) {
            out.push_back(' ');
            i += 3;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

std::string cutText(std::string_view text, size_t max) {
    return std::string(text.substr(0, max));
}

std::string encodeLabel(std::string_view utf8) {
    return escapeSpaces(cutText(asciiFromUtf8(utf8), kMaxLabelLength));
}

std::string encodeName(std::string_view utf8) {
    return escapeSpaces(cutText(asciiFromUtf8(utf8), kMaxNameLength));
}

std::string decodeLabel(std::string_view wire) {
    return cutText(unescapeSpaces(wire), kMaxLabelLength);
}

std::string decodeName(std::string_view wire) {
    return cutText(unescapeSpaces(wire), kMaxNameLength);
}

}  // namespace vx::protocol
