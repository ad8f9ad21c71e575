#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shared/MessageQueue.h"

using namespace vx;

TEST(MessageQueue, PostedMessagesAreHandledInOrderOnTheOwnerThread) {
    MessageQueue q;
    std::vector<intptr_t> seen;
    const auto owner = std::this_thread::get_id();
    q.setHandler([&](const Message& m) {
        EXPECT_EQ(std::this_thread::get_id(), owner);
        seen.push_back(m.wParam);
        return 0;
    });
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            q.postMessage({WM_USER + 1, i, 0, nullptr});
    });
    worker.join();
    EXPECT_EQ(q.processPending(), 100);
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(MessageQueue, SendBlocksUntilHandledAndReturnsTheResult) {
    MessageQueue q;
    q.setHandler([](const Message& m) { return m.wParam * 2; });
    std::atomic<intptr_t> result{-1};
    std::thread worker([&] { result = q.sendMessage({WM_USER + 2, 21, 0, nullptr}); });
    while (q.waitAndProcess(50) == 0) {
    }
    worker.join();
    EXPECT_EQ(result.load(), 42);
}

TEST(MessageQueue, CloseReleasesBlockedSendersAndRefusesPosts) {
    MessageQueue q;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        q.sendMessage({WM_USER + 3, 0, 0, nullptr});
        returned = true;
    });
    while (q.pendingCount() == 0)
        std::this_thread::yield();
    q.close();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_FALSE(q.postMessage({WM_USER, 0, 0, nullptr}));
}
