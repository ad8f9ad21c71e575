// Draws the tray programs' status icons and writes them as PNG files (16 x 16 and 32 x 32)
// for the Qt resources of vx_shared_ui. Run at build time:
//   vx_make_status_icons <output folder>
// Receiver ("VXR_n"): a monitor, the shared desktop.
//   0 listening (one local pointer), 1 senders registered (green badge), 2 several cursors
//   (a second, orange pointer), 3 disabled (grey screen, red no-entry badge).
//   The animation while several cursors are shown cycles 0, 1, 2.
// Sender ("VXC_n"): a pointer arrow.
//   0 not connected, 1 one signal arc, 2 two signal arcs (0..2 also animate remote mode),
//   3 disabled (grey cross badge), 4 incompatible receiver (red no-entry badge).
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Colours of the set.
const QColor kFrame(0x37, 0x47, 0x4F);
const QColor kScreen(0x1E, 0x88, 0xE5);
const QColor kScreenOff(0x90, 0xA4, 0xAE);
const QColor kSignal(0x1E, 0x88, 0xE5);
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGrey(0x75, 0x75, 0x75);
const QColor kOrange(0xFB, 0x8C, 0x00);

// Everything is drawn in a 32 x 32 design space and scaled to the image size.
using Drawing = std::function<void(QPainter&)>;

void arrow(QPainter& p, QPointF tip, qreal size, const QColor& fill) {
    QPainterPath path;
    const qreal k = size / 26.0;
    const QPointF pts[] = {{0, 0}, {0, 22}, {5, 17}, {9, 26}, {13, 24}, {9, 15}, {16, 15}};
    path.moveTo(tip + pts[0] * k);
    for (int i = 1; i < 7; ++i)
        path.lineTo(tip + pts[i] * k);
    path.closeSubpath();
    p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

void badge(QPainter& p, const QColor& colour, bool cross) {
    const QPointF c(24, 24);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(colour);
    p.drawEllipse(c, 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    if (cross) {
        p.drawLine(c + QPointF(-3.2, -3.2), c + QPointF(3.2, 3.2));
        p.drawLine(c + QPointF(-3.2, 3.2), c + QPointF(3.2, -3.2));
    } else {
        p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
    }
}

void monitor(QPainter& p, const QColor& screen) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFrame);
    p.drawRoundedRect(QRectF(1, 3, 30, 21), 2.5, 2.5);
    p.drawRect(QRectF(13, 24, 6, 4));
    p.drawRoundedRect(QRectF(8, 27.5, 16, 3), 1.2, 1.2);
    p.setBrush(screen);
    p.drawRect(QRectF(3.5, 5.5, 25, 16));
}

void signalArcs(QPainter& p, int count) {
    const QPointF c(18, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(kSignal);
    p.drawEllipse(c, 2.2, 2.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSignal, 2.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= count; ++i) {
        const qreal r = 2.0 + 5.5 * i;
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 5 * 16, 80 * 16);
    }
}

struct Icon {
    const char* name;
    Drawing draw;
};

const Icon kIcons[] = {
    {"VXR_0",
     [](QPainter& p) {
         monitor(p, kScreen);
         arrow(p, {12, 7}, 13, Qt::white);
     }},
    {"VXR_1",
     [](QPainter& p) {
         monitor(p, kScreen);
         arrow(p, {9, 7}, 13, Qt::white);
         p.setPen(QPen(Qt::white, 1.5));
         p.setBrush(kGreen);
         p.drawEllipse(QPointF(23.5, 15.5), 4.5, 4.5);
     }},
    {"VXR_2",
     [](QPainter& p) {
         monitor(p, kScreen);
         arrow(p, {7, 7}, 13, Qt::white);
         arrow(p, {18, 8}, 12, kOrange);
     }},
    {"VXR_3",
     [](QPainter& p) {
         monitor(p, kScreenOff);
         arrow(p, {8, 7}, 13, Qt::white);
         badge(p, kRed, false);
     }},
    {"VXC_0",
     [](QPainter& p) {
         arrow(p, {7, 2}, 27, Qt::white);
     }},
    {"VXC_1",
     [](QPainter& p) {
         arrow(p, {4, 1}, 24, Qt::white);
         signalArcs(p, 1);
     }},
    {"VXC_2",
     [](QPainter& p) {
         arrow(p, {4, 1}, 24, Qt::white);
         signalArcs(p, 2);
     }},
    {"VXC_3",
     [](QPainter& p) {
         arrow(p, {4, 1}, 24, QColor(0xE0, 0xE0, 0xE0));
         badge(p, kGrey, true);
     }},
    {"VXC_4",
     [](QPainter& p) {
         arrow(p, {4, 1}, 24, Qt::white);
         badge(p, kRed, false);
     }},
};

// At 16 x 16 pixels smooth shapes blur, so the small set is drawn pixel by pixel.
// '.' transparent, k outline, w white, F monitor frame, B screen, S switched-off screen,
// G green, O orange, R red, g grey, l light grey, b signal blue.
QColor paletteColour(char c) {
    switch (c) {
        case 'k':
            return Qt::black;
        case 'w':
            return Qt::white;
        case 'F':
            return kFrame;
        case 'B':
            return kScreen;
        case 'S':
            return kScreenOff;
        case 'G':
            return kGreen;
        case 'O':
            return kOrange;
        case 'R':
            return kRed;
        case 'g':
            return kGrey;
        case 'l':
            return QColor(0xE0, 0xE0, 0xE0);
        case 'b':
            return kSignal;
        default:
            return Qt::transparent;
    }
}

// Badges of 8 x 8 pixels laid over the bottom-right corner; '.' keeps what is below.
const char* const kNoEntryBadge[8] = {
    "..wwww..", ".wRRRRw.", "wRRRRRRw", "wRwwwwRw", "wRwwwwRw", "wRRRRRRw", ".wRRRRw.", "..wwww..",
};
const char* const kCrossBadge[8] = {
    "..wwww..", ".wggggw.", "wgwggwgw", "wggwwggw", "wggwwggw", "wgwggwgw", ".wggggw.", "..wwww..",
};

struct PixelIcon {
    const char* name;
    const char* rows[16];
    const char* const* badge;
};

#define VX_MONITOR_TOP ".FFFFFFFFFFFFFF."
#define VX_MONITOR_BOTTOM                                                           \
    ".FFFFFFFFFFFFFF.", "......FFFF......", "......FFFF......", "...FFFFFFFFFF...", \
        "................"
#define VX_ARROW_TOP                                                                \
    "k...............", "kk..............", "kwk.............", "kwwk............", \
        "kwwwk...........", "kwwwwk..........", "kwwwwwk.........", "kwwwwwwk........"

const PixelIcon kPixelIcons[] = {
    {"VXR_0",
     {"................", VX_MONITOR_TOP, ".FBBBkBBBBBBBBF.", ".FBBBkkBBBBBBBF.",
      ".FBBBkwkBBBBBBF.", ".FBBBkwwkBBBBBF.", ".FBBBkwwwkBBBBF.", ".FBBBkwwwwkBBBF.",
      ".FBBBkwwkkkBBBF.", ".FBBBkwkBBBBBBF.", ".FBBBkkBBBBBBBF.", VX_MONITOR_BOTTOM},
     nullptr},
    {"VXR_1",
     {"................", VX_MONITOR_TOP, ".FBkBBBBBBBBBBF.", ".FBkkBBBBBBBBBF.",
      ".FBkwkBBBBBBBBF.", ".FBkwwkBBBwwBBF.", ".FBkwwwkBwGGwBF.", ".FBkwwwwkwGGwBF.",
      ".FBkwwkkkBwwBBF.", ".FBkwkBBBBBBBBF.", ".FBkkBBBBBBBBBF.", VX_MONITOR_BOTTOM},
     nullptr},
    {"VXR_2",
     {"................", VX_MONITOR_TOP, ".FkBBBBBBBBBBBF.", ".FkkBBBBkBBBBBF.",
      ".FkwkBBBkkBBBBF.", ".FkwwkBBkOkBBBF.", ".FkwwwkBkOOkBBF.", ".FkwwwwkkOOOkBF.",
      ".FkwwkkkkOOOOkF.", ".FkwkBBBkOOkkkF.", ".FkkBBBBkOkBBBF.", VX_MONITOR_BOTTOM},
     nullptr},
    {"VXR_3",
     {"................", VX_MONITOR_TOP, ".FSkSSSSSSSSSSF.", ".FSkkSSSSSSSSSF.",
      ".FSkwkSSSSSSSSF.", ".FSkwwkSSSSSSSF.", ".FSkwwwkSSSSSSF.", ".FSkwwwwkSSSSSF.",
      ".FSkwwkkkSSSSSF.", ".FSkwkSSSSSSSSF.", ".FSkkSSSSSSSSSF.", VX_MONITOR_BOTTOM},
     kNoEntryBadge},
    {"VXC_0",
     {"...k............", "...kk...........", "...kwk..........", "...kwwk.........",
      "...kwwwk........", "...kwwwwk.......", "...kwwwwwk......", "...kwwwwwwk.....",
      "...kwwwwwwwk....", "...kwwwwwwwwk...", "...kwwwwwkkkkk..", "...kwwkwwk......",
      "...kwk.kwwk.....", "...kk..kwwk.....", "...k....kwwk....", ".........kkk...."},
     nullptr},
    {"VXC_1",
     {VX_ARROW_TOP, "kwwwwkkkk.......", "kwkkwk..........", "kk..kwk.bbb.....", "k...kwk....b....",
      ".....kk.....b...", "............b...", "........bb...b..", "........bb...b.."},
     nullptr},
    {"VXC_2",
     {"k...............", "kk..............", "kwk.............", "kwwk............",
      "kwwwk......bbb..", "kwwwwk........b.", "kwwwwwk........b", "kwwwwwwk.......b",
      "kwwwwkkkk.......", "kwkkwk.........b", "kk..kwk.bbb....b", "k...kwk....b....",
      ".....kk.....b..b", "............b..b", "........bb...b..", "........bb...b.."},
     nullptr},
    {"VXC_3",
     {"k...............", "kk..............", "klk.............", "kllk............",
      "klllk...........", "kllllk..........", "klllllk.........", "kllllllk........",
      "kllllkkkk.......", "klkklk..........", "kk..klk.........", "k...klk.........",
      ".....kk.........", "................", "................", "................"},
     kCrossBadge},
    {"VXC_4",
     {VX_ARROW_TOP, "kwwwwkkkk.......", "kwkkwk..........", "kk..kwk.........", "k...kwk.........",
      ".....kk.........", "................", "................", "................"},
     kNoEntryBadge},
};

#undef VX_MONITOR_TOP
#undef VX_MONITOR_BOTTOM
#undef VX_ARROW_TOP

const PixelIcon* pixelIcon(const char* name) {
    for (const PixelIcon& p : kPixelIcons)
        if (std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

bool render(const Icon& icon, int size, const QString& path) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    if (const PixelIcon* p = size == 16 ? pixelIcon(icon.name) : nullptr) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16 && p->rows[y][x]; ++x)
                img.setPixelColor(x, y, paletteColour(p->rows[y][x]));
        if (p->badge)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (p->badge[y][x] != '.')
                        img.setPixelColor(8 + x, 8 + y, paletteColour(p->badge[y][x]));
        return img.save(path, "PNG");
    }
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        icon.draw(p);
    }
    return img.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 32}) {
        const QString dir = out + "/" + QString::number(size);
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
            return 1;
        }
        for (const Icon& icon : kIcons) {
            const QString file = dir + "/" + icon.name + ".png";
            if (!render(icon, size, file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
