// Version numbers of the protocol's compatibility rule: a dot-separated version text becomes one
// integer with `width` digits for every group after the first ("1.0.41" -> 1000041).
#pragma once

#include <string_view>

namespace vx::protocol {

// A peer below this number (1.0.33) is too old, on both sides.
constexpr int kMinCompatibleVersion = 1000033;

// 0 for an empty text, letters, or a number too large.
int versionTextToInt(std::string_view text, int width = 3);

}  // namespace vx::protocol
