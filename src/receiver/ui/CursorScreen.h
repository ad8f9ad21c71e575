// Everything the receiver program hands its core for cursors on a real desktop, in one object:
// the pointer resources (the user's saved pointers, the arrow copy, the key colour, the labelled
// pointers), the Qt label painter, the factory of cursor windows and the registry's pointer
// images. Creating it saves the user's pointers (InitCursors); destroying it puts them back
// (DoneCursors). Create it on the main thread after the QApplication and before the core, and
// destroy it after the core (the core's cursor windows use it).
#pragma once

#include <string>

#include "receiver/ui/QtCursorWindow.h"
#include "receiver/ui/SystemPointerImages.h"
#include "shared/CursorResources.h"
#include "shared/ui/QtLabelPainter.h"

namespace vx {

class CursorScreen {
  public:
    // log: the debug log of the cursor windows' lines (may be null). All must outlive this.
    CursorScreen(Platform& platform, Clock& clock, TLogger* log = nullptr);
    ~CursorScreen();
    CursorScreen(const CursorScreen&) = delete;
    CursorScreen& operator=(const CursorScreen&) = delete;

    // The message of a cursor window that cannot be created (the language's text 61).
    void setNoArrowText(std::string text) { windows_.setNoArrowText(std::move(text)); }

    CursorWindowFactory& windows() { return windows_; }
    PointerImages& images() { return images_; }
    CursorResources& resources() { return resources_; }
    CursorLabelPainter& painter() { return painter_; }

  private:
    QtLabelPainter painter_;
    CursorResources resources_;
    QtCursorWindowFactory windows_;
    SystemPointerImages images_;
};

}  // namespace vx
