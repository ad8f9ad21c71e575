// Settings files are edited by hand and come from other versions: any bytes must parse, and
// what is written back must read back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vx::IniFile ini = vx::IniFile::Parse(bytes);
    for (const std::string& section : ini.Sections())
        for (const std::string& key : ini.Keys(section))
            (void)ini.ReadInteger(section, key, 0);
    std::string name;  // callers hand over UTF-8 text; printable ASCII is enough here
    for (char c : bytes.substr(0, 40))
        if (c >= 0x20 && c < 0x7f)
            name += c;
    ini.WriteString("Mouse", "Name", name);
    ini.WriteInteger("Network", "TCPPort", static_cast<int>(size));
    const std::string out = ini.Serialize();
    vx::IniFile back = vx::IniFile::Parse(out);
    if (back.ReadInteger("Network", "TCPPort", -1) != static_cast<int>(size))
        std::abort();
    const size_t first = name.find_first_not_of(" \t");
    const size_t last = name.find_last_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (back.Serialize() != out || back.ReadString("Mouse", "Name", "?") != trimmed)
        std::abort();
    return 0;
}
