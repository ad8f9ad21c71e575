// Text on the wire: US-ASCII with "?" for every other character, and the "#32" escape that keeps
// spaces out of text parameters (labels, user and computer names).
#pragma once

#include <string>
#include <string_view>

namespace vx::protocol {

constexpr size_t kMaxLabelLength = 32;
constexpr size_t kMaxNameLength = 260;

// Received bytes as text: every byte outside 0..127 becomes "?".
std::string asciiFromBytes(std::string_view bytes);
// Text to send: every character (UTF-8 code point) outside ASCII becomes one "?". Invalid
// UTF-8 bytes become "?" each.
std::string asciiFromUtf8(std::string_view utf8);
// Every space becomes "#32".
std::string escapeSpaces(std::string_view text);
// Every "#32" becomes a space.
std::string unescapeSpaces(std::string_view text);
// The first `max` characters.
std::string cutText(std::string_view text, size_t max);

// Sender side: label -> ASCII, cut to 32, escaped. Names: ASCII, cut to 260, escaped.
std::string encodeLabel(std::string_view utf8);
std::string encodeName(std::string_view utf8);
// Receiver side: unescape, then cut.
std::string decodeLabel(std::string_view wire);
std::string decodeName(std::string_view wire);

}  // namespace vx::protocol
