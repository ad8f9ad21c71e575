// The registry's labelled system pointers over the program's pointer resources: building the 16
// labelled copies, applying them, and putting the user's own pointers back.
#pragma once

#include "receiver/CursorWindow.h"
#include "shared/CursorResources.h"

namespace vx {

class SystemPointerImages : public PointerImages {
  public:
    explicit SystemPointerImages(CursorResources& resources) : res_(resources) {}
    void BuildLabelledCursors(const std::string& name, int fontSize, int color, int textColor,
                              int borderColor) override;
    void ApplyLabelledCursors() override;
    void ResetSystemCursors() override;

  private:
    CursorResources& res_;
};

}  // namespace vx
