#include <gtest/gtest.h>

#include "platform/sim/SimPlatform.h"
#include "shared/Colors.h"
#include "shared/CursorResources.h"

using namespace vx;

namespace {

// Measures 6 pixels per character, 13 high, and paints the label rectangle flat.
class FakePainter : public CursorLabelPainter {
  public:
    Size measureText(const std::string& text, int fontSize) override {
        lastFontSize = fontSize;
        return {static_cast<int>(text.size()) * 6, 13};
    }
    void drawLabel(CursorImage& image, const Rect& rect, int corner,
                   const CursorLabelStyle& style) override {
        ++draws;
        lastRect = rect;
        lastCorner = corner;
        lastStyle = style;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const bool edge =
                    y == rect.top || y == rect.bottom - 1 || x == rect.left || x == rect.right - 1;
                image.pixels[static_cast<size_t>(y) * image.width + x] =
                    ColorToPixel(edge ? style.borderColor : style.labelColor);
            }
    }
    int draws = 0;
    int lastFontSize = 0;
    int lastCorner = 0;
    Rect lastRect;
    CursorLabelStyle lastStyle;
};

// The user's own pointers: each shape a different image, with its own hotspot.
CursorImage userCursor(int i) {
    CursorImage img = SimPlatform::makeArrow(24 + (i % 3) * 8);
    img.hotX = i % 4;
    img.hotY = i % 5;
    img.pixels[img.pixels.size() - 1] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    return img;
}

class CursorResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < kSystemCursorCount; ++i)
            sim.cursors[i] = user[i] = userCursor(i);
    }
    void expectUserCursors() {
        for (int i = 0; i < kSystemCursorCount; ++i)
            EXPECT_EQ(sim.cursors[i], user[i]) << "shape " << i;
    }

    SimPlatform sim;
    FakePainter painter;
    CursorImage user[kSystemCursorCount];
};

}  // namespace

TEST(Colors, ContrastTextColor) {
    struct Case {
        TColor background;
        TColor text;
    } cases[] = {
        {0x000000, kColorWhite}, {0x0000FF, kColorWhite},  // pure red: 77*255 = 19635
        {0xFFFFFF, kColorBlack}, {0x00FF00, kColorBlack},  // pure green: 150*255 = 38250
        {0xFF0000, kColorWhite},                           // pure blue: 29*255 = 7395
        {0x7F7F7F, kColorWhite},  // 127*256 = 32512, the last sum below the threshold
        {0x7F7F80, kColorBlack},  // red 128: 32589
        {0x807F7F, kColorBlack},  // blue 128: 32541
        {0xC0DCC0, kColorBlack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetContrastTextColor(c.background), c.text) << std::hex << c.background;
}

TEST(Colors, MatchOnScreenByDepth) {
    struct Case {
        TColor a, b;
        int depth;
        bool match;
    } cases[] = {
        {0x000000, 0x070307, 16, true},  {0x000000, 0x070307, 32, false},
        {0x000000, 0x070307, 24, false}, {0x000000, 0x000008, 16, false},  // red 8
        {0x000000, 0x000400, 16, false},                                   // green 4
        {0x000000, 0x080000, 16, false},                                   // blue 8
        {0x123456, 0x123456, 32, true},  {0x123456, 0x123456, 8, false},
        {0x123456, 0x123456, 15, false}, {0xFF123456, 0x123456, 32, true},  // high byte ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorsMatchOnScreen(c.a, c.b, c.depth), c.match)
            << std::hex << c.a << " " << c.b << std::dec << " depth " << c.depth;
    EXPECT_TRUE(SameColor16(0xFFFFFF, 0xF8FCF8));
    EXPECT_FALSE(SameColor16(0xFFFFFF, 0xF0FCF8));
}

TEST(Colors, PixelConversion) {
    EXPECT_EQ(PixelToColor(0xFF112233u), 0x332211u);
    EXPECT_EQ(PixelToColor(0x00112233u), 0x332211u);
    EXPECT_EQ(ColorToPixel(0x332211u), 0xFF112233u);
}

TEST(Colors, FindUnusedColor) {
    const CursorImage arrow = SimPlatform::makeArrow(32);  // black, white, transparent black
    CursorImage low;
    low.width = 2;
    low.height = 2;
    low.pixels = {ColorToPixel(1), ColorToPixel(2), ColorToPixel(3), ColorToPixel(5)};
    struct Case {
        const char* name;
        CursorImage image;
        PixelFormat format;
        int depth;
        TColor expected;
    } cases[] = {
        {"arrow 32", arrow, PixelFormat::pf24bit, 32, 1},
        {"arrow 16: 1..7 show as black", arrow, PixelFormat::pf24bit, 16, 8},
        {"arrow 8: nothing matches", arrow, PixelFormat::pf24bit, 8, 1},
        {"low colours", low, PixelFormat::pf24bit, 32, 4},
        {"low colours, 16-bit bitmap", low, PixelFormat::pf16bit, 32, 1},
        {"empty image is black", CursorImage{}, PixelFormat::pf24bit, 16, 8},
        {"empty image at 32", CursorImage{}, PixelFormat::pf24bit, 32, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindUnusedColor(c.image, c.format, c.depth), c.expected) << c.name;
}

TEST(CursorLabel, Geometry) {
    const Size text{30, 13};
    auto g = ComputeCursorLabelGeometry({32, 32}, {0, 0}, 8, &text);
    EXPECT_EQ(g.padding, 6);
    EXPECT_EQ(g.corner, 6);
    EXPECT_EQ(g.imageSize, (Size{32 + 50, 41}));  // e = 2*ceil(9.6) + 30, d = 13 + 12 + 16
    EXPECT_EQ(g.labelRect, (Rect{32, 16, 82, 41}));
    g = ComputeCursorLabelGeometry({32, 32}, {5, 7}, 72, &text);
    EXPECT_EQ(g.corner, 54);
    EXPECT_EQ(g.imageSize, (Size{32 + 50 + 5, 48}));
    EXPECT_EQ(g.labelRect, (Rect{37, 23, 87, 48}));
    g = ComputeCursorLabelGeometry({32, 32}, {5, 7}, 8, nullptr);
    EXPECT_EQ(g.imageSize, (Size{37, 32}));
    EXPECT_TRUE(g.labelRect.empty());
}

TEST(CursorLabel, BlankCursor) {
    const CursorImage blank = BlankCursorImage();
    EXPECT_EQ(blank.width, 32);
    EXPECT_EQ(blank.height, 32);
    EXPECT_EQ(blank.hotX, 0);
    EXPECT_EQ(blank.hotY, 0);
    ASSERT_EQ(blank.pixels.size(), 1024u);
    for (const uint32_t p : blank.pixels)
        ASSERT_EQ(p >> 24, 0u);  // fully transparent
}

TEST_F(CursorResourcesTest, InitChangesNothingAndPreparesTheLocalLabel) {
    CursorResources res(sim, &painter);
    res.InitCursors();
    EXPECT_TRUE(sim.events.empty());  // nothing applied
    expectUserCursors();
    EXPECT_EQ(res.ArrowCopy(), user[0]);
    EXPECT_EQ(res.ScreenColorDepth(), 32);
    EXPECT_EQ(res.TransparentKeyColor(), 1u);
    EXPECT_EQ(painter.draws, kSystemCursorCount);
    EXPECT_EQ(painter.lastStyle.text, "Local");
    EXPECT_EQ(painter.lastFontSize, 8);
    EXPECT_EQ(painter.lastStyle.labelColor, 0xC0DCC0u);
    EXPECT_EQ(painter.lastStyle.textColor, 0x000000u);
    EXPECT_EQ(painter.lastStyle.borderColor, 0xB8C788u);

    sim.depth = 16;
    CursorResources res16(sim, &painter);
    res16.InitCursors();
    EXPECT_EQ(res16.TransparentKeyColor(), 8u);
    EXPECT_TRUE(res16.ColorsMatchOnScreen(0x000000, 0x070307));
}

TEST_F(CursorResourcesTest, BlankAndResetGiveBackExactlyTheUsersPointers) {
    CursorResources res(sim, &painter);
    res.InitCursors();
    res.ApplyBlankCursors();
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(sim.cursors[i], BlankCursorImage());
    res.ResetSystemCursors();
    expectUserCursors();
    // The fresh copies are the user's pointers, not the blank ones.
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(res.SavedSystemCursor(i), user[i]);
    res.SetLocalCursorShown(false);
    EXPECT_FALSE(res.LocalCursorShown());
    res.DoneCursors();
    expectUserCursors();
}

TEST_F(CursorResourcesTest, LabelledPointersKeepTheShapeAndAddTheLabel) {
    CursorResources res(sim, &painter);
    res.InitCursors();
    res.BuildLabelledCursors("Anna", 10, 0x0000FF, 0xFFFFFF, 0x00FF00);
    EXPECT_TRUE(sim.events.empty());  // building applies nothing
    res.SetLocalCursorShown(true);
    EXPECT_TRUE(res.LocalCursorShown());
    for (int i = 0; i < kSystemCursorCount; ++i) {
        const CursorImage& got = sim.cursors[i];
        const CursorImage& base = user[i];
        const Size text{24, 13};
        const auto g = ComputeCursorLabelGeometry({base.width, base.height}, {base.hotX, base.hotY},
                                                  10, &text);
        ASSERT_EQ(got.width, g.imageSize.width) << i;
        ASSERT_EQ(got.height, g.imageSize.height) << i;
        EXPECT_EQ(got.hotX, base.hotX);
        EXPECT_EQ(got.hotY, base.hotY);
        for (int y = 0; y < base.height; ++y)
            for (int x = 0; x < base.width; ++x)
                ASSERT_EQ(got.pixels[static_cast<size_t>(y) * got.width + x],
                          base.pixels[static_cast<size_t>(y) * base.width + x])
                    << "shape " << i << " at " << x << "," << y;
        const Point mid{(g.labelRect.left + g.labelRect.right) / 2,
                        (g.labelRect.top + g.labelRect.bottom) / 2};
        EXPECT_EQ(got.pixels[static_cast<size_t>(mid.y) * got.width + mid.x],
                  ColorToPixel(0x0000FF));
    }
    EXPECT_EQ(painter.lastCorner, 8);
    // Back to the plain pointers, then the end of the program: the user's own again.
    res.ResetSystemCursors();
    expectUserCursors();
    res.ApplyLabelledCursors();
    res.DoneCursors();
    expectUserCursors();
}

TEST_F(CursorResourcesTest, EmptyTextOrNoPainterGivesTheUnchangedShapes) {
    CursorResources res(sim, &painter);
    res.InitCursors();
    const int drawsBefore = painter.draws;
    res.BuildLabelledCursors("", 8, 0, 0, 0);
    EXPECT_EQ(painter.draws, drawsBefore);
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(res.LabelledCursor(i), user[i]);

    CursorResources plain(sim, nullptr);
    plain.InitCursors();
    plain.ApplyLabelledCursors();
    expectUserCursors();
}

TEST_F(CursorResourcesTest, RestoringTwiceOrWithoutSavingBlanksNothing) {
    CursorResources never(sim, &painter);
    never.DoneCursors();  // never initialised: nothing to put back
    EXPECT_TRUE(sim.events.empty());

    CursorResources res(sim, &painter);
    res.InitCursors();
    res.ApplyBlankCursors();
    res.RestoreSystemCursors();
    expectUserCursors();
    sim.clearEvents();
    res.RestoreSystemCursors();  // the saved copies are gone: nothing happens
    res.DoneCursors();
    EXPECT_TRUE(sim.events.empty());
    expectUserCursors();
}

TEST_F(CursorResourcesTest, ShapeWithoutImageIsLeftAlone) {
    // A platform that cannot read shape 3: it is neither labelled nor overwritten.
    struct PartialPlatform : SimPlatform {
        CursorImage systemCursor(int index) const override {
            return index == 3 ? CursorImage{} : SimPlatform::systemCursor(index);
        }
    } partial;
    for (int i = 0; i < kSystemCursorCount; ++i)
        partial.cursors[i] = user[i];
    CursorResources res(partial, &painter);
    res.InitCursors();
    EXPECT_TRUE(res.LabelledCursor(3).empty());
    res.ApplyLabelledCursors();
    EXPECT_EQ(partial.cursors[3], user[3]);
    EXPECT_NE(partial.cursors[4], user[4]);
    res.DoneCursors();
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(partial.cursors[i], user[i]);
}

TEST(CursorLabel, BoxPainterDrawsInsideTheImageOnly) {
    BoxLabelPainter painter;
    EXPECT_EQ(painter.measureText("Local", 8), (Size{30, 13}));
    CursorImage img;
    img.width = 10;
    img.height = 6;
    img.pixels.assign(60, 0u);
    const CursorLabelStyle style{"x", 8, 0x0000FF, 0, 0x00FF00};
    painter.drawLabel(img, Rect{4, 2, 20, 20}, 6, style);  // reaches past the image
    EXPECT_EQ(img.pixels[0], 0u);
    EXPECT_EQ(img.pixels[2 * 10 + 4], ColorToPixel(0x00FF00));  // outline
    EXPECT_EQ(img.pixels[3 * 10 + 5], ColorToPixel(0x0000FF));  // fill
    EXPECT_EQ(img.pixels[5 * 10 + 9], ColorToPixel(0x0000FF));
}
