#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "shared/ui/CheckBoxDlg.h"
#include "shared/ui/HelpButton.h"
#include "shared/ui/SettingsWarning.h"
#include "x11/dialogs/QtApp.h"

namespace vx {
namespace {

struct CheckBoxDlgFixture : ::testing::Test {
    void SetUp() override { test::TestApp(); }
};

std::vector<TDlgButton> visibleButtonsLeftToRight(const TCheckBoxDlg& d) {
    std::vector<std::pair<int, TDlgButton>> v;
    for (int i = dbYes; i <= dbHelp; ++i) {
        QPushButton* b = d.Button(static_cast<TDlgButton>(i));
        if (!b->isHidden())
            v.emplace_back(b->x(), static_cast<TDlgButton>(i));
    }
    std::sort(v.begin(), v.end());
    std::vector<TDlgButton> out;
    for (auto& p : v)
        out.push_back(p.second);
    return out;
}

TEST_F(CheckBoxDlgFixture, WidthFollowsTheMessage) {
    TCheckBoxDlg shortDlg(nullptr, 1.0);
    shortDlg.SetLabel("Notice");
    EXPECT_EQ(shortDlg.width(), 350);
    EXPECT_FALSE(shortDlg.MessageLbl->wordWrap());

    TCheckBoxDlg longDlg(nullptr, 1.0);
    const QString text = QString(
                             "This notice is long enough to be wider than five hundred "
                             "pixels on one line, so it has to wrap. ")
                             .repeated(3);
    longDlg.SetLabel(text);
    EXPECT_EQ(longDlg.width(), 527);
    EXPECT_EQ(longDlg.MessageLbl->width(), 500);
    EXPECT_TRUE(longDlg.MessageLbl->wordWrap());
    EXPECT_GT(longDlg.MessageLbl->height(), shortDlg.MessageLbl->height() * 2);
    // Rows: label, 13 pixels, check box, 13 pixels, buttons; 2 x 13 + 25 below the box.
    for (TCheckBoxDlg* d : {&shortDlg, &longDlg}) {
        EXPECT_EQ(d->CheckBox->y(), d->MessageLbl->y() + d->MessageLbl->height() + 13);
        EXPECT_EQ(d->OkBtn->y(), d->CheckBox->y() + d->CheckBox->height() + 13);
        EXPECT_EQ(d->height(), d->CheckBox->y() + d->CheckBox->height() + 51);
        EXPECT_EQ(d->CheckBox->width(), d->width() - 27);
    }
}

TEST_F(CheckBoxDlgFixture, CarriageReturnsBreakLines) {
    TCheckBoxDlg one(nullptr, 1.0), two(nullptr, 1.0);
    one.SetLabel("First line");
    two.SetLabel("First line\rSecond line");
    EXPECT_EQ(two.MessageLbl->text(), "First line\nSecond line");
    EXPECT_GT(two.MessageLbl->height(), one.MessageLbl->height());
}

TEST_F(CheckBoxDlgFixture, ButtonRows) {
    struct Case {
        TDlgButtons buttons;
        std::vector<TDlgButton> order;
        int width;
    } cases[] = {
        {DlgButtons({dbOK}), {dbOK}, 350},
        {DlgButtons({dbYes, dbNo}), {dbYes, dbNo}, 350},
        {DlgButtons({dbHelp, dbYes, dbCancel}), {dbYes, dbCancel, dbHelp}, 350},
        {DlgButtons({dbYes, dbNo, dbOK, dbCancel, dbAll, dbHelp}),
         {dbYes, dbNo, dbOK, dbCancel, dbAll, dbHelp},
         6 * 75 + 7 * 6},
    };
    EXPECT_EQ(DlgButtons({dbOK}), 8u);
    EXPECT_EQ(DlgButtons({dbYes, dbNo}), 6u);
    for (const Case& c : cases) {
        TCheckBoxDlg d(nullptr, 1.0);
        d.SetLabel("Hi");
        d.SetButtons(c.buttons);
        EXPECT_EQ(d.width(), c.width);
        const std::vector<TDlgButton> order = visibleButtonsLeftToRight(d);
        ASSERT_EQ(order, c.order);
        // Right-aligned, 6 pixels apart and from the right edge.
        int right = d.width() - 6;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            QPushButton* b = d.Button(*it);
            EXPECT_EQ(b->x() + b->width(), right);
            EXPECT_EQ(b->width(), 75);
            right = b->x() - 6;
        }
    }
}

TEST_F(CheckBoxDlgFixture, ScaledLayoutNeverAccumulates) {
    QRect first[3];
    for (int i = 0; i < 10; ++i) {
        TCheckBoxDlg d(nullptr, 1.25);
        d.SetLabel("A notice");
        d.SetButtons(DlgButtons({dbYes, dbNo}));
        const QRect now[3] = {d.geometry(), d.YesBtn->geometry(), d.NoBtn->geometry()};
        if (i == 0) {
            std::copy(now, now + 3, first);
            EXPECT_EQ(d.width(), 438);  // 350 at 120 dots per inch
            EXPECT_EQ(d.NoBtn->width(), 94);
        } else {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(now[k].size(), first[k].size()) << i;
            EXPECT_EQ(now[1].topLeft(), first[1].topLeft());
        }
    }
}

TEST_F(CheckBoxDlgFixture, DefaultButton) {
    TCheckBoxDlg d(nullptr, 1.0);
    d.SetButtons(DlgButtons({dbYes, dbNo}));
    d.SetDefBtn(0);
    for (int i = dbYes; i <= dbHelp; ++i)
        EXPECT_FALSE(d.Button(static_cast<TDlgButton>(i))->isDefault());
    d.SetDefBtn(128 + dbNo);  // taken modulo 128
    EXPECT_TRUE(d.NoBtn->isDefault());
    EXPECT_FALSE(d.YesBtn->isDefault());
}

TEST_F(CheckBoxDlgFixture, CaptionsComeFromTheLanguage) {
    const auto saved = DlgButtonCaptions();
    LoadDlgButtonCaptions([](int n) { return n == 301 ? std::string("&Ja") : std::string("x"); });
    TCheckBoxDlg d(nullptr, 1.0);
    d.SetButtons(DlgButtons({dbYes}));
    EXPECT_EQ(d.YesBtn->text(), "&Ja");
    DlgButtonCaptions() = saved;
    TCheckBoxDlg e(nullptr, 1.0);
    EXPECT_EQ(e.YesBtn->text(), "&Yes");
}

// Answers the next modal dialog once the event loop runs.
void answer(std::function<void(TCheckBoxDlg&)> act) {
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<TCheckBoxDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

void pressEsc(TCheckBoxDlg& d) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);
}

TEST_F(CheckBoxDlgFixture, ModalResults) {
    // Esc in a Yes/No notice answers No.
    answer(pressEsc);
    CheckBoxDlgResult r = ShowCheckBoxDlg(nullptr, "Vellox", "Search?", false, 0,
                                          DlgButtons({dbYes, dbNo}), "Do not show again");
    EXPECT_EQ(r.modalResult, mrNo);
    EXPECT_FALSE(r.checked);

    // Ticked and OK: the caller's show setting becomes false. Esc alone does not close it.
    bool showSetting = true;
    answer([](TCheckBoxDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Caption");
        EXPECT_EQ(d.CheckBox->text(), "Do not show again");
        pressEsc(d);
        EXPECT_TRUE(d.isVisible());
        d.CheckBox->setChecked(true);
        d.OkBtn->click();
    });
    r = ShowCheckBoxDlg(nullptr, "Caption", "Note", false, 0, DlgButtons({dbOK}),
                        "Do not show again");
    showSetting = !r.checked;
    EXPECT_EQ(r.modalResult, mrOk);
    EXPECT_FALSE(showSetting);

    // Closing the window gives Cancel; Help keeps the dialog open.
    QString helped = "-";
    THelpButton::SetHelpHandler([&](const QString& k) { helped = k; });
    answer([](TCheckBoxDlg& d) {
        d.HelpBtn->click();
        EXPECT_TRUE(d.isVisible());
        d.close();
    });
    r = ShowCheckBoxDlg(nullptr, "C", "T", true, 0, DlgButtons({dbYes, dbNo, dbHelp}), "x");
    EXPECT_EQ(r.modalResult, mrCancel);
    EXPECT_TRUE(r.checked);
    EXPECT_EQ(helped, "");
    THelpButton::SetHelpHandler(nullptr);
}

TEST_F(CheckBoxDlgFixture, HelpButtonAsksForHelpBeforeItsClick) {
    std::vector<QString> calls;
    THelpButton::SetHelpHandler([&](const QString& k) { calls.push_back("help:" + k); });
    THelpButton b;
    b.HelpKeyword = "sendernet";
    QObject::connect(&b, &QPushButton::clicked, [&] { calls.push_back("click"); });
    b.click();
    EXPECT_EQ(calls, (std::vector<QString>{"help:sendernet", "click"}));
    THelpButton::SetHelpHandler(nullptr);
}

TEST_F(CheckBoxDlgFixture, SaveWarningShowsTheReason) {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    ShowSaveSettingsWarning(
        [](int n) { return n == 4 ? std::string("Error") : std::string("Cannot save."); },
        "Cannot write \"/home/u/.config/Vellox/config.ini\": No space left on device");
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(text,
              "Cannot save.\nCannot write \"/home/u/.config/Vellox/config.ini\": No "
              "space left on device");
    EXPECT_EQ(icon, QMessageBox::Warning);
}

}  // namespace
}  // namespace vx
