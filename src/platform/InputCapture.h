// The input-capture component ("vxkey"): a thread of its own that watches the local pointer and
// keyboard and posts the hook messages of Messages.h to the window given to setHook. The
// programs steer it by posting the mode messages to its thread.
#pragma once

#include <cstdint>
#include <string>

#include "shared/Messages.h"

namespace vx {

// The version text the programs require of the component.
constexpr const char* kInputCaptureVersion = "1.0.41";

class InputCapture {
  public:
    virtual ~InputCapture() = default;
    // Starts the capture thread for the given target; returns its thread id, 0 on failure.
    virtual uint64_t setHook(MessageTarget* target) = 0;
    // Posts a thread message to the capture thread (mode messages, WM_QUIT).
    virtual bool postThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam,
                                   intptr_t lParam) = 0;
    // The component's version text (for the start-up check).
    virtual std::string version() const = 0;
};

}  // namespace vx
