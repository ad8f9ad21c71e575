#include "platform/x11/X11InputCapture.h"

#include "platform/x11/vxkey/vxkey.h"

namespace vx {

X11InputCapture::~X11InputCapture() {
    if (threadId_)
        VxkeyUnhook(threadId_);
}

uint64_t X11InputCapture::setHook(MessageTarget* target) {
    if (threadId_)
        VxkeyUnhook(threadId_);
    threadId_ = SetHook(target);
    return threadId_;
}

bool X11InputCapture::postThreadMessage(uint64_t threadId, uint32_t msg, intptr_t wParam,
                                        intptr_t lParam) {
    return VxkeyPostThreadMessage(threadId, msg, wParam, lParam) != 0;
}

std::string X11InputCapture::version() const {
    return VxkeyVersion();
}

void X11InputCapture::setAcceptXTest(bool on) {
    VxkeySetAcceptXTest(on ? 1 : 0);
}

}  // namespace vx
