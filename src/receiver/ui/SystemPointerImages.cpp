#include "receiver/ui/SystemPointerImages.h"

namespace vx {

void SystemPointerImages::BuildLabelledCursors(const std::string& name, int fontSize, int color,
                                               int textColor, int borderColor) {
    res_.BuildLabelledCursors(name, fontSize, static_cast<TColor>(color) & 0xFFFFFF,
                              static_cast<TColor>(textColor) & 0xFFFFFF,
                              static_cast<TColor>(borderColor) & 0xFFFFFF);
}

void SystemPointerImages::ApplyLabelledCursors() {
    res_.ApplyLabelledCursors();
}

void SystemPointerImages::ResetSystemCursors() {
    res_.ResetSystemCursors();
}

}  // namespace vx
