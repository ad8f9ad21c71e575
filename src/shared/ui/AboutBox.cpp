#include "shared/ui/AboutBox.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

bool& aboutOpen() {
    static bool open = false;
    return open;
}

}  // namespace

std::function<void(const QString&)>& TAbout::UrlOpener() {
    static std::function<void(const QString&)> opener = [](const QString& address) {
        QDesktopServices::openUrl(QUrl(address));
    };
    return opener;
}

bool TAbout::IsOpen() {
    return aboutOpen();
}

TAbout::TAbout(QWidget* parent, double scale) : QDialog(parent) {
    scale_ = scale > 0 ? scale : logicalDpiX() / 96.0;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About"));
    NameLabel = new QLabel(this);
    QFont bold = NameLabel->font();
    bold.setBold(true);
    NameLabel->setFont(bold);
    Line1Label = new QLabel(QStringLiteral("One shared desktop, a pointer for everyone."), this);
    Line2Label = new QLabel(QStringLiteral("Copyright \u00A9 the Vellox developers"), this);
    HomeLbl = new QLabel(QStringLiteral("Homepage:"), this);
    HyperLabel = new QLabel(QString::fromLatin1(kProductWebSite), this);
    HyperLabel->setTextFormat(Qt::PlainText);
    HyperLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    HyperLabel->setCursor(Qt::PointingHandCursor);
    HyperLabel->installEventFilter(this);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    int y = px(16);
    for (QLabel* l : {NameLabel, Line1Label, Line2Label, HomeLbl}) {
        l->adjustSize();
        l->move(px(16), y);
        y += l->height() + px(l == NameLabel ? 10 : 4);
    }
    HyperLabel->adjustSize();
    setFixedWidth(px(340));
}

int TAbout::px(double v) const {
    return static_cast<int>(std::lround(v * scale_));
}

void TAbout::Translate(const std::function<std::string(int)>& textByNumber) {
    auto text = [&](int n, const QString& fallback) {
        const QString t = QString::fromStdString(textByNumber ? textByNumber(n) : std::string());
        return t.isEmpty() ? fallback : t;
    };
    setWindowTitle(text(1150, QStringLiteral("About")));
    OkBtn->setText(text(303, QStringLiteral("&OK")));
}

void TAbout::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The link starts 6 pixels right of "Homepage:".
    HomeLbl->adjustSize();
    HyperLabel->adjustSize();
    HyperLabel->move(HomeLbl->x() + HomeLbl->width() + px(6), HomeLbl->y());
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == HyperLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (UrlOpener())
            UrlOpener()(HyperLabel->text());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TAbout::ShowAbout(const QString& titleWithVersion, const std::function<bool()>& blocked,
                       const std::function<void(bool)>& setTaskbarButton) {
    if (aboutOpen() || (blocked && blocked()))
        return false;
    aboutOpen() = true;
    if (setTaskbarButton)
        setTaskbarButton(true);
    NameLabel->setText(titleWithVersion);
    NameLabel->adjustSize();
    setFixedWidth(std::max(px(340), NameLabel->x() + NameLabel->width() + px(16)));
    const int okHeight = OkBtn->sizeHint().height();
    const int okTop = HomeLbl->y() + HomeLbl->height() + px(12);
    OkBtn->setGeometry(width() - px(16) - px(75), okTop, px(75), okHeight);
    setFixedHeight(HomeLbl->y() + HomeLbl->height() + okHeight + px(24));
    exec();
    if (setTaskbarButton)
        setTaskbarButton(false);
    aboutOpen() = false;
    return true;
}

}  // namespace vx
