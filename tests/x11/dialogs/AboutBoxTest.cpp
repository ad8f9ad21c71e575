#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "shared/ui/AboutBox.h"
#include "x11/dialogs/QtApp.h"

namespace vx {
namespace {

TEST(AboutBox, OpensOnceAndLinksTheWebSite) {
    test::TestApp();
    TAbout about(nullptr, 1.0);
    about.Translate([](int n) { return n == 1150 ? std::string("Info") : std::string(); });
    EXPECT_EQ(about.windowTitle(), "Info");
    EXPECT_EQ(about.OkBtn->text(), "&OK");  // missing text: the built-in caption

    QString opened;
    TAbout::UrlOpener() = [&](const QString& a) { opened = a; };
    std::vector<bool> taskbar;
    bool secondShown = true;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(TAbout::IsOpen());
        EXPECT_EQ(about.NameLabel->text(), "Vellox Receiver v1.0.41");
        // The link starts 6 pixels right of "Homepage:".
        EXPECT_EQ(about.HyperLabel->x(), about.HomeLbl->x() + about.HomeLbl->width() + 6);
        EXPECT_EQ(about.height(),
                  about.HomeLbl->y() + about.HomeLbl->height() + about.OkBtn->height() + 24);
        secondShown = about.ShowAbout("again");  // a second About while one is open
        const QPointF at(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, at, about.HyperLabel->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(about.HyperLabel, &release);
        about.OkBtn->click();
    });
    EXPECT_TRUE(
        about.ShowAbout("Vellox Receiver v1.0.41", {}, [&](bool on) { taskbar.push_back(on); }));
    EXPECT_FALSE(secondShown);
    EXPECT_EQ(opened, QString::fromLatin1(kProductWebSite));
    EXPECT_EQ(taskbar, (std::vector<bool>{true, false}));
    EXPECT_FALSE(TAbout::IsOpen());

    // Blocked while the settings dialog is open.
    EXPECT_FALSE(about.ShowAbout("x", [] { return true; }));
}

}  // namespace
}  // namespace vx
