#include "sender/SenderSeams.h"

#include <cstdlib>

namespace vx::sender_seam {

std::string ExpandEnvText(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t a = text.find('%', i);
        if (a == std::string::npos)
            break;
        size_t b = text.find('%', a + 1);
        if (b == std::string::npos)
            break;
        out.append(text, i, a - i);
        std::string name = text.substr(a + 1, b - a - 1);
        const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
        if (!v && name == "USERNAME")
            v = std::getenv("USER");
        if (v) {
            out += v;
        } else {
            out.append(text, a, b - a + 1);
        }
        i = b + 1;
    }
    out.append(text, i, std::string::npos);
    return out;
}

}  // namespace vx::sender_seam
