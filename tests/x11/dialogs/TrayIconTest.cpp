#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPixmap>

#include "shared/ui/StatusIconImages.h"
#include "shared/ui/TrayIconEx.h"
#include "x11/dialogs/QtApp.h"

namespace vx {
namespace {

struct TrayFixture : ::testing::Test {
    void SetUp() override { test::TestApp(); }
};

QIcon solid(QColor c) {
    QPixmap p(16, 16);
    p.fill(c);
    return QIcon(p);
}

QRgb colourOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

TEST_F(TrayFixture, HintIsCutAndBrokenIntoLines) {
    TTrayIconEx tray;
    tray.setHint("Vellox Receiver v1.0.41\rListening");
    EXPECT_EQ(tray.ShellTip(), "Vellox Receiver v1.0.41\nListening");
    EXPECT_EQ(tray.TrayIcon()->toolTip(), tray.ShellTip());
    tray.setHint(QString(200, 'x'));
    EXPECT_EQ(tray.ShellTip(), QString(127, 'x'));
    EXPECT_EQ(tray.Hint().size(), 200);
    tray.setHint("");
    EXPECT_EQ(tray.TrayIcon()->toolTip(), "");
}

TEST_F(TrayFixture, AnimationCyclesTheFrames) {
    TTrayIconEx tray;
    tray.TrayHostAvailable = [] { return true; };
    tray.setIcons({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
    tray.setAnimate(true);
    tray.setVisible(true);
    int animated = 0;
    tray.OnAnimate = [&] { ++animated; };
    std::vector<int> frames{tray.IconIndex()};
    for (int i = 0; i < 4; ++i) {
        tray.AnimateTick();
        frames.push_back(tray.IconIndex());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(animated, 4);
    EXPECT_EQ(colourOf(tray.CurrentIcon()), QColor(Qt::green).rgb());
    tray.setAnimate(false);  // the frame shown last becomes the icon
    EXPECT_EQ(colourOf(tray.Icon()), QColor(Qt::green).rgb());
    tray.setIconIndex(2);
    EXPECT_EQ(colourOf(tray.CurrentIcon()), QColor(Qt::blue).rgb());
}

TEST_F(TrayFixture, IconAndDefaultIcon) {
    TTrayIconEx tray;
    tray.setIcon(solid(Qt::yellow));
    EXPECT_EQ(colourOf(tray.CurrentIcon()), QColor(Qt::yellow).rgb());
    EXPECT_EQ(colourOf(tray.TrayIcon()->icon()), QColor(Qt::yellow).rgb());
    tray.setIcons({solid(Qt::red)});
    EXPECT_EQ(colourOf(tray.CurrentIcon()), QColor(Qt::red).rgb());
    tray.setIcons({});  // the list removed: back to Icon
    EXPECT_EQ(colourOf(tray.CurrentIcon()), QColor(Qt::yellow).rgb());
}

TEST_F(TrayFixture, MouseEvents) {
    TTrayIconEx tray;
    std::vector<std::string> seen;
    tray.ReadModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    tray.ReadCursorPos = [] { return QPoint(100, 700); };
    auto name = [](TrayButton b) {
        return b == TrayButton::Left ? "left" : b == TrayButton::Right ? "right" : "middle";
    };
    tray.OnMouseDown = [&](TrayButton b, Qt::KeyboardModifiers m, QPoint p) {
        EXPECT_EQ(m, Qt::ControlModifier);
        EXPECT_EQ(p, QPoint(100, 700));
        seen.push_back(std::string("down ") + name(b));
    };
    tray.OnMouseUp = [&](TrayButton b, Qt::KeyboardModifiers, QPoint) {
        seen.push_back(std::string("up ") + name(b));
    };
    tray.OnClick = [&] { seen.push_back("click"); };
    tray.OnDblClick = [&] { seen.push_back("dblclick"); };
    tray.HandleActivation(QSystemTrayIcon::Trigger);
    tray.HandleActivation(QSystemTrayIcon::MiddleClick);
    tray.HandleActivation(QSystemTrayIcon::DoubleClick);
    tray.HandleActivation(QSystemTrayIcon::Context);
    EXPECT_EQ(seen, (std::vector<std::string>{"down left", "click", "up left", "down middle",
                                              "up middle", "dblclick", "down right", "up right"}));

    // With a popup menu a right click pops it up at the pointer.
    QMenu menu;
    menu.addAction("&About");
    tray.setPopupMenu(&menu);
    tray.HandleActivation(QSystemTrayIcon::Context);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(menu.geometry().contains(QPoint(101, 701)) ||
                menu.geometry().topLeft() != QPoint(0, 0));
    menu.hide();
}

TEST_F(TrayFixture, BalloonThatTimedOutDoesNotReturn) {
    TTrayIconEx tray;
    tray.setBalloonTitle("Vellox Sender v1.0.41");
    tray.setBalloonHint("Downloading the update");
    tray.setBalloonTimeout(2000);
    tray.setBalloonFlags(bfUser);  // without a balloon icon: shown without a custom icon
    tray.ShowBalloonHint();
    EXPECT_TRUE(tray.BalloonShowing());
    tray.BalloonHidden();  // time is up
    tray.setBalloonHint("Another text");
    tray.setHint("changed");
    EXPECT_FALSE(tray.BalloonShowing());

    int clicks = 0;
    tray.OnBalloonClick = [&] { ++clicks; };
    tray.ShowBalloonHint();
    emit tray.TrayIcon()->messageClicked();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tray.BalloonShowing());
}

TEST_F(TrayFixture, NoTrayHostIsReportedOnce) {
    int reports = 0;
    TTrayIconEx first, second;
    for (TTrayIconEx* t : {&first, &second}) {
        t->TrayHostAvailable = [] { return false; };
        t->OnNoTrayHost = [&] { ++reports; };
    }
    first.setVisible(true);
    first.setVisible(false);
    first.setVisible(true);
    second.setVisible(true);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(NoTrayHostReported());
    EXPECT_TRUE(first.Visible());
}

TEST_F(TrayFixture, StatusIconsAreEmbeddedInBothSizes) {
    for (const QString& name : StatusIconNames()) {
        const QIcon icon = LoadStatusIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16))) << name.toStdString();
        EXPECT_TRUE(sizes.contains(QSize(32, 32))) << name.toStdString();
        for (int size : {16, 32}) {
            const QImage img = icon.pixmap(size, size).toImage();
            EXPECT_EQ(img.size(), QSize(size, size));
            int opaque = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    opaque += qAlpha(img.pixel(x, y)) > 128;
            EXPECT_GT(opaque, size * size / 8) << name.toStdString() << " " << size;
        }
    }
    // The frames differ from each other.
    const QStringList names = StatusIconNames();
    for (int a = 0; a < names.size(); ++a)
        for (int b = a + 1; b < names.size(); ++b)
            EXPECT_NE(LoadStatusIcon(names[a]).pixmap(32, 32).toImage(),
                      LoadStatusIcon(names[b]).pixmap(32, 32).toImage())
                << names[a].toStdString() << " " << names[b].toStdString();
    EXPECT_TRUE(LoadStatusIcon("VXR_4").isNull());
    EXPECT_TRUE(LoadStatusIcon("").isNull());
}

}  // namespace
}  // namespace vx
