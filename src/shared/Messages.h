// Numbered messages between worker threads, the input-capture thread and each program's main
// form. The numbers are the programs' own (WM_USER = 0x0400 based) so that a test can post the
// same message a worker would. Payloads are owned by the message (shared_ptr), never leaked.
#pragma once

#include <cstdint>
#include <memory>

namespace vx {

constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;

// ---- input-capture component (vxkey) -> main window ----
constexpr uint32_t MSG_HOOK_KEY =
    WM_USER + 2;  // 1026 key: wParam vk | down<<16, lParam scan | ext<<16
constexpr uint32_t MSG_HOOK_BUTTON =
    WM_USER + 4;  // 1028 button: wParam low word button, lParam down
constexpr uint32_t MSG_HOOK_KEYNOTICE =
    WM_USER + 8;  // 1032 key notice: wParam 10/11/12, lParam low word shortcut
constexpr uint32_t MSG_HOOK_SENDER_POS = WM_USER + 20;    // 1044 pointer position for the sender
constexpr uint32_t MSG_HOOK_WHEEL = WM_USER + 23;         // 1047 wheel: lParam delta
constexpr uint32_t MSG_HOOK_RECEIVER_POS = WM_USER + 24;  // 1048 pointer position for the receiver

// ---- main thread -> input-capture thread (thread messages) ----
constexpr uint32_t MSG_CAPTURE_SENDER_LOCAL =
    WM_USER + 7;  // 1031 sender: input stays local / goes remote
constexpr uint32_t MSG_CAPTURE_SET_HOTKEY =
    WM_USER + 10;                                      // 1034 sender: wParam = switch hotkey code
constexpr uint32_t MSG_CAPTURE_REMOTE = WM_USER + 21;  // 1045 remote mode on/off (wParam 1/0)
constexpr uint32_t MSG_CAPTURE_RECEIVER_LOCAL =
    WM_USER + 22;  // 1046 receiver: local pointer becomes a window

// Base of heap payloads carried by posted messages.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

struct Message {
    uint32_t msg = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    std::shared_ptr<MessagePayload> payload;
};

// Something that receives numbered messages: a program's main form, or a recorder in tests.
class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    // Queue a message for the target's thread; returns false when the target is gone.
    virtual bool postMessage(Message m) = 0;
    // Deliver a message and wait until the target's thread has handled it; returns the handler's
    // result. Must not be called on the target's own thread.
    virtual intptr_t sendMessage(Message m) = 0;
};

}  // namespace vx
