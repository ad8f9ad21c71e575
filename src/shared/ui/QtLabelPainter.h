// The name label of the cursors, drawn with Qt: a rounded box in the label colour with a
// 1-pixel outline in the border colour and the text centred on one line in a bold font of the
// label's size, with an ellipsis when it does not fit. The labelled system pointers
// (CursorResources) and the receiver's cursor windows both draw their label with it, so the two
// always look the same. Needs a QGuiApplication (fonts); main thread only.
#pragma once

#include <QFont>
#include <string>

#include "shared/CursorResources.h"

class QPainter;

namespace vx {

class QtLabelPainter : public CursorLabelPainter {
  public:
    // Label sizes are points; sizes outside this range (they come from the network) are drawn
    // at the nearest end of it rather than making enormous images.
    static constexpr int kMinPoints = 1;
    static constexpr int kMaxPoints = 72;

    // The label font: Tahoma where it exists (else the system's sans serif), bold.
    static QFont LabelFont(int fontSize);

    Size measureText(const std::string& text, int fontSize) override;
    void drawLabel(CursorImage& image, const Rect& rect, int corner,
                   const CursorLabelStyle& style) override;

    // Paints the label into rect on any paint device. corner is the size of the corner ellipse
    // (its radius is half of it).
    static void PaintLabel(QPainter& p, const Rect& rect, int corner,
                           const CursorLabelStyle& style);
};

}  // namespace vx
