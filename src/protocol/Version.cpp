#include "protocol/Version.h"

#include <string>

#include "protocol/Commands.h"

namespace vx::protocol {

int versionTextToInt(std::string_view text, int width) {
    if (width <= 0)
        return 0;
    // Walk from the end: each "." is replaced by the zeros that make the digits after it fill
    // whole groups.
    std::string s(text);
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != '.')
            continue;
        const size_t after = s.size() - i - 1;
        const size_t rem = after % static_cast<size_t>(width);
        s.erase(i, 1);
        if (rem > 0)
            s.insert(i, static_cast<size_t>(width) - rem, '0');
    }
    if (s.empty() || s[0] == '+' || s[0] == '-')
        return 0;
    return parseInt(s).value_or(0);
}

}  // namespace vx::protocol
