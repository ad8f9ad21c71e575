// The cursor windows of the receiver on a real desktop: TCursorFrm drawn by a Qt window that is
// frameless, above every other window, never focused or activated, transparent for the mouse
// (clicks go to the window below) and shaped by a 1-bit mask, so that without a compositor only
// the arrow and the label box show. The window is placed by the program itself (not managed by
// the window manager), so it stands exactly where the cursor is, right up to the desktop's edges.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "receiver/CursorFrm.h"

namespace vx {

class CursorResources;
class CursorLabelPainter;
class TLogger;

// One window. TCursorFrm owns it.
class QtCursorSurface : public CursorFrmSurface {
  public:
    // platform: the window is registered there as one of the program's own (may be null).
    explicit QtCursorSurface(Platform* platform);
    ~QtCursorSurface() override;
    QtCursorSurface(const QtCursorSurface&) = delete;
    QtCursorSurface& operator=(const QtCursorSurface&) = delete;

    WindowId windowId() const override;
    void moveTo(Point corner) override;
    void setShown(bool shown) override;
    bool shown() const override;
    void raiseToTop() override;
    void setPicture(const CursorFrmPicture& picture) override;
    void redraw() override;
    void post(std::function<void()> f) override;

    class Widget;

  private:
    // Moves wait for the end of the event loop's pass (see moveTo).
    void sendMove();
    static void sendPendingMoves();

    static constexpr std::chrono::milliseconds kRaiseEvery{250};
    Platform* platform_;
    std::unique_ptr<Widget> w_;
    std::chrono::steady_clock::time_point lastRaise_{};
    Point corner_{0, 0};
    bool movePending_ = false;
};

// Makes TCursorFrm windows on Qt surfaces. The pointer resources must be initialised
// (InitCursors) before the first window is made: the windows take their arrow, key colour and
// screen depth from there. Everything passed in must outlive the factory and its windows.
class QtCursorWindowFactory : public CursorWindowFactory {
  public:
    QtCursorWindowFactory(Platform& platform, Clock& clock, const CursorResources& resources,
                          CursorLabelPainter& painter, TLogger* log = nullptr);
    // The message of a failed creation (language text 61 of the program).
    void setNoArrowText(std::string text) { noArrowText_ = std::move(text); }
    std::unique_ptr<CursorWindow> createCursorWindow() override;

  private:
    Platform& platform_;
    Clock& clock_;
    const CursorResources& resources_;
    CursorLabelPainter& painter_;
    TLogger* log_;
    std::string noArrowText_;
};

}  // namespace vx
