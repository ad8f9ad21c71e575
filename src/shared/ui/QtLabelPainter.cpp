#include "shared/ui/QtLabelPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

namespace vx {

namespace {

QColor ToQColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace

QFont QtLabelPainter::LabelFont(int fontSize) {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setBold(true);
    f.setPointSize(std::clamp(fontSize, kMinPoints, kMaxPoints));
    return f;
}

Size QtLabelPainter::measureText(const std::string& text, int fontSize) {
    // One line, no mnemonic handling: "&" is an ordinary character here.
    const QFontMetrics fm(LabelFont(fontSize));
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

void QtLabelPainter::PaintLabel(QPainter& p, const Rect& rect, int corner,
                                const CursorLabelStyle& style) {
    if (rect.empty())
        return;
    p.save();
    // The box edge is a hard 1-pixel line: pixels are either label or not, so the window's
    // shape and the pointer's mask follow it exactly.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(ToQColor(style.borderColor));
    pen.setWidth(1);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(ToQColor(style.labelColor));
    const QRect box(rect.left, rect.top, rect.width() - 1, rect.height() - 1);
    const qreal radius = std::max(corner, 0) / 2.0;
    p.drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);

    const QFont font = LabelFont(style.fontSize);
    p.setFont(font);
    p.setPen(ToQColor(style.textColor));
    const QFontMetrics fm(font, p.device());
    const QRect area(rect.left, rect.top, rect.width(), rect.height());
    const QString text =
        fm.elidedText(QString::fromStdString(style.text), Qt::ElideRight, area.width());
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    p.restore();
}

void QtLabelPainter::drawLabel(CursorImage& image, const Rect& rect, int corner,
                               const CursorLabelStyle& style) {
    if (image.empty() ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    // The pointer's pixels are 0xAARRGGBB words, which is QImage's ARGB32 layout.
    QImage target(reinterpret_cast<uchar*>(image.pixels.data()), image.width, image.height,
                  image.width * 4, QImage::Format_ARGB32);
    QPainter p(&target);
    PaintLabel(p, rect, corner, style);
}

}  // namespace vx
