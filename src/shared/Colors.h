// Colour logic of the cursor windows: a contrasting text colour, colour comparison as a
// screen of a given depth shows it, and a colour that a pointer image does not use.
// Colours (TColor) are 24-bit values with red in the low byte, green in the middle byte and
// blue in the high byte (0x00BBGGRR), as on the wire and in the settings files.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace vx {

using TColor = uint32_t;

constexpr TColor kColorWhite = 0xFFFFFF;
constexpr TColor kColorBlack = 0x000000;

// Pixel formats of the bitmap a pointer image is drawn into before its colours are compared.
enum class PixelFormat { pf15bit, pf16bit, pf24bit, pf32bit };

// White text on dark backgrounds, black on light ones (weights 77, 150, 29 of 256).
TColor GetContrastTextColor(TColor color);
// Equal as a 16-bit (5-6-5) screen shows them.
bool SameColor16(TColor a, TColor b);
// Equal as a screen of `screenDepth` bits per pixel shows them: 16 compares as SameColor16,
// above 16 exactly, below 16 never a match.
bool ColorsMatchOnScreen(TColor a, TColor b, int screenDepth);

// The colour of an image pixel (0xAARRGGBB; alpha is ignored).
TColor PixelToColor(uint32_t argb);
// An opaque image pixel of a colour.
uint32_t ColorToPixel(TColor color);

// The smallest colour, counting up from 1, that matches no pixel of the image's colour part
// when drawn into a bitmap of `format` and compared on a screen of `screenDepth`. An empty
// image counts as one black pixel (an empty bitmap). 0 when every colour is taken.
TColor FindUnusedColor(const CursorImage& image, PixelFormat format, int screenDepth);

}  // namespace vx
