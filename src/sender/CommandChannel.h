// What the main form and the TCP client thread share: the queued command lines
// (`PendingCommands`, each line followed by ";") and the two manual-reset events. The main form
// appends lines; the worker takes the whole text at once. A lock guards the append and the
// take-and-clear so that the worker does not need a hop through the main thread to collect a
// batch (that hop would add a main-loop turn to every pointer move).
#pragma once

#include <mutex>
#include <string>

#include "sender/ManualResetEvent.h"

namespace vx {

class CommandChannel {
  public:
    // Appends one command line and wakes the worker.
    void QueueCommand(const std::string& cmd) {
        {
            std::lock_guard lock(m_);
            pending_ += cmd;
            pending_ += ';';
        }
        tcpEvent.set();
    }
    // `TakePendingCommands`: the whole queued text; the queue is empty and tcpEvent reset.
    std::string TakePendingCommands() {
        std::lock_guard lock(m_);
        std::string out;
        out.swap(pending_);
        tcpEvent.reset();
        return out;
    }
    void Clear() {
        std::lock_guard lock(m_);
        pending_.clear();
    }
    std::string PendingCommands() const {
        std::lock_guard lock(m_);
        return pending_;
    }

    ManualResetEvent tcpEvent;  // set while lines are queued
    ManualResetEvent msgEvent;  // set when the update question has been answered

  private:
    mutable std::mutex m_;
    std::string pending_;
};

}  // namespace vx
