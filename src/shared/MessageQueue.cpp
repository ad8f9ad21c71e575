#include "shared/MessageQueue.h"

#include <chrono>

namespace vx {

MessageQueue::~MessageQueue() {
    close();
}

void MessageQueue::setHandler(Handler h) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(h);
}

void MessageQueue::setWakeup(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

bool MessageQueue::postMessage(Message m) {
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        queue_.push_back({std::move(m), nullptr});
        // Called under the lock so that setWakeup(nullptr) never races a wake-up in flight.
        if (wake_)
            wake_();
    }
    cv_.notify_all();
    return true;
}

intptr_t MessageQueue::sendMessage(Message m) {
    auto reply = std::make_shared<Entry::Reply>();
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return 0;
        queue_.push_back({std::move(m), reply});
        if (wake_)
            wake_();
    }
    cv_.notify_all();
    std::unique_lock lk(reply->m);
    reply->cv.wait(lk, [&] { return reply->done; });
    return reply->result;
}

void MessageQueue::finish(Entry& e, intptr_t result) {
    if (!e.reply)
        return;
    {
        std::lock_guard lk(e.reply->m);
        e.reply->done = true;
        e.reply->result = result;
    }
    e.reply->cv.notify_all();
}

int MessageQueue::processPending() {
    std::deque<Entry> batch;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
        handler = handler_;
    }
    int n = 0;
    for (auto& e : batch) {
        intptr_t result = 0;
        if (handler)
            result = handler(e.msg);
        finish(e, result);
        ++n;
    }
    return n;
}

int MessageQueue::waitAndProcess(int timeoutMs) {
    {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [&] { return !queue_.empty() || closed_; });
    }
    return processPending();
}

void MessageQueue::close() {
    std::deque<Entry> rest;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        rest.swap(queue_);
    }
    cv_.notify_all();
    for (auto& e : rest)
        finish(e, 0);
}

size_t MessageQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace vx
