// The warning shown when a settings file cannot be written (SaveSettings' failure callback).
#pragma once

#include <functional>
#include <string>

namespace vx {

// A message box without owner: caption text 4, text 57, a line break and the reason, with a
// warning icon.
void ShowSaveSettingsWarning(const std::function<std::string(int)>& textByNumber,
                             const std::string& reason);

}  // namespace vx
