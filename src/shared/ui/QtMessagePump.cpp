#include "shared/ui/QtMessagePump.h"

#include <QMetaObject>

namespace vx {

QtMessagePump::QtMessagePump(MessageQueue& queue) : queue_(queue) {
    QObject* ctx = &context_;
    MessageQueue* q = &queue_;
    // Posting from any thread queues one drain call on the owner's event loop. A drain handles
    // everything queued at that moment, so extra wake-ups are harmless.
    queue_.setWakeup([ctx, q] {
        QMetaObject::invokeMethod(
            ctx, [q] { q->processPending(); }, Qt::QueuedConnection);
    });
    // Messages posted before the pump existed.
    QMetaObject::invokeMethod(
        ctx, [q] { q->processPending(); }, Qt::QueuedConnection);
}

QtMessagePump::~QtMessagePump() {
    queue_.setWakeup(nullptr);
}

}  // namespace vx
