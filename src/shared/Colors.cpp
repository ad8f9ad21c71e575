#include "shared/Colors.h"

#include <unordered_set>

namespace vx {

namespace {

int red(TColor c) {
    return static_cast<int>(c & 0xFF);
}
int green(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
int blue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// What a bitmap of the pixel format keeps of a colour.
TColor quantise(TColor c, PixelFormat format) {
    switch (format) {
        case PixelFormat::pf15bit:
            return c & 0xF8F8F8;
        case PixelFormat::pf16bit:
            return c & 0xF8FCF8;
        case PixelFormat::pf24bit:
        case PixelFormat::pf32bit:
            break;
    }
    return c & 0xFFFFFF;
}

// The 5-6-5 value under which a 16-bit screen shows a colour.
uint32_t key16(TColor c) {
    return static_cast<uint32_t>((red(c) >> 3) << 11 | (green(c) >> 2) << 5 | (blue(c) >> 3));
}

}  // namespace

TColor GetContrastTextColor(TColor color) {
    const int sum = 77 * red(color) + 150 * green(color) + 29 * blue(color);
    return sum < 32513 ? kColorWhite : kColorBlack;
}

bool SameColor16(TColor a, TColor b) {
    return key16(a) == key16(b);
}

bool ColorsMatchOnScreen(TColor a, TColor b, int screenDepth) {
    if (screenDepth == 16)
        return SameColor16(a, b);
    if (screenDepth > 16)
        return (a & 0xFFFFFF) == (b & 0xFFFFFF);
    return false;
}

TColor PixelToColor(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r | g << 8 | b << 16;
}

uint32_t ColorToPixel(TColor color) {
    return 0xFF000000u | static_cast<uint32_t>(red(color)) << 16 |
           static_cast<uint32_t>(green(color)) << 8 | static_cast<uint32_t>(blue(color));
}

TColor FindUnusedColor(const CursorImage& image, PixelFormat format, int screenDepth) {
    // Below 16 bits no colour ever matches, so the first candidate is free.
    if (screenDepth < 16)
        return 1;
    // One pass over the pixels collects what the screen shows; candidates are then checked
    // against that set instead of scanning every pixel for each candidate.
    std::unordered_set<uint32_t> used;
    auto add = [&](TColor c) {
        const TColor q = quantise(c, format);
        used.insert(screenDepth == 16 ? key16(q) : q);
    };
    const size_t count = static_cast<size_t>(image.empty() ? 0 : image.width) *
                         static_cast<size_t>(image.empty() ? 0 : image.height);
    if (count == 0 || image.pixels.size() < count)
        add(kColorBlack);
    for (size_t i = 0; i < count && i < image.pixels.size(); ++i)
        add(PixelToColor(image.pixels[i]));
    for (TColor c = 1; c <= 0xFFFFFF; ++c)
        if (!used.count(screenDepth == 16 ? key16(c) : c))
            return c;
    return 0;
}

}  // namespace vx
