// The programs' notification-area icon over QSystemTrayIcon: icon, tip text, animation,
// balloons and the popup menu, with the mouse events the program shells handle. Without a
// tray host (no notification area on the desktop) the icon cannot be seen; that is reported
// once through OnNoTrayHost.
#pragma once

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>

class QTimer;

namespace vx {

// The balloon's icon kind.
enum TBalloonFlags : int { bfNone = 0, bfInfo = 1, bfWarning = 2, bfError = 3, bfUser = 4 };
enum class TrayButton { Left, Right, Middle };

class TCustomTrayIconEx : public QObject {
    Q_OBJECT
  public:
    // What reaches the notification area.
    static constexpr int kMaxHint = 127;
    static constexpr int kMaxBalloonTitle = 63;
    static constexpr int kMaxBalloonHint = 255;

    explicit TCustomTrayIconEx(QObject* owner = nullptr);
    ~TCustomTrayIconEx() override;

    bool Visible() const { return visible_; }
    void setVisible(bool v);
    QString Hint() const { return hint_; }
    // Lines are separated by CR (as the programs build their hints).
    void setHint(const QString& s);
    QIcon Icon() const { return icon_; }
    void setIcon(const QIcon& i);
    QList<QIcon> Icons() const { return icons_; }
    void setIcons(const QList<QIcon>& frames);
    int IconIndex() const { return iconIndex_; }
    void setIconIndex(int n);
    bool Animate() const { return animate_; }
    void setAnimate(bool b);
    unsigned AnimateInterval() const { return animateInterval_; }
    void setAnimateInterval(unsigned ms);
    QMenu* PopupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    QString BalloonTitle() const { return balloonTitle_; }
    void setBalloonTitle(const QString& s);
    QString BalloonHint() const { return balloonHint_; }
    void setBalloonHint(const QString& s);
    int BalloonTimeout() const { return balloonTimeout_; }
    void setBalloonTimeout(int ms) { balloonTimeout_ = ms; }
    TBalloonFlags BalloonFlags() const { return balloonFlags_; }
    void setBalloonFlags(TBalloonFlags f) { balloonFlags_ = f; }
    QIcon BalloonIcon() const { return balloonIcon_; }
    void setBalloonIcon(const QIcon& i) { balloonIcon_ = i; }

    void ShowBalloonHint();
    void Refresh();
    void SetDefaultIcon();

    // Events. Shift states are the keyboard modifiers held at the time.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(TrayButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    std::function<void(TrayButton, Qt::KeyboardModifiers, QPoint)> OnMouseUp;
    std::function<void()> OnBalloonClick;
    std::function<void()> OnAnimate;
    // Called once per process when the icon is to be shown and the desktop has no tray host.
    std::function<void()> OnNoTrayHost;

    // What the notification area is given (tip with line breaks, cut to 127 characters) and
    // shows; also for tests.
    QString ShellTip() const;
    QIcon CurrentIcon() const { return currentIcon_; }
    // Whether a balloon is showing (until it is clicked or its time is up).
    bool BalloonShowing() const { return balloonShowing_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }

    // The balloon was closed or its time is up (also run by the balloon's timer): later
    // changes of its texts do not show it again.
    void BalloonHidden();
    // One step of the animation timer (public so tests need not wait for the timer).
    void AnimateTick();
    // The tray's activation as the mouse events above (public for tests).
    void HandleActivation(QSystemTrayIcon::ActivationReason reason);
    // The keyboard modifiers and the pointer position; tests replace them.
    std::function<Qt::KeyboardModifiers()> ReadModifiers;
    std::function<QPoint()> ReadCursorPos;
    // Whether the desktop has a tray host; tests replace it.
    std::function<bool()> TrayHostAvailable;

  private:
    void showBalloonNow();
    void loadFrame();

    QSystemTrayIcon* tray_;
    QTimer* animTimer_;
    QTimer* balloonTimer_;
    bool visible_ = false;
    QString hint_;
    QIcon icon_;
    QIcon currentIcon_;
    QList<QIcon> icons_;
    int iconIndex_ = 0;
    bool animate_ = false;
    unsigned animateInterval_ = 1000;
    QPointer<QMenu> popupMenu_;
    QString balloonTitle_;
    QString balloonHint_;
    int balloonTimeout_ = 10000;
    TBalloonFlags balloonFlags_ = bfNone;
    QIcon balloonIcon_;
    bool balloonShowing_ = false;
    bool leftPressed_ = false;
};

// The published form the main forms own (component name "Tray").
class TTrayIconEx : public TCustomTrayIconEx {
    Q_OBJECT
  public:
    using TCustomTrayIconEx::TCustomTrayIconEx;
};

// Whether the "no tray host" report was given in this process (it is given once).
bool NoTrayHostReported();

}  // namespace vx
