// vx::InputCapture on X11: the vxkey component (libvxkey.so, see vxkey/vxkey.h). Destroy it
// before the target given to setHook: the destructor ends the capture thread and waits for it,
// so nothing is posted to a target that is gone.
#pragma once

#include "platform/InputCapture.h"

namespace vx {

class X11InputCapture : public InputCapture {
  public:
    ~X11InputCapture() override;
    uint64_t setHook(MessageTarget* target) override;
    bool postThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam,
                           intptr_t lParam) override;
    std::string version() const override;
    // Test switch: accept input from XTest devices as if it were physical.
    static void setAcceptXTest(bool on);

  private:
    uint64_t threadId_ = 0;
};

}  // namespace vx
