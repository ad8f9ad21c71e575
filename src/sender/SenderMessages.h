// Messages of the sender's main form that come from its own worker threads and the system, and
// the payload that lets a worker wait for the main form's answer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "shared/Messages.h"

namespace vx {

constexpr uint32_t WM_HOTKEY = 0x0312;

// ---- TCP client thread -> main form (wParam = W, lParam = L) ----
constexpr uint32_t MSG_TCP_REGISTERED = WM_USER + 176;        // 1200
constexpr uint32_t MSG_TCP_CONNECTION_ENDED = WM_USER + 177;  // 1201
constexpr uint32_t MSG_TCP_CURSOR_REFUSED = WM_USER + 179;    // 1203 W 1 refused, 0 allowed
constexpr uint32_t MSG_TCP_CURSOR_INDEX = WM_USER + 180;      // 1204 W index
constexpr uint32_t MSG_TCP_POINTER_LEFT = WM_USER + 181;      // 1205 W side, L percentage
constexpr uint32_t MSG_TCP_LABEL_REFUSED = WM_USER + 182;     // 1206 W 1 refused, 0 allowed
constexpr uint32_t MSG_TCP_CURSOR_REMOVED = WM_USER + 183;    // 1207 W 1 removed, 0 not yet
constexpr uint32_t MSG_TCP_FORCED_CURSOR = WM_USER + 184;     // 1208 W 1 forced, 0 not
constexpr uint32_t MSG_TCP_NEW_LABEL = WM_USER + 185;         // 1209 waited for; NewLabelPayload
constexpr uint32_t MSG_TCP_VERSION_RESULT = WM_USER + 189;    // 1213 W not compatible, L reason
constexpr uint32_t MSG_TCP_REGISTRATION_OK = WM_USER + 197;   // 1221 W 1
constexpr uint32_t MSG_TCP_SETUP_RESULT = WM_USER + 198;      // 1222 W success
constexpr uint32_t MSG_TCP_UPDATE_QUESTION = WM_USER + 199;   // 1223
constexpr uint32_t MSG_TCP_SETUP_DOWNLOAD = WM_USER + 201;    // 1225
constexpr uint32_t MSG_TCP_CONSENT_QUERY = WM_USER + 202;     // 1226 waited for; answer = consent

// Version result reasons (lParam of MSG_TCP_VERSION_RESULT with wParam 1).
constexpr int kVersionSenderUpdateOffered = 0;  // receiver answered 202
constexpr int kVersionNoSenderUpdate = 1;       // receiver answered 210
constexpr int kVersionReceiverTooOld = 2;       // receiver older than 1.0.33

// A message whose sender waits for the main form's answer. The main form's dispatcher calls
// answer() with its handler's result; the waiting worker gives up (and takes 0) when it is told
// to stop, so a main thread that waits for that worker never deadlocks with it.
struct SyncReply : MessagePayload {
    void answer(intptr_t result) {
        {
            std::lock_guard lock(m);
            value = result;
            done = true;
        }
        cv.notify_all();
    }
    void cancel() {
        {
            std::lock_guard lock(m);
            cancelled = true;
        }
        cv.notify_all();
    }
    // Returns the answer, or 0 when cancelled first.
    intptr_t wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done || cancelled; });
        return done ? value : 0;
    }

    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool cancelled = false;
    intptr_t value = 0;
};

// MSG_TCP_NEW_LABEL carries the label the receiver's operator chose.
struct NewLabelPayload : SyncReply {
    std::string name;
};

}  // namespace vx
