#include "receiver/SharedState.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

AppList AppList::parse(const std::string& text) {
    AppList l;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        if (bar > start)
            l.names_.push_back(lower(text.substr(start, bar - start)));
        start = bar + 1;
    }
    std::sort(l.names_.begin(), l.names_.end());
    l.names_.erase(std::unique(l.names_.begin(), l.names_.end()), l.names_.end());
    return l;
}

bool AppList::contains(const std::string& name) const {
    return std::binary_search(names_.begin(), names_.end(), lower(name));
}

std::string ReceiverSettings::setupFilePath() const {
    if (TempDir.empty())
        return {};
    std::string p = TempDir;
    if (p.back() != '/')
        p.push_back('/');
    return p + kSenderSetupFileName;
}

int SharedState::reserveSlotLocked(int maxSlot, const std::string& ip) {
    size_t i = 0;
    while (i < slots.size() && (slots[i].occupied || slots[i].reserved))
        ++i;
    if (static_cast<int>(i) > maxSlot)
        return -1;
    if (i == slots.size())
        slots.emplace_back();
    slots[i].reserved = true;
    slots[i].ip = ip;
    return static_cast<int>(i);
}

bool SharedState::ownsSlotLocked(int slot, const std::string& ip) const {
    if (slot <= 0 || static_cast<size_t>(slot) >= slots.size())
        return false;
    const SlotInfo& s = slots[static_cast<size_t>(slot)];
    return (s.occupied || s.reserved) && !s.ip.empty() && s.ip == ip;
}

SlotInfo& SharedState::slotLocked(int slot) {
    if (static_cast<size_t>(slot) >= slots.size())
        slots.resize(static_cast<size_t>(slot) + 1);
    return slots[static_cast<size_t>(slot)];
}

}  // namespace vx
