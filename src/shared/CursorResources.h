// The system pointer shapes the programs replace (kSystemCursorIds, 16 shapes in fixed
// order): saving and restoring the user's own pointers, the labelled copies that hang the
// local user's name on the pointer, the blank pointer that hides it, and the colour facts of
// the screen that the cursor windows need. One instance per program, created at start
// (InitCursors) and finished at exit (DoneCursors), main thread only.
//
// Drawing the label text needs a font engine; that part is a CursorLabelPainter supplied by the
// user-interface layer (a Qt painter in the programs, a recording double in tests).
#pragma once

#include <array>
#include <string>

#include "platform/Platform.h"
#include "shared/Colors.h"

namespace vx {

// What a label shows.
struct CursorLabelStyle {
    std::string text;
    int fontSize = 8;  // points
    TColor labelColor = 0xC0DCC0;
    TColor textColor = 0x000000;
    TColor borderColor = 0xB8C788;
};

class CursorLabelPainter {
  public:
    virtual ~CursorLabelPainter() = default;
    // Width and height of the text on one line in a bold font of fontSize points.
    virtual Size measureText(const std::string& text, int fontSize) = 0;
    // Draws the label into `image`: a rounded rectangle `rect` (corners `corner` x `corner`)
    // filled with the label colour with a 1-pixel outline in the border colour, and the text
    // centred on one line in the text colour (bold, an ellipsis if it does not fit). The pixels
    // of the rectangle become opaque; everything outside it stays as it is.
    virtual void drawLabel(CursorImage& image, const Rect& rect, int corner,
                           const CursorLabelStyle& style) = 0;
};

// A painter without a font engine: the text measures 6 pixels per byte and fontSize + 5 high,
// and only the label box (fill and outline, square corners) is drawn. For tests and for builds
// without a user interface.
class BoxLabelPainter : public CursorLabelPainter {
  public:
    Size measureText(const std::string& text, int fontSize) override;
    void drawLabel(CursorImage& image, const Rect& rect, int corner,
                   const CursorLabelStyle& style) override;
};

// Where the label goes on a labelled pointer.
struct CursorLabelGeometry {
    int padding = 0;  // around the text
    int corner = 0;   // corner size of the rounded rectangle
    Size imageSize;   // the whole labelled pointer image
    Rect labelRect;   // empty when there is no label
};
// pointer: the saved pointer's size; hotspot: its hotspot; text: the measured text size
// (nullptr when there is no text).
CursorLabelGeometry ComputeCursorLabelGeometry(Size pointer, Point hotspot, int fontSize,
                                               const Size* text);

// "BLANK_CUR": 32 x 32, fully transparent, hotspot (0, 0).
CursorImage BlankCursorImage();

class CursorResources {
  public:
    // Both must outlive this object; the painter may be null (labelled pointers then carry no
    // label).
    CursorResources(Platform& platform, CursorLabelPainter* painter);

    // Start: save the user's pointers, copy the arrow, read the screen depth, choose the
    // transparent key colour and build the "Local" labelled pointers. Nothing is applied.
    void InitCursors();
    // Exit: drop the copies and labelled pointers and put the user's pointers back.
    void DoneCursors();

    void SaveSystemCursors();
    // Puts the saved pointers back and forgets them (a second call does nothing).
    void RestoreSystemCursors();
    // Restore, then save fresh copies of the user's pointers.
    void ResetSystemCursors();
    // Builds the 16 labelled pointers from the saved ones; applies nothing.
    void BuildLabelledCursors(const std::string& Text, int FontSize, TColor LabelColor,
                              TColor TextColor, TColor BorderColor);
    void ApplyLabelledCursors();
    void ApplyBlankCursors();
    // Shows the labelled pointers (true) or the blank one (false).
    void SetLocalCursorShown(bool Shown);

    bool ColorsMatchOnScreen(TColor a, TColor b) const;

    bool LocalCursorShown() const { return LocalCursorShown_; }
    int ScreenColorDepth() const { return ScreenColorDepth_; }
    TColor TransparentKeyColor() const { return TransparentKeyColor_; }
    const CursorImage& ArrowCopy() const { return ArrowCopy_; }
    const CursorImage& SavedSystemCursor(int index) const;
    const CursorImage& LabelledCursor(int index) const;

  private:
    Platform& platform_;
    CursorLabelPainter* painter_;
    std::array<CursorImage, kSystemCursorCount> SavedSystemCursors_;
    std::array<CursorImage, kSystemCursorCount> LabelledCursors_;
    CursorImage ArrowCopy_;
    int ScreenColorDepth_ = 32;
    TColor TransparentKeyColor_ = 1;
    bool LocalCursorShown_ = true;
};

}  // namespace vx
