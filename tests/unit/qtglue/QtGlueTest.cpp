#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <thread>

#include "shared/ui/QtClock.h"
#include "shared/ui/QtMessagePump.h"

using namespace vx;

namespace {
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "qtglue";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}
}  // namespace

TEST(QtMessagePump, WorkerMessagesAreHandledOnTheEventLoopThread) {
    app();
    MessageQueue queue;
    QtMessagePump pump(queue);
    const auto mainThread = std::this_thread::get_id();
    int handled = 0;
    intptr_t sentResult = 0;
    queue.setHandler([&](const Message& m) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++handled;
        if (handled == 3)
            QCoreApplication::quit();
        return m.wParam + 1;
    });
    std::thread worker([&] {
        queue.postMessage({WM_USER + 1, 1, 0, nullptr});
        queue.postMessage({WM_USER + 1, 2, 0, nullptr});
        sentResult = queue.sendMessage({WM_USER + 2, 41, 0, nullptr});
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // safety net only
    EXPECT_EQ(QCoreApplication::exec(), 0);
    worker.join();
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(sentResult, 42);
}

TEST(QtClock, SingleShotTimerFiresOnceOnTheEventLoop) {
    app();
    QtClock clock;
    auto t = clock.createTimer();
    int fired = 0;
    t->setSingleShot(true);
    t->setCallback([&] {
        ++fired;
        QTimer::singleShot(30, [] { QCoreApplication::quit(); });
    });
    const int64_t start = clock.nowMs();
    t->start(10);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(fired, 1);
    EXPECT_GE(clock.nowMs() - start, 10);
    EXPECT_FALSE(t->isActive());
}
