// A cursor window without a screen, for tests and headless runs: it keeps the properties,
// clamps positions to the desktop, remembers held keys and synthesises through the platform.
// On a SimPlatform it also appears in the simulated window list (as one of this program's own
// windows) so that "what is under the pointer" sees it while it is shown.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "receiver/CursorWindow.h"

namespace vx {

class SimCursorWindow : public CursorWindow {
  public:
    SimCursorWindow(Platform& platform, SimPlatform* sim);
    ~SimCursorWindow() override;

    WindowId windowId() const override { return id_; }
    Point position() const override { return pos_; }
    void setPosition(Point corner) override;
    Point hotspotOffset() const override { return hot_; }
    void SetFormPosition(int x, int y) override;

    void showWindow() override;
    void hideWindow() override;
    bool isVisible() const override { return visible_; }
    void bringToTop() override;
    void postShow() override;
    void repaint() override { ++repaints; }

    int CursorIndex() const override { return index_; }
    void SetCursorIndex(int v) override { index_ = v; }
    std::string CursorName() const override { return name_; }
    void SetCursorName(const std::string& v) override { name_ = v; }
    std::string CursorIP() const override { return ip_; }
    void SetCursorIP(const std::string& v) override { ip_ = v; }
    int CursorColor() const override { return color_; }
    void SetCursorColor(int v) override { color_ = v; }
    int BorderColor() const override { return color_ - 529720; }
    int TextColor() const override;
    int CursorFontSize() const override { return fontSize_; }
    void SetCursorFontSize(int v) override { fontSize_ = v; }
    bool IsLocal() const override { return local_; }
    void SetIsLocal(bool v) override { local_ = v; }
    bool IsForced() const override { return forced_; }
    void SetIsForced(bool v) override { forced_ = v; }
    int MonitorSide() const override { return side_; }
    void SetMonitorSide(int v) override;
    int SwitchTime() const override { return switchTime_; }
    void SetSwitchTime(int v) override { switchTime_ = v; }
    int SwitchSpeed() const override { return switchSpeed_; }
    void SetSwitchSpeed(int v) override { switchSpeed_ = v; }
    int SwitchDistance() const override { return switchDistance_; }
    void SetSwitchDistance(int v) override { switchDistance_ = v; }
    bool HidePending() const override { return hidePending_; }
    void SetHidePending(bool v) override { hidePending_ = v; }
    int SideRelation() const override { return sideRelation_; }
    void SetOnCursorHide(HideQuery q) override { onHide_ = std::move(q); }

    void DoButtonAction(uint16_t button, bool down) override;
    void DoKeyAction(uint16_t vKey, uint16_t scanCode, bool keyDown, bool extended) override;
    void UnPressKeys() override;

    // Test helper: the switch-back watch fires at `side` with this relative position; asks the
    // owner and marks the cursor when it agrees. Returns HidePending.
    bool requestSwitch(int side, int sideRelation);
    bool keyHeld(uint16_t vk) const { return (keys_[vk & 0xFF] & 0x80) != 0; }

    int repaints = 0;
    int topCalls = 0;

  private:
    void syncSim();

    Platform& platform_;
    SimPlatform* sim_;
    WindowId id_ = 0;
    Point pos_{50, 50};
    Point hot_{0, 0};
    Size size_{32, 32};
    bool visible_ = false;
    int index_ = -1;
    std::string name_;
    std::string ip_;
    int color_ = 12639424;
    int fontSize_ = 8;
    bool local_ = false;
    bool forced_ = false;
    int side_ = 0;
    int switchTime_ = 100;
    int switchSpeed_ = 3;
    int switchDistance_ = 0;
    bool hidePending_ = false;
    int sideRelation_ = 0;
    HideQuery onHide_;
    std::array<uint8_t, 256> keys_{};
};

class SimCursorWindowFactory : public CursorWindowFactory {
  public:
    SimCursorWindowFactory(Platform& platform, SimPlatform* sim) : platform_(platform), sim_(sim) {}
    std::unique_ptr<CursorWindow> createCursorWindow() override;

  private:
    Platform& platform_;
    SimPlatform* sim_;
};

// Records what the registry does with the system pointer images.
class RecordingPointerImages : public PointerImages {
  public:
    void BuildLabelledCursors(const std::string& name, int fontSize, int color, int, int) override {
        builtName = name;
        builtFontSize = fontSize;
        builtColor = color;
        ++builds;
    }
    void ApplyLabelledCursors() override {
        applied = true;
        calls.push_back("apply");
    }
    void ResetSystemCursors() override {
        applied = false;
        calls.push_back("reset");
    }
    std::string builtName;
    int builtFontSize = 0;
    int builtColor = 0;
    int builds = 0;
    bool applied = false;
    std::vector<std::string> calls;
};

}  // namespace vx
