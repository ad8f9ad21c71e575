// A helper the sender core needs from the shared foundation, kept behind this seam until the
// shared version is available; callers use only this name so the swap touches this file alone.
#pragma once

#include <string>

namespace vx::sender_seam {

// %NAME% references replaced by the environment's values (unknown ones stay as written).
std::string ExpandEnvText(const std::string& text);

}  // namespace vx::sender_seam
