#include "receiver/ui/CursorScreen.h"

namespace vx {

CursorScreen::CursorScreen(Platform& platform, Clock& clock, TLogger* log)
    : resources_(platform, &painter_),
      windows_(platform, clock, resources_, painter_, log),
      images_(resources_) {
    resources_.InitCursors();
}

CursorScreen::~CursorScreen() {
    resources_.DoneCursors();
}

}  // namespace vx
