#include "receiver/SimCursorWindow.h"

#include <algorithm>

#include "shared/InputSynthesis.h"

namespace vx {

namespace {
constexpr int64_t kOwnPid = 1;
}

SimCursorWindow::SimCursorWindow(Platform& platform, SimPlatform* sim)
    : platform_(platform), sim_(sim) {
    const CursorImage arrow = platform_.arrowImage();
    hot_ = {arrow.hotX, arrow.hotY};
    size_ = platform_.pointerSize();
    if (sim_) {
        id_ = sim_->addWindow({pos_.x, pos_.y, pos_.x + size_.width, pos_.y + size_.height},
                              kOwnPid, "", true);
        // Cursor windows float above everything.
        std::rotate(sim_->windows.begin(), sim_->windows.end() - 1, sim_->windows.end());
        syncSim();
    } else {
        static WindowId next = 0x7000000;
        id_ = ++next;
    }
}

SimCursorWindow::~SimCursorWindow() {
    if (sim_) {
        auto& w = sim_->windows;
        w.erase(std::remove_if(w.begin(), w.end(), [&](const SimWindow& s) { return s.id == id_; }),
                w.end());
        sim_->unregisterOwnWindow(id_);
    }
}

void SimCursorWindow::syncSim() {
    if (!sim_)
        return;
    for (auto& w : sim_->windows) {
        if (w.id != id_)
            continue;
        w.rect = {pos_.x, pos_.y, pos_.x + size_.width, pos_.y + size_.height};
        w.visible = visible_;
    }
}

void SimCursorWindow::setPosition(Point corner) {
    pos_ = corner;
    syncSim();
}

void SimCursorWindow::SetFormPosition(int x, int y) {
    const Rect d = platform_.virtualDesktop();
    x = std::clamp(x, d.left, d.left + d.width());
    y = std::clamp(y, d.top, d.top + d.height());
    setPosition({x - hot_.x, y - hot_.y});
}

void SimCursorWindow::showWindow() {
    visible_ = true;
    syncSim();
}

void SimCursorWindow::hideWindow() {
    visible_ = false;
    syncSim();
}

void SimCursorWindow::bringToTop() {
    ++topCalls;
    if (!sim_)
        return;
    auto& w = sim_->windows;
    auto it = std::find_if(w.begin(), w.end(), [&](const SimWindow& s) { return s.id == id_; });
    if (it != w.end())
        std::rotate(w.begin(), it, it + 1);
}

void SimCursorWindow::postShow() {
    showWindow();
}

int SimCursorWindow::TextColor() const {
    const int r = color_ & 0xFF, g = (color_ >> 8) & 0xFF, b = (color_ >> 16) & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000 < 128 ? 0xFFFFFF : 0;
}

void SimCursorWindow::SetMonitorSide(int v) {
    side_ = (v == platform_.taskbarSide() && v != msNone) ? OppositeSide(v) : v;
}

void SimCursorWindow::DoButtonAction(uint16_t button, bool down) {
    SendInputCodes(platform_, {button}, down, false);
}

void SimCursorWindow::DoKeyAction(uint16_t vKey, uint16_t scanCode, bool keyDown, bool extended) {
    keys_[vKey & 0xFF] = keyDown ? 0x80 : 0;
    SendKeyEvent(platform_, vKey, scanCode, keyDown, extended);
}

void SimCursorWindow::UnPressKeys() {
    for (int vk = 0; vk < 256; ++vk)
        if (keys_[vk] & 0x80)
            SendInputCodes(platform_, {static_cast<uint16_t>(vk)}, false, false);
}

bool SimCursorWindow::requestSwitch(int side, int sideRelation) {
    sideRelation_ = sideRelation;
    side_ = side;
    bool canHide = true;
    if (onHide_)
        onHide_(index_, canHide);
    hidePending_ = canHide;
    return hidePending_;
}

std::unique_ptr<CursorWindow> SimCursorWindowFactory::createCursorWindow() {
    return std::make_unique<SimCursorWindow>(platform_, sim_);
}

}  // namespace vx
