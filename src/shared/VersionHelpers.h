// Version texts and their integer coding. A version text is dot-separated decimal groups
// ("1.0.41"); its integer writes every group after the first with three digits (1000041), so
// integers order versions. Program files carry their version as an embedded marker (see
// VersionMarker.cpp), which GetFileVersionText reads back. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

// The three-number version text of a program file ("1.0.41"), read from the version marker
// embedded in it; "0.0.0" for a file without a marker or one that cannot be read.
std::string GetFileVersionText(const std::string& fileName);

// File name with folder of the running program, "" when it cannot be told.
std::string RunningProgramFile();

// title + " v" + the running program file's version, e.g. "Vellox Receiver v1.0.41".
std::string GetTitleWithVersion(const std::string& title);

// Codes a version text: each "." is dropped and the digits after it are padded on the left
// with zeros to whole groups of `width` digits. Empty text, letters, overflow of a 32-bit
// integer or a width below 1 give 0. Callers pass width 3.
int VersionTextToInt(int width, const std::string& text);

// The inverse for width 3: 1000041 gives "1.0.41"; a value below 1 gives "".
std::string VersionIntToText(int64_t value);

}  // namespace vx
