#include "protocol/Commands.h"

#include <climits>

#include "protocol/TextCodec.h"

namespace vx::protocol {

namespace {
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool startsWithWord(std::string_view line, std::string_view word) {
    if (line.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (upper(line[i]) != upper(word[i]))
            return false;
    return line.size() == word.size() || line[word.size()] == ' ';
}
}  // namespace

const char* commandWord(Command c) {
    return kCommandWords[static_cast<size_t>(c)];
}

MissingParameter::MissingParameter(size_t index)
    : std::runtime_error("List index out of bounds (" + std::to_string(index) + ")") {}

const std::string& Params::at(size_t i) const {
    if (i >= items_.size())
        throw MissingParameter(i);
    return items_[i];
}

int Params::intAt(size_t i, int def) const {
    return parseInt(at(i)).value_or(def);
}

int Params::intOr(size_t i, int def, int absent) const {
    if (i >= items_.size())
        return absent;
    return parseInt(items_[i]).value_or(def);
}

Params splitParams(std::string_view text) {
    std::vector<std::string> out;
    size_t count = 0;
    for (size_t k = 0; k < text.size(); ++k)
        if (text[k] != ' ' && (k == 0 || text[k - 1] == ' '))
            ++count;
    out.reserve(count);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size())
            break;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        out.emplace_back(text.substr(start, i - start));
    }
    return Params(std::move(out));
}

std::optional<ParsedCommand> parseCommandLine(std::string_view line) {
    for (size_t c = 0; c < kCommandCount; ++c) {
        const std::string_view word = kCommandWords[c];
        if (!startsWithWord(line, word))
            continue;
        ParsedCommand pc{static_cast<Command>(c), {}};
        if (line.size() > word.size())
            pc.params = splitParams(line.substr(word.size() + 1));
        return pc;
    }
    return std::nullopt;
}

std::optional<int> parseInt(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (text[0] == '+' || text[0] == '-') {
        neg = text[0] == '-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (neg)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

bool parseKeyActFlag(std::string_view text) {
    return (parseInt(text).value_or(0) & 0xFF) != 0;
}

bool parseMouseDown(std::string_view text) {
    if (auto v = parseInt(text))
        return *v != 0;
    if (text.size() != 4)
        return false;
    return upper(text[0]) == 'T' && upper(text[1]) == 'R' && upper(text[2]) == 'U' &&
           upper(text[3]) == 'E';
}

AddCursorParams parseAddCursor(const Params& p) {
    AddCursorParams a;
    a.X = p.intAt(0, 50);
    a.Y = p.intAt(1, 50);
    a.DesktopWidth = p.intAt(2, 0);
    a.DesktopHeight = p.intAt(3, 0);
    a.MonSide = p.intAt(4, 1);
    a.LastSide = p.intAt(5, 0);
    a.SwitchSpeed = p.intAt(6, 3);
    a.SwitchTime = p.intAt(7, 100);
    a.SwitchDistance = p.intAt(8, 0);
    a.AName = p.has(9) ? decodeLabel(p.at(9)) : std::string();
    a.AColor = p.intOr(10, AddCursorParams::kDefaultColor, AddCursorParams::kAbsentColor);
    a.AFontSize = p.intOr(11, 8, 8);
    return a;
}

}  // namespace vx::protocol
