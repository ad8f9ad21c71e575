#include "shared/ui/QtClock.h"

#include <QTimer>

namespace vx {

namespace {
class QtTimer : public Timer {
  public:
    QtTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (cb_) {
                auto cb = cb_;  // the callback may destroy or reset this timer
                cb();
            }
        });
    }
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    void setSingleShot(bool s) override { timer_.setSingleShot(s); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    void setCallback(std::function<void()> cb) override { cb_ = std::move(cb); }

  private:
    QTimer timer_;
    std::function<void()> cb_;
};
}  // namespace

int64_t QtClock::nowMs() const {
    return SteadyClock().nowMs();
}

std::chrono::system_clock::time_point QtClock::wallNow() const {
    return std::chrono::system_clock::now();
}

std::unique_ptr<Timer> QtClock::createTimer() {
    return std::make_unique<QtTimer>();
}

}  // namespace vx
