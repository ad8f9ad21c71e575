// Time for the logic classes: a monotonic millisecond clock, wall-clock time, and timers. The
// programs use the real clock and Qt timers; tests use ManualClock and advance time by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vx {

class Timer {
  public:
    virtual ~Timer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // Single-shot timers stop after firing once.
    virtual void setSingleShot(bool singleShot) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setCallback(std::function<void()> cb) = 0;
    // Convenience: set the interval and start.
    void start(int ms) {
        setInterval(ms);
        start();
    }
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual int64_t nowMs() const = 0;
    // Wall-clock time (local time is derived by the caller).
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    // A new, stopped timer driven by this clock. Its callback runs on the clock's thread.
    virtual std::unique_ptr<Timer> createTimer() = 0;
};

// Real steady clock. Its timers need an event loop; the Qt programs use QtClock instead, so
// createTimer() here is only for code that never starts them.
class SteadyClock : public Clock {
  public:
    int64_t nowMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    std::unique_ptr<Timer> createTimer() override;
};

// A clock that stands still until advance() is called. Timers fire in due order during
// advance(), each at its exact due time (nowMs() reads that time inside the callback).
class ManualClock : public Clock {
  public:
    ManualClock();
    ~ManualClock() override;
    int64_t nowMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    std::unique_ptr<Timer> createTimer() override;
    void advance(int64_t ms);
    void setWallNow(std::chrono::system_clock::time_point t);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace vx
