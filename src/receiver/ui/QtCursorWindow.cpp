#include "receiver/ui/QtCursorWindow.h"

#include <QBitmap>
#include <QImage>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "shared/CursorResources.h"
#include "shared/ui/QtLabelPainter.h"

#if VX_HAVE_XCB
#include <xcb/xcb.h>
#include <QGuiApplication>
#endif

namespace vx {

namespace {

#if VX_HAVE_XCB
// Qt's own connection to the X server when the program runs on X11, else null.
xcb_connection_t* XcbConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The windows whose move waits for the end of this pass of the event loop.
std::vector<QtCursorSurface*>& PendingMoves() {
    static std::vector<QtCursorSurface*> pending;
    return pending;
}
#endif

}  // namespace

class QtCursorSurface::Widget : public QWidget {
  public:
    Widget()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setWindowTitle(QStringLiteral("Vellox cursor"));
        // The native window exists from the start: the registry knows it by its id.
        id = static_cast<WindowId>(winId());
    }

    // Draws the picture into an image on the key colour and cuts every pixel that kept the
    // key colour out of the window's shape.
    void render() {
        dirty = false;
        const Size sz = picture.clientSize;
        if (sz.width <= 0 || sz.height <= 0)
            return;
        const TColor key = picture.keyColor;
        const QRgb keyRgb = qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                                 static_cast<int>((key >> 16) & 0xFF));
        QImage img(sz.width, sz.height, QImage::Format_RGB32);
        img.fill(keyRgb);
        {
            QPainter p(&img);
            if (const CursorImage* a = picture.arrow;
                a && !a->empty() &&
                a->pixels.size() >=
                    static_cast<size_t>(a->width) * static_cast<size_t>(a->height)) {
                const QImage arrow(reinterpret_cast<const uchar*>(a->pixels.data()), a->width,
                                   a->height, a->width * 4, QImage::Format_ARGB32);
                p.drawImage(0, 0, arrow);
            }
            QtLabelPainter::PaintLabel(p, picture.labelRect, picture.corner, picture.label);
        }
        image = img;
        // The window's shape: every pixel that is not the key colour (bit 1 = Qt::color1 =
        // part of the window).
        QImage bits(sz.width, sz.height, QImage::Format_MonoLSB);
        bits.setColorCount(2);
        bits.setColor(0, QColor(Qt::color0).rgb());
        bits.setColor(1, QColor(Qt::color1).rgb());
        bits.fill(0);
        for (int y = 0; y < sz.height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            uchar* out = bits.scanLine(y);
            for (int x = 0; x < sz.width; ++x)
                if ((line[x] & 0xFFFFFF) != (keyRgb & 0xFFFFFF))
                    out[x >> 3] |= static_cast<uchar>(1u << (x & 7));
        }
        const QBitmap shape = QBitmap::fromImage(bits);
        if (size() != QSize(sz.width, sz.height))
            setGeometry(corner->x, corner->y, sz.width, sz.height);
        setMask(shape);
        update();
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawImage(e->rect(), image, e->rect());
    }

    WindowId id = 0;
    const Point* corner = nullptr;  // where the surface last put the window
    CursorFrmPicture picture;
    QImage image;
    bool dirty = false;
    bool renderQueued = false;
};

QtCursorSurface::QtCursorSurface(Platform* platform)
    : platform_(platform), w_(std::make_unique<Widget>()) {
    w_->corner = &corner_;
    if (platform_)
        platform_->registerOwnWindow(w_->id);
}

QtCursorSurface::~QtCursorSurface() {
#if VX_HAVE_XCB
    if (movePending_) {
        auto& p = PendingMoves();
        p.erase(std::remove(p.begin(), p.end(), this), p.end());
    }
#endif
    if (platform_)
        platform_->unregisterOwnWindow(w_->id);
}

WindowId QtCursorSurface::windowId() const {
    return w_->id;
}

void QtCursorSurface::sendMove() {
#if VX_HAVE_XCB
    movePending_ = false;
    if (xcb_connection_t* c = XcbConnection()) {
        const uint32_t values[] = {static_cast<uint32_t>(corner_.x),
                                   static_cast<uint32_t>(corner_.y)};
        xcb_configure_window(c, static_cast<xcb_window_t>(w_->id),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
#endif
}

void QtCursorSurface::sendPendingMoves() {
#if VX_HAVE_XCB
    auto& p = PendingMoves();
    for (QtCursorSurface* s : p)
        s->sendMove();
    p.clear();
    if (xcb_connection_t* c = XcbConnection())
        xcb_flush(c);
#endif
}

void QtCursorSurface::moveTo(Point corner) {
    corner_ = corner;
#if VX_HAVE_XCB
    // A move is the one thing a cursor window does often (every pointer report of its sender).
    // The window goes to its latest place at the end of this pass of the event loop, with one
    // ConfigureWindow request for all the moves it got in the pass, and all windows' requests
    // in one write. When the X server falls behind, the messages pile up, a pass handles more
    // of them and the windows skip the places in between. (Qt's own path would also rewrite
    // the size hints and flush the connection on every move.) Qt learns the new place from the
    // server's ConfigureNotify; its own geometry calls (render) always pass corner_, so they
    // never put the window back to an older place.
    if (XcbConnection()) {
        if (!movePending_) {
            movePending_ = true;
            auto& p = PendingMoves();
            if (p.empty())
                QMetaObject::invokeMethod(qGuiApp, &QtCursorSurface::sendPendingMoves,
                                          Qt::QueuedConnection);
            p.push_back(this);
        }
    } else {
        w_->move(corner.x, corner.y);
    }
#else
    w_->move(corner.x, corner.y);
#endif
    // The window is not managed by the window manager, so a window of another program that is
    // raised later covers it. A moving cursor comes back on top now and then; raising on every
    // move would double the traffic to the X server (and wake the window manager each time).
    if (w_->isVisible()) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastRaise_ >= kRaiseEvery) {
            w_->raise();
            lastRaise_ = now;
        }
    }
}

void QtCursorSurface::setShown(bool shown) {
    if (shown == w_->isVisible())
        return;
    if (shown) {
        // Place, shape and size are right before the window first appears.
        if (movePending_)
            sendMove();
        if (w_->dirty)
            w_->render();
        w_->show();
        raiseToTop();
    } else {
        w_->hide();
    }
}

bool QtCursorSurface::shown() const {
    return w_->isVisible();
}

void QtCursorSurface::raiseToTop() {
    w_->raise();
    lastRaise_ = std::chrono::steady_clock::now();
}

void QtCursorSurface::setPicture(const CursorFrmPicture& picture) {
    w_->picture = picture;
    w_->dirty = true;
    // A property change comes in a group (name, colour, size, repaint); the window is drawn once
    // after the group, from the event loop. A hidden window is drawn when it is shown.
    if (!w_->isVisible() || w_->renderQueued)
        return;
    w_->renderQueued = true;
    QMetaObject::invokeMethod(
        w_.get(),
        [w = w_.get()] {
            w->renderQueued = false;
            if (w->dirty)
                w->render();
        },
        Qt::QueuedConnection);
}

void QtCursorSurface::redraw() {
    if (w_->dirty && w_->isVisible())
        w_->render();
    else
        w_->update();
}

void QtCursorSurface::post(std::function<void()> f) {
    // Dropped if the window goes away before the event loop comes to it.
    QMetaObject::invokeMethod(
        w_.get(), [f = std::move(f)] { f(); }, Qt::QueuedConnection);
}

QtCursorWindowFactory::QtCursorWindowFactory(Platform& platform, Clock& clock,
                                             const CursorResources& resources,
                                             CursorLabelPainter& painter, TLogger* log)
    : platform_(platform),
      clock_(clock),
      resources_(resources),
      painter_(painter),
      log_(log),
      noArrowText_(TCursorFrm::Shared{platform, clock}.noArrowText) {}

std::unique_ptr<CursorWindow> QtCursorWindowFactory::createCursorWindow() {
    TCursorFrm::Shared s{platform_, clock_};
    s.log = log_;
    s.measure = &painter_;
    s.arrow = &resources_.ArrowCopy();
    s.keyColor = resources_.TransparentKeyColor();
    s.screenDepth = resources_.ScreenColorDepth();
    s.noArrowText = noArrowText_;
    return std::make_unique<TCursorFrm>(s, std::make_unique<QtCursorSurface>(&platform_));
}

}  // namespace vx
