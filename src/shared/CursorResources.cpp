#include "shared/CursorResources.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

const CursorImage kNoImage{};

// The label's text as "Local" at start, in the colours of a fresh installation.
const CursorLabelStyle kLocalLabel{"Local", 8, 0xC0DCC0, 0x000000, 0xB8C788};

}  // namespace

CursorLabelGeometry ComputeCursorLabelGeometry(Size pointer, Point hotspot, int fontSize,
                                               const Size* text) {
    CursorLabelGeometry g;
    // (size / 2) / (size / 12) is 6 for every positive size.
    g.padding = 6;
    g.corner = static_cast<int>(std::ceil(std::max(fontSize, 0) * 0.75));
    int d = 0, e = 0;
    if (text) {
        d = text->height + 2 * g.padding + 16;
        e = 2 * static_cast<int>(std::ceil(g.padding * 1.6)) + text->width;
    }
    const int hx = std::max(hotspot.x, 0);
    const int hy = std::max(hotspot.y, 0);
    g.imageSize = {pointer.width + e + hx, std::max(pointer.height, d + hy)};
    if (text) {
        g.labelRect.left = pointer.width + hx;
        g.labelRect.right = g.labelRect.left + e;
        g.labelRect.top = hy + 16;
        g.labelRect.bottom = hy + d;
    }
    return g;
}

Size BoxLabelPainter::measureText(const std::string& text, int fontSize) {
    return {static_cast<int>(text.size()) * 6, std::max(fontSize, 1) + 5};
}

void BoxLabelPainter::drawLabel(CursorImage& image, const Rect& rect, int /*corner*/,
                                const CursorLabelStyle& style) {
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, image.width),
              bottom = std::min(rect.bottom, image.height);
    if (image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const bool edge =
                y == rect.top || y == rect.bottom - 1 || x == rect.left || x == rect.right - 1;
            image.pixels[static_cast<size_t>(y) * image.width + x] =
                ColorToPixel(edge ? style.borderColor : style.labelColor);
        }
}

CursorImage BlankCursorImage() {
    CursorImage img;
    img.width = img.height = 32;
    img.hotX = img.hotY = 0;
    img.pixels.assign(32 * 32, 0u);
    return img;
}

CursorResources::CursorResources(Platform& platform, CursorLabelPainter* painter)
    : platform_(platform), painter_(painter) {}

void CursorResources::InitCursors() {
    SaveSystemCursors();
    ArrowCopy_ = platform_.arrowImage();
    ScreenColorDepth_ = platform_.colorDepth();
    TransparentKeyColor_ = FindUnusedColor(ArrowCopy_, PixelFormat::pf24bit, ScreenColorDepth_);
    BuildLabelledCursors(kLocalLabel.text, kLocalLabel.fontSize, kLocalLabel.labelColor,
                         kLocalLabel.textColor, kLocalLabel.borderColor);
}

void CursorResources::DoneCursors() {
    ArrowCopy_ = {};
    for (auto& c : LabelledCursors_)
        c = {};
    RestoreSystemCursors();
}

void CursorResources::SaveSystemCursors() {
    for (int i = 0; i < kSystemCursorCount; ++i)
        SavedSystemCursors_[static_cast<size_t>(i)] = platform_.systemCursor(i);
}

void CursorResources::RestoreSystemCursors() {
    for (int i = 0; i < kSystemCursorCount; ++i) {
        CursorImage& saved = SavedSystemCursors_[static_cast<size_t>(i)];
        // Nothing saved (never saved, or restored already): leave the shape as it is rather
        // than setting an empty pointer.
        if (saved.empty())
            continue;
        platform_.setSystemCursor(i, saved);
        saved = {};
    }
}

void CursorResources::ResetSystemCursors() {
    RestoreSystemCursors();
    SaveSystemCursors();
}

void CursorResources::BuildLabelledCursors(const std::string& Text, int FontSize, TColor LabelColor,
                                           TColor TextColor, TColor BorderColor) {
    const CursorLabelStyle style{Text, FontSize, LabelColor, TextColor, BorderColor};
    const bool withLabel = !Text.empty() && painter_ != nullptr;
    Size textSize;
    if (withLabel)
        textSize = painter_->measureText(Text, FontSize);
    for (int i = 0; i < kSystemCursorCount; ++i) {
        CursorImage& out = LabelledCursors_[static_cast<size_t>(i)];
        out = {};
        const CursorImage& base = SavedSystemCursors_[static_cast<size_t>(i)];
        // A shape that was not saved cannot be labelled; it stays as it is when applied.
        if (base.empty() || base.pixels.size() < static_cast<size_t>(base.width) * base.height)
            continue;
        // Each shape keeps its own size: pointer themes differ per shape and the platform
        // shows images as they are, unscaled.
        const CursorLabelGeometry g =
            ComputeCursorLabelGeometry({base.width, base.height}, {base.hotX, base.hotY}, FontSize,
                                       withLabel ? &textSize : nullptr);
        if (!withLabel) {
            out = base;  // no label: the unchanged shape
            continue;
        }
        CursorImage img;
        img.width = g.imageSize.width;
        img.height = g.imageSize.height;
        img.hotX = base.hotX;
        img.hotY = base.hotY;
        img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0u);
        for (int y = 0; y < base.height; ++y)
            std::copy_n(base.pixels.begin() + static_cast<ptrdiff_t>(y) * base.width, base.width,
                        img.pixels.begin() + static_cast<ptrdiff_t>(y) * img.width);
        painter_->drawLabel(img, g.labelRect, g.corner, style);
        // A painter that broke the image leaves this shape unlabelled.
        if (img.width == g.imageSize.width && img.height == g.imageSize.height &&
            img.pixels.size() == static_cast<size_t>(img.width) * img.height)
            out = std::move(img);
    }
}

void CursorResources::ApplyLabelledCursors() {
    for (int i = 0; i < kSystemCursorCount; ++i) {
        const CursorImage& img = LabelledCursors_[static_cast<size_t>(i)];
        if (!img.empty())
            platform_.setSystemCursor(i, img);
    }
}

void CursorResources::ApplyBlankCursors() {
    const CursorImage blank = BlankCursorImage();
    for (int i = 0; i < kSystemCursorCount; ++i)
        platform_.setSystemCursor(i, blank);
}

void CursorResources::SetLocalCursorShown(bool Shown) {
    LocalCursorShown_ = Shown;
    if (Shown)
        ApplyLabelledCursors();
    else
        ApplyBlankCursors();
}

bool CursorResources::ColorsMatchOnScreen(TColor a, TColor b) const {
    return vx::ColorsMatchOnScreen(a, b, ScreenColorDepth_);
}

const CursorImage& CursorResources::SavedSystemCursor(int index) const {
    if (index < 0 || index >= kSystemCursorCount)
        return kNoImage;
    return SavedSystemCursors_[static_cast<size_t>(index)];
}

const CursorImage& CursorResources::LabelledCursor(int index) const {
    if (index < 0 || index >= kSystemCursorCount)
        return kNoImage;
    return LabelledCursors_[static_cast<size_t>(index)];
}

}  // namespace vx
