// The About box both programs share: program title with version, two fixed lines, the
// product web site as a link, and OK. One box per program, created at start and reused.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace vx {

// The product web site the About box links to.
inline constexpr const char* kProductWebSite = "https://vellox.example.org/";

class TAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TAbout(QWidget* parent = nullptr, double scale = 0);

    // Caption text 1150 ("About"), OK text 303 ("&OK").
    void Translate(const std::function<std::string(int)>& textByNumber);

    // Shows the box modally, unless it is open already or blocked (another of the program's
    // dialogs is open). Around the showing the program's taskbar entry is made visible and
    // hidden again (setTaskbarButton may be empty). Returns whether the box was shown.
    bool ShowAbout(const QString& titleWithVersion, const std::function<bool()>& blocked = {},
                   const std::function<void(bool)>& setTaskbarButton = {});
    // The About-box-open mark (one per program).
    static bool IsOpen();

    // Opens an address in the desktop's browser; tests replace it.
    static std::function<void(const QString&)>& UrlOpener();

    QLabel* NameLabel;
    QLabel* Line1Label;
    QLabel* Line2Label;
    QLabel* HomeLbl;
    QLabel* HyperLabel;
    QPushButton* OkBtn;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int px(double v) const;
    double scale_;
};

}  // namespace vx
