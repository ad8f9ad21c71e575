#include "shared/Clock.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace vx {

int64_t SteadyClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SteadyClock::wallNow() const {
    return std::chrono::system_clock::now();
}

namespace {
// A timer that never fires: for code paths of SteadyClock users that have no event loop.
class InertTimer : public Timer {
  public:
    void setInterval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void setSingleShot(bool s) override { single_ = s; }
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setCallback(std::function<void()> cb) override { cb_ = std::move(cb); }

  private:
    int interval_ = 0;
    bool single_ = false;
    bool active_ = false;
    std::function<void()> cb_;
};
}  // namespace

std::unique_ptr<Timer> SteadyClock::createTimer() {
    return std::make_unique<InertTimer>();
}

class ManualTimer;

struct ManualClock::State {
    // Read by worker threads (a server stamping its clients) while a test advances it.
    std::atomic<int64_t> now{0};
    std::chrono::system_clock::time_point wall{};
    std::vector<ManualTimer*> timers;
    uint64_t seq = 0;
};

class ManualTimer : public Timer {
  public:
    explicit ManualTimer(std::shared_ptr<ManualClock::State> st) : st_(std::move(st)) {
        st_->timers.push_back(this);
    }
    ~ManualTimer() override {
        auto& v = st_->timers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    void setInterval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void setSingleShot(bool s) override { single_ = s; }
    void start() override {
        active_ = true;
        due_ = st_->now + std::max(interval_, 0);
        order_ = ++st_->seq;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void setCallback(std::function<void()> cb) override { cb_ = std::move(cb); }

    bool active_ = false;
    int64_t due_ = 0;
    uint64_t order_ = 0;
    int interval_ = 0;
    bool single_ = false;
    std::function<void()> cb_;

  private:
    std::shared_ptr<ManualClock::State> st_;
};

ManualClock::ManualClock() : state_(std::make_shared<State>()) {
    state_->wall = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
}
ManualClock::~ManualClock() = default;

int64_t ManualClock::nowMs() const {
    return state_->now;
}

std::chrono::system_clock::time_point ManualClock::wallNow() const {
    return state_->wall;
}

std::unique_ptr<Timer> ManualClock::createTimer() {
    return std::make_unique<ManualTimer>(state_);
}

void ManualClock::setWallNow(std::chrono::system_clock::time_point t) {
    state_->wall = t;
}

void ManualClock::advance(int64_t ms) {
    const int64_t target = state_->now + ms;
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* t : state_->timers) {
            if (!t->active_ || t->due_ > target)
                continue;
            if (!next || t->due_ < next->due_ ||
                (t->due_ == next->due_ && t->order_ < next->order_))
                next = t;
        }
        if (!next)
            break;
        const int64_t step = next->due_ - state_->now;
        state_->now = next->due_;
        state_->wall += std::chrono::milliseconds(step);
        if (next->single_) {
            next->active_ = false;
        } else {
            next->due_ = state_->now + std::max(next->interval_, 1);
            next->order_ = ++state_->seq;
        }
        if (next->cb_) {
            auto cb = next->cb_;  // the callback may destroy or restart the timer
            cb();
        }
    }
    state_->wall += std::chrono::milliseconds(target - state_->now);
    state_->now = target;
}

}  // namespace vx
