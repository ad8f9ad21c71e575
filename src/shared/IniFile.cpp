#include "shared/IniFile.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>

namespace vx {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reads one code point of valid UTF-8 at pos; returns false on any malformed sequence
// (overlong forms, surrogates and values above U+10FFFF count as malformed).
bool nextUtf8(std::string_view s, size_t& pos, uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int len;
    uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (pos + static_cast<size_t>(len) > s.size())
        return false;
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos += static_cast<size_t>(len);
    return true;
}

bool isValidUtf8(std::string_view s) {
    size_t pos = 0;
    uint32_t cp;
    while (pos < s.size())
        if (!nextUtf8(s, pos, cp))
            return false;
    return true;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    const size_t n = bytes.size() / 2;  // an odd last byte is not a character
    auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (uint32_t(a) << 8 | b) : (uint32_t(b) << 8 | a);
    };
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            const uint32_t lo = unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;  // an unpaired surrogate
        appendUtf8(out, u);
    }
    return out;
}

void appendUtf16(std::string& out, uint32_t unit, bool bigEndian) {
    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

std::string sanitizeValue(std::string_view v) {
    std::string s(v);
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return std::string(trim(s));
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
    DecodedText d;
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        d.encoding = TextEncoding::Utf8Bom;
        const std::string_view body = bytes.substr(3);
        // A marked file with broken sequences keeps what can be read; each bad byte becomes
        // U+FFFD rather than cutting the rest of the file.
        size_t pos = 0;
        uint32_t cp;
        while (pos < body.size()) {
            if (nextUtf8(body, pos, cp)) {
                appendUtf8(d.text, cp);
            } else {
                appendUtf8(d.text, 0xFFFD);
                ++pos;
            }
        }
        return d;
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        d.encoding = TextEncoding::Utf16LE;
        d.text = decodeUtf16(bytes.substr(2), false);
        return d;
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        d.encoding = TextEncoding::Utf16BE;
        d.text = decodeUtf16(bytes.substr(2), true);
        return d;
    }
    if (isValidUtf8(bytes)) {
        d.encoding = TextEncoding::Utf8;
        d.text = std::string(bytes);
        return d;
    }
    d.encoding = TextEncoding::Latin1;
    for (char c : bytes)
        appendUtf8(d.text, static_cast<unsigned char>(c));
    return d;
}

std::string EncodeText(std::string_view utf8, TextEncoding& encoding) {
    std::string out;
    switch (encoding) {
        case TextEncoding::Utf8:
            // Text that starts with U+FEFF would read back as a byte-order mark.
            if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
                encoding = TextEncoding::Utf8Bom;
                return EncodeText(utf8, encoding);
            }
            return std::string(utf8);
        case TextEncoding::Utf8Bom:
            return "\xEF\xBB\xBF" + std::string(utf8);
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE: {
            const bool be = encoding == TextEncoding::Utf16BE;
            appendUtf16(out, 0xFEFF, be);
            size_t pos = 0;
            uint32_t cp;
            while (pos < utf8.size()) {
                if (!nextUtf8(utf8, pos, cp)) {
                    cp = 0xFFFD;
                    ++pos;
                }
                if (cp >= 0x10000) {
                    cp -= 0x10000;
                    appendUtf16(out, 0xD800 + (cp >> 10), be);
                    appendUtf16(out, 0xDC00 + (cp & 0x3FF), be);
                } else {
                    appendUtf16(out, cp, be);
                }
            }
            return out;
        }
        case TextEncoding::Latin1: {
            size_t pos = 0;
            uint32_t cp;
            while (pos < utf8.size()) {
                if (!nextUtf8(utf8, pos, cp) || cp > 0xFF) {
                    encoding = TextEncoding::Utf8Bom;
                    return EncodeText(utf8, encoding);
                }
                out += static_cast<char>(cp);
            }
            // Latin-1 text that starts like a byte-order mark would not read back as
            // Latin-1.
            if (out.substr(0, 3) == "\xEF\xBB\xBF" || out.substr(0, 2) == "\xFF\xFE" ||
                out.substr(0, 2) == "\xFE\xFF") {
                encoding = TextEncoding::Utf8Bom;
                return EncodeText(utf8, encoding);
            }
            return out;
        }
    }
    return std::string(utf8);
}

std::optional<int> ParseIniInteger(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty())
        return std::nullopt;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty())
        return std::nullopt;
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
    if (ec != std::errc() || ptr != t.data() + t.size() || v < 0)
        return std::nullopt;
    if (negative)
        v = -v;
    if (base == 16 && !negative && v > INT_MAX && v <= UINT32_MAX)
        v = static_cast<int32_t>(static_cast<uint32_t>(v));  // hexadecimal may fill all 32 bits
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    DecodedText d = DecodeText(bytes);
    ini.encoding_ = d.encoding;
    const std::string& text = d.text;
    ini.lineEnd_ = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    Section* cur = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // Stray carriage returns at a line's end count as part of the line end.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = next;

        const std::string_view t = trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string_view::npos) {
            Section s;
            s.name = std::string(trim(t.substr(1, t.find(']') - 1)));
            ini.sections_.push_back(std::move(s));
            cur = &ini.sections_.back();
            continue;
        }
        if (!cur) {
            Section pre;
            pre.header = false;
            ini.sections_.push_back(std::move(pre));
            cur = &ini.sections_.back();
        }
        Line l;
        l.raw = std::string(line);
        const size_t eq = t.find('=');
        if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string_view::npos) {
            l.key = std::string(trim(t.substr(0, eq)));
            l.value = std::string(trim(t.substr(eq + 1)));
        }
        cur->lines.push_back(std::move(l));
    }
    return ini;
}

std::string IniFile::Serialize() {
    std::string text;
    for (const Section& s : sections_) {
        if (s.header)
            text += "[" + s.name + "]" + lineEnd_;
        for (const Line& l : s.lines)
            text += (l.isKey() ? l.key + "=" + l.value : l.raw) + lineEnd_;
    }
    return EncodeText(text, encoding_);
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (s.header && equalsNoCase(s.name, name))
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::sectionForWrite(std::string_view name) {
    for (Section& s : sections_)
        if (s.header && equalsNoCase(s.name, name))
            return s;
    // A new section follows a blank line unless the file is empty or already ends with one.
    if (!sections_.empty()) {
        Section& last = sections_.back();
        if (last.lines.empty() ? last.header
                               : !trim(last.lines.back().raw).empty() || last.lines.back().isKey())
            last.lines.push_back(Line{});
    }
    Section s;
    s.name = std::string(name);
    sections_.push_back(std::move(s));
    return sections_.back();
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (l.isKey() && equalsNoCase(l.key, key))
                return l.value;
    return std::nullopt;
}

bool IniFile::HasSection(std::string_view section) const {
    return findSection(section);
}

std::vector<std::string> IniFile::Sections() const {
    std::vector<std::string> out;
    for (const Section& s : sections_)
        if (s.header)
            out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (l.isKey())
                out.push_back(l.key);
    return out;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                const std::string& def) const {
    auto v = Value(section, key);
    return v ? *v : def;
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    auto v = Value(section, key);
    if (!v)
        return def;
    auto n = ParseIniInteger(*v);
    return n ? *n : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = sectionForWrite(section);
    for (Line& l : s.lines) {
        if (l.isKey() && equalsNoCase(l.key, key)) {
            l.value = sanitizeValue(value);
            return;
        }
    }
    // New keys go after the section's last key, so blank lines and comments that close the
    // section stay where they are.
    size_t at = s.lines.size();
    while (at > 0 && !s.lines[at - 1].isKey() && trim(s.lines[at - 1].raw).empty())
        --at;
    Line l;
    l.key = std::string(trim(key));
    l.value = sanitizeValue(value);
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        if (!s.header || !equalsNoCase(s.name, section))
            continue;
        for (auto it = s.lines.begin(); it != s.lines.end(); ++it) {
            if (it->isKey() && equalsNoCase(it->key, key)) {
                s.lines.erase(it);
                return;
            }
        }
    }
}

}  // namespace vx
