// Connects a main form's MessageQueue to the Qt event loop: whenever a worker posts or sends a
// message, the queue is drained on the thread that owns the pump (the main thread).
#pragma once

#include <QObject>

#include "shared/MessageQueue.h"

namespace vx {

class QtMessagePump {
  public:
    // The pump must be created on the thread that should handle the messages.
    explicit QtMessagePump(MessageQueue& queue);
    ~QtMessagePump();
    QtMessagePump(const QtMessagePump&) = delete;
    QtMessagePump& operator=(const QtMessagePump&) = delete;

  private:
    MessageQueue& queue_;
    QObject context_;
};

}  // namespace vx
