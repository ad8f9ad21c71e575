// The real clock for the Qt programs: a steady millisecond clock and timers that run on the Qt
// event loop of the thread that creates them.
#pragma once

#include "shared/Clock.h"

namespace vx {

class QtClock : public Clock {
  public:
    int64_t nowMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    std::unique_ptr<Timer> createTimer() override;
};

}  // namespace vx
