#include "shared/ui/TrayIconEx.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace vx {

namespace {

bool& noTrayReported() {
    static bool reported = false;
    return reported;
}

QSystemTrayIcon::MessageIcon messageIcon(TBalloonFlags f) {
    switch (f) {
        case bfInfo:
            return QSystemTrayIcon::Information;
        case bfWarning:
            return QSystemTrayIcon::Warning;
        case bfError:
            return QSystemTrayIcon::Critical;
        default:
            return QSystemTrayIcon::NoIcon;
    }
}

}  // namespace

bool NoTrayHostReported() {
    return noTrayReported();
}

TCustomTrayIconEx::TCustomTrayIconEx(QObject* owner)
    : QObject(owner),
      tray_(new QSystemTrayIcon(this)),
      animTimer_(new QTimer(this)),
      balloonTimer_(new QTimer(this)) {
    ReadModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    ReadCursorPos = [] { return QCursor::pos(); };
    TrayHostAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    animTimer_->setInterval(static_cast<int>(animateInterval_));
    connect(animTimer_, &QTimer::timeout, this, [this] { AnimateTick(); });
    balloonTimer_->setSingleShot(true);
    // A balloon whose time is up is gone: later changes do not bring it back.
    connect(balloonTimer_, &QTimer::timeout, this, [this] { BalloonHidden(); });
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { HandleActivation(r); });
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
        BalloonHidden();
        if (OnBalloonClick)
            OnBalloonClick();
    });
    // The tip starts as the application title.
    setHint(QGuiApplication::applicationDisplayName());
}

TCustomTrayIconEx::~TCustomTrayIconEx() {
    animTimer_->stop();
    tray_->hide();
}

void TCustomTrayIconEx::setVisible(bool v) {
    if (v) {
        if (!animate_ || currentIcon_.isNull())
            SetDefaultIcon();
        if (TrayHostAvailable && !TrayHostAvailable() && !noTrayReported()) {
            noTrayReported() = true;
            if (OnNoTrayHost)
                OnNoTrayHost();
        }
        visible_ = true;
        Refresh();
        tray_->show();
        if (animate_ && !icons_.isEmpty())
            animTimer_->start();
    } else {
        visible_ = false;
        tray_->hide();
        animTimer_->stop();
    }
}

QString TCustomTrayIconEx::ShellTip() const {
    QString tip = hint_.left(kMaxHint);
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tip.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return tip;
}

void TCustomTrayIconEx::setHint(const QString& s) {
    if (s == hint_ && tray_->toolTip() == ShellTip())
        return;
    hint_ = s;
    tray_->setToolTip(ShellTip());
}

void TCustomTrayIconEx::setIcon(const QIcon& i) {
    icon_ = i;
    currentIcon_ = i;
    Refresh();
}

void TCustomTrayIconEx::setIcons(const QList<QIcon>& frames) {
    icons_ = frames;
    if (icons_.isEmpty()) {
        animTimer_->stop();
        SetDefaultIcon();
    } else {
        loadFrame();
        Refresh();
    }
}

void TCustomTrayIconEx::loadFrame() {
    if (iconIndex_ >= 0 && iconIndex_ < icons_.size())
        currentIcon_ = icons_[iconIndex_];
}

void TCustomTrayIconEx::setIconIndex(int n) {
    iconIndex_ = n;
    if (!icons_.isEmpty())
        loadFrame();
    Refresh();
}

void TCustomTrayIconEx::setAnimate(bool b) {
    animate_ = b;
    if (icons_.isEmpty() || !visible_)
        return;
    if (b) {
        animTimer_->start();
    } else {
        animTimer_->stop();
        icon_ = currentIcon_;  // the frame shown last stays
    }
}

void TCustomTrayIconEx::setAnimateInterval(unsigned ms) {
    animateInterval_ = ms;
    animTimer_->setInterval(static_cast<int>(ms));
}

void TCustomTrayIconEx::AnimateTick() {
    if (OnAnimate)
        OnAnimate();
    if (!icons_.isEmpty()) {
        iconIndex_ = iconIndex_ < icons_.size() - 1 ? iconIndex_ + 1 : 0;
        loadFrame();
    }
    Refresh();
}

void TCustomTrayIconEx::setBalloonTitle(const QString& s) {
    if (s == balloonTitle_)
        return;
    balloonTitle_ = s;
    if (balloonShowing_)
        showBalloonNow();  // a showing balloon takes the new text
}

void TCustomTrayIconEx::setBalloonHint(const QString& s) {
    if (s == balloonHint_)
        return;
    balloonHint_ = s;
    if (balloonShowing_)
        showBalloonNow();
}

void TCustomTrayIconEx::ShowBalloonHint() {
    balloonShowing_ = true;
    showBalloonNow();
}

void TCustomTrayIconEx::showBalloonNow() {
    const QString title = balloonTitle_.left(kMaxBalloonTitle);
    const QString text = balloonHint_.left(kMaxBalloonHint);
    if (balloonFlags_ == bfUser && !balloonIcon_.isNull())
        tray_->showMessage(title, text, balloonIcon_, balloonTimeout_);
    else
        tray_->showMessage(title, text, messageIcon(balloonFlags_), balloonTimeout_);
    balloonTimer_->start(balloonTimeout_ > 0 ? balloonTimeout_ : 10000);
}

void TCustomTrayIconEx::BalloonHidden() {
    balloonShowing_ = false;
    balloonTimer_->stop();
}

void TCustomTrayIconEx::Refresh() {
    if (!currentIcon_.isNull())
        tray_->setIcon(currentIcon_);
}

void TCustomTrayIconEx::SetDefaultIcon() {
    currentIcon_ = icon_.isNull() ? QApplication::windowIcon() : icon_;
    Refresh();
}

void TCustomTrayIconEx::HandleActivation(QSystemTrayIcon::ActivationReason reason) {
    const Qt::KeyboardModifiers mods = ReadModifiers ? ReadModifiers() : Qt::NoModifier;
    const QPoint pos = ReadCursorPos ? ReadCursorPos() : QPoint();
    auto down = [&](TrayButton b) {
        if (OnMouseDown)
            OnMouseDown(b, mods, pos);
    };
    auto up = [&](TrayButton b) {
        if (OnMouseUp)
            OnMouseUp(b, mods, pos);
    };
    // The tray reports whole clicks; each becomes its press and release.
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            down(TrayButton::Left);
            leftPressed_ = true;
            if (leftPressed_ && OnClick) {
                OnClick();
                leftPressed_ = false;
            }
            up(TrayButton::Left);
            break;
        case QSystemTrayIcon::Context:
            down(TrayButton::Right);
            up(TrayButton::Right);
            if (popupMenu_) {
                if (QWidget* w = QApplication::activeWindow())
                    w->activateWindow();
                QCoreApplication::processEvents();
                popupMenu_->popup(pos);
            }
            break;
        case QSystemTrayIcon::MiddleClick:
            down(TrayButton::Middle);
            up(TrayButton::Middle);
            break;
        case QSystemTrayIcon::DoubleClick:
            if (OnDblClick)
                OnDblClick();
            break;
        default:
            break;
    }
}

}  // namespace vx
