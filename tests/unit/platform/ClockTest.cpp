#include <gtest/gtest.h>

#include <vector>

#include "shared/Clock.h"

using namespace vx;

TEST(ManualClock, TimersFireInDueOrderAtTheirOwnTime) {
    ManualClock clock;
    std::vector<std::pair<char, int64_t>> fired;
    auto a = clock.createTimer();
    auto b = clock.createTimer();
    a->setCallback([&] { fired.push_back({'a', clock.nowMs()}); });
    b->setCallback([&] { fired.push_back({'b', clock.nowMs()}); });
    a->start(100);
    b->setSingleShot(true);
    b->start(150);
    clock.advance(350);
    const std::vector<std::pair<char, int64_t>> expected{
        {'a', 100}, {'b', 150}, {'a', 200}, {'a', 300}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs(), 350);
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(a->isActive());
}

TEST(ManualClock, CallbackMayStopOrRestartItsTimer) {
    ManualClock clock;
    int count = 0;
    auto t = clock.createTimer();
    t->setCallback([&] {
        ++count;
        if (count == 2)
            t->stop();
    });
    t->start(10);
    clock.advance(100);
    EXPECT_EQ(count, 2);

    // Restarting inside the tick pushes the next firing a whole interval on.
    count = 0;
    auto r = clock.createTimer();
    r->setCallback([&] {
        ++count;
        r->stop();
        r->start(50);
    });
    r->start(50);
    clock.advance(120);
    EXPECT_EQ(count, 2);
}

TEST(ManualClock, WallTimeAdvancesWithTheClock) {
    ManualClock clock;
    const auto w0 = clock.wallNow();
    clock.advance(1500);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow() - w0).count(),
              1500);
}
