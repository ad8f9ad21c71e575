// A thread-safe message queue that implements MessageTarget for a main form: workers post or
// send, the owning thread handles messages in posting order through one handler. A blocking
// send is served by the owner's next processPending()/waitAndProcess(), so an owner that waits
// for a worker must keep calling processPending() while it waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shared/Messages.h"

namespace vx {

class MessageQueue : public MessageTarget {
  public:
    using Handler = std::function<intptr_t(const Message&)>;

    MessageQueue() = default;
    ~MessageQueue() override;

    // The handler runs on the thread that calls processPending()/waitAndProcess().
    void setHandler(Handler h);
    // Called when a message arrives, on the posting thread and under the queue's lock (the Qt
    // shell uses it to wake its event loop). Must be cheap and must not call into the queue.
    void setWakeup(std::function<void()> wake);

    bool postMessage(Message m) override;
    intptr_t sendMessage(Message m) override;

    // Handles every message queued now; returns how many were handled.
    int processPending();
    // Waits up to timeoutMs for a message, then handles what is queued; returns how many.
    int waitAndProcess(int timeoutMs);
    // After close(), posts are refused and blocked senders return 0.
    void close();
    size_t pendingCount() const;

  private:
    struct Entry {
        Message msg;
        // For sent messages: where the result goes and who waits for it.
        struct Reply {
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            intptr_t result = 0;
        };
        std::shared_ptr<Reply> reply;
    };
    void finish(Entry& e, intptr_t result);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Entry> queue_;
    Handler handler_;
    std::function<void()> wake_;
    bool closed_ = false;
};

}  // namespace vx
