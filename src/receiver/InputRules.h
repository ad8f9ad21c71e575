// The rules that decide whether a remote click, key or wheel turn may reach the desktop (per
// application, and never into the receiver's own interface), and the main-thread handlers of
// the posted button, key and wheel messages.
#pragma once

#include "platform/Platform.h"
#include "receiver/ReceiverMessages.h"
#include "receiver/SharedState.h"
#include "receiver/VirtualCursors.h"

namespace vx {

class InputRules {
  public:
    InputRules(Platform& platform, SharedState& shared) : platform_(platform), shared_(shared) {}

    // May a remote click land at desktop point p (main thread).
    bool ClickAllowedAt(Point p) const;
    // May remote keys and wheel turns reach the foreground application (any thread).
    bool ForegroundInputAllowed() const;
    // The receiver's own interface is the active window (any thread).
    bool OwnWindowActive() const;

    // Main-thread handlers of the posted messages.
    void HandleButton(TVirtualCursors& vc, const CursorButtonRec& rec) const;
    void HandleKey(TVirtualCursors& vc, const CursorKeyRec& rec) const;
    void HandleWheel(TVirtualCursors& vc, const CursorWheelRec& rec) const;

  private:
    bool ownWindowActiveLocked() const;

    Platform& platform_;
    SharedState& shared_;
};

// File name without its folder.
std::string programFileName(const std::string& path);

}  // namespace vx
