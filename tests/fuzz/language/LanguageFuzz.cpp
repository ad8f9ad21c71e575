// Language files are edited by hand and translated elsewhere: any bytes must parse, and what
// the parser returns must hold together (no line breaks inside texts, lists no longer than
// their separators, tokens replaced).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/FTLanguage.h"

namespace {

void checkTokens(const std::string& text) {
    const std::string out = vx::ProcessLanguageTokens(text, "Vellox");
    if (out.find("%appname%") != std::string::npos)
        std::abort();
    // Text without token characters passes unchanged.
    if (text.find_first_of("#%") == std::string::npos && out != text)
        std::abort();
}

void checkList(const std::string& list) {
    const auto entries = vx::ParseLanguageList(list);
    const auto separators = static_cast<size_t>(std::count(list.begin(), list.end(), ';'));
    if (entries.size() > separators)
        std::abort();
    for (const auto& e : entries)
        if (e.name.find('|') != std::string::npos || (!e.baseValid && e.base != 0))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const auto texts = vx::ParseLanguageFileText(bytes);
    std::string rewritten;
    size_t checked = 0;
    for (const auto& [number, text] : texts) {
        if (number < 0 || text.find('\n') != std::string::npos)
            std::abort();
        if (checked++ < 64)
            checkTokens(text);
        // A text written back as an entry line reads back the same, unless it ends in a
        // carriage return (which a line end in CR LF form would take).
        if (text.empty() || text.back() != '\r')
            rewritten += std::to_string(number) + "=" + text + "\n";
    }
    const auto back = vx::ParseLanguageFileText(rewritten);
    for (const auto& [number, text] : back) {
        const auto it = texts.find(number);
        if (it == texts.end() || it->second != text)
            std::abort();
    }
    if (const auto it = texts.find(0); it != texts.end())
        checkList(it->second);

    // The whole input as one list and as one text.
    checkList(bytes);
    checkTokens(bytes);
    return 0;
}
