// A manual-reset event: stays set until reset, wakes every waiter. Waits can be cut short by an
// abort flag (the waiting thread was asked to stop) together with wakeWaiters().
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vx {

class ManualResetEvent {
  public:
    enum class WaitResult { Signaled, Timeout, Aborted };

    void set() {
        {
            std::lock_guard lock(m_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void reset() {
        std::lock_guard lock(m_);
        set_ = false;
    }
    bool isSet() const {
        std::lock_guard lock(m_);
        return set_;
    }
    // Wakes waiters so that they re-check their abort flag.
    void wakeWaiters() {
        { std::lock_guard lock(m_); }
        cv_.notify_all();
    }
    // timeoutMs < 0 waits without limit. An abort flag that is (or becomes) true ends the wait
    // with Aborted unless the event is set.
    WaitResult wait(int timeoutMs, const std::atomic<bool>* abort = nullptr) {
        std::unique_lock lock(m_);
        auto ready = [&] { return set_ || (abort && abort->load()); };
        if (timeoutMs < 0) {
            cv_.wait(lock, ready);
        } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return WaitResult::Timeout;
        }
        return set_ ? WaitResult::Signaled : WaitResult::Aborted;
    }

  private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};

}  // namespace vx
