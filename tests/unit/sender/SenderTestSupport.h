// A recording stand-in for the sender program's side effects, and a helper that splits the
// queued command text into lines. Shared by the sender's unit, integration and bench tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "sender/SenderCore.h"

namespace vx::test {

class RecordingUi : public SenderUi {
  public:
    void ApplyBlankCursors() override { ++blanks; }
    void ResetSystemCursors() override { ++resets; }
    void CurIndChanged(int index, bool forced) override {
        curInds.push_back(index);
        lastForced = forced;
    }
    void StatusChanged(int status) override { statuses.push_back(status); }
    void UpdateTrayHint() override { ++hints; }
    void CursorNameChanged(const std::string& name) override { names.push_back(name); }
    void Log(const std::string& text) override {
        std::lock_guard lock(m);
        log.push_back(text);
    }
    intptr_t OtherMessage(const Message& msg) override {
        std::lock_guard lock(m);
        other.push_back(msg);
        if (msg.msg == MSG_TCP_CONSENT_QUERY)
            return consent ? 1 : 0;
        return 0;
    }
    bool logged(const std::string& prefix) const {
        std::lock_guard lock(m);
        for (const auto& l : log) {
            if (l.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    std::vector<Message> otherMessages() const {
        std::lock_guard lock(m);
        return other;
    }

    int blanks = 0;
    int resets = 0;
    int hints = 0;
    bool lastForced = false;
    bool consent = false;
    std::vector<int> curInds;
    std::vector<int> statuses;
    std::vector<std::string> names;
    mutable std::mutex m;
    std::vector<std::string> log;
    std::vector<Message> other;
};

// Splits "A;B;" into {"A", "B"}.
inline std::vector<std::string> SplitBatch(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        out.push_back(text.substr(start, semi - start));
    return out;
}

}  // namespace vx::test
