#include "receiver/InputRules.h"

namespace vx {

std::string programFileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool InputRules::ClickAllowedAt(Point p) const {
    const WindowInfo w = platform_.windowAt({p.x - 1, p.y});
    if (w.id == 0)
        return true;
    if (w.ownInterface)
        return false;
    const std::string name = programFileName(platform_.programOfProcess(w.pid));
    std::lock_guard lock(shared_.mutex);
    if (shared_.blockedApps.contains(name))
        return false;
    if (!shared_.allowedApps.empty() && !shared_.allowedApps.contains(name))
        return false;
    return true;
}

bool InputRules::ownWindowActiveLocked() const {
    const WindowInfo& fg = shared_.foreground;
    const bool ownActive = fg.id != 0 && fg.ownInterface && !shared_.cursorWindows.count(fg.id);
    return ownActive || shared_.trayPopupVisible;
}

bool InputRules::OwnWindowActive() const {
    std::lock_guard lock(shared_.mutex);
    return ownWindowActiveLocked();
}

bool InputRules::ForegroundInputAllowed() const {
    std::lock_guard lock(shared_.mutex);
    if (ownWindowActiveLocked())
        return false;
    if (shared_.blockedApps.contains(shared_.activeAppName))
        return false;
    if (shared_.allowedApps.empty())
        return true;
    return shared_.allowedApps.contains(shared_.activeAppName);
}

void InputRules::HandleButton(TVirtualCursors& vc, const CursorButtonRec& rec) const {
    CursorWindow* w = vc.CursorAt(rec.Index);
    if (!w)
        return;
    // Hidden while we look, so that the window found under the hotspot is the application's.
    const Point p = w->cursorPos();
    w->hideWindow();
    const bool allowed = ClickAllowedAt(p);
    if (rec.Index != vc.ActiveCursorIndex())
        w->showWindow();
    if (allowed)
        vc.CursorButtonAction(rec.Index, rec.Button, rec.Down);
}

void InputRules::HandleKey(TVirtualCursors& vc, const CursorKeyRec& rec) const {
    vc.KeyAction(rec.Index, rec.VKey, rec.ScanCode, rec.KeyDown, rec.Extended);
}

void InputRules::HandleWheel(TVirtualCursors& vc, const CursorWheelRec& rec) const {
    vc.CursorWheelAction(rec.Index, rec.Flags, rec.Delta);
}

}  // namespace vx
