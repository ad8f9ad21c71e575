#include "shared/ui/CheckBoxDlg.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "shared/ui/HelpButton.h"

namespace vx {

namespace {

// Layout constants at 96 dots per inch.
constexpr int kSideMargin = 27;
constexpr int kButtonSpacing = 6;
constexpr int kVerticalGap = 13;
constexpr int kButtonWidth = 75;
constexpr int kLabelWrapWidth = 500;
constexpr int kMinClientWidth = 350;
constexpr int kButtonHeight = 25;
constexpr int kLeft = 13;  // left edge of the label and the check box
constexpr int kTop = 13;   // top edge of the label

}  // namespace

std::array<QString, 7>& DlgButtonCaptions() {
    static std::array<QString, 7> captions = {QString(),
                                              QStringLiteral("&Yes"),
                                              QStringLiteral("&No"),
                                              QStringLiteral("&OK"),
                                              QStringLiteral("&Cancel"),
                                              QStringLiteral("&All"),
                                              QStringLiteral("&Help")};
    return captions;
}

void LoadDlgButtonCaptions(const std::function<std::string(int)>& textByNumber) {
    for (int i = 0; i < 7; ++i)
        DlgButtonCaptions()[static_cast<size_t>(i)] = QString::fromStdString(textByNumber(300 + i));
}

TCheckBoxDlg::TCheckBoxDlg(QWidget* owner, double scale) : QDialog(owner) {
    scale_ = scale > 0 ? scale : logicalDpiX() / 96.0;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    MessageLbl = new QLabel(this);
    MessageLbl->setTextFormat(Qt::PlainText);
    CheckBox = new QCheckBox(this);
    YesBtn = new QPushButton(this);
    NoBtn = new QPushButton(this);
    OkBtn = new QPushButton(this);
    CancelBtn = new QPushButton(this);
    AllBtn = new QPushButton(this);
    HelpBtn = new THelpButton(this);
    connect(YesBtn, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // "All" has no result of its own; "Help" opens the help and the dialog stays.

    // FormCreate
    for (int i = dbYes; i <= dbHelp; ++i) {
        QPushButton* b = Button(static_cast<TDlgButton>(i));
        b->setText(DlgButtonCaptions()[static_cast<size_t>(i)]);
        b->setAutoDefault(false);
        b->hide();
    }
    MessageLbl->move(px(kLeft), px(kTop));
    CheckBox->move(px(kLeft), px(kTop));
    setClientSize(px(kMinClientWidth), px(150));
    CheckBox->resize(width() - px(kSideMargin), CheckBox->sizeHint().height());
}

int TCheckBoxDlg::px(double v) const {
    return static_cast<int>(std::lround(v * scale_));
}

void TCheckBoxDlg::setClientSize(int w, int h) {
    setFixedSize(w, h);
}

QPushButton* TCheckBoxDlg::Button(TDlgButton b) const {
    switch (b) {
        case dbYes:
            return YesBtn;
        case dbNo:
            return NoBtn;
        case dbOK:
            return OkBtn;
        case dbCancel:
            return CancelBtn;
        case dbAll:
            return AllBtn;
        case dbHelp:
            return HelpBtn;
        default:
            return nullptr;
    }
}

void TCheckBoxDlg::SetLabel(const QString& text) {
    // The label first takes its one-line width.
    MessageLbl->setWordWrap(false);
    MessageLbl->setMinimumWidth(0);
    MessageLbl->setMaximumWidth(QWIDGETSIZE_MAX);
    // Texts joined with carriage returns (as the language texts are) break into lines.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    MessageLbl->setText(shown);
    MessageLbl->adjustSize();
    int clientWidth;
    if (MessageLbl->width() > px(kLabelWrapWidth)) {
        clientWidth = px(kLabelWrapWidth) + px(kSideMargin);
        MessageLbl->setWordWrap(true);
        MessageLbl->setFixedWidth(px(kLabelWrapWidth));
        MessageLbl->resize(px(kLabelWrapWidth), MessageLbl->heightForWidth(px(kLabelWrapWidth)));
    } else {
        clientWidth = std::max(px(kMinClientWidth), MessageLbl->width() + px(kSideMargin));
    }
    CheckBox->resize(clientWidth - px(kSideMargin), CheckBox->height());
    // The gaps between the rows are the unscaled 13 pixels; the allowance below is scaled.
    CheckBox->move(CheckBox->x(), MessageLbl->y() + MessageLbl->height() + kVerticalGap);
    const int buttonTop = CheckBox->y() + CheckBox->height() + kVerticalGap;
    for (int i = dbYes; i <= dbHelp; ++i) {
        QPushButton* b = Button(static_cast<TDlgButton>(i));
        b->setGeometry(b->x(), buttonTop, px(kButtonWidth), px(kButtonHeight));
    }
    setClientSize(clientWidth,
                  CheckBox->y() + CheckBox->height() + px(2 * kVerticalGap + kButtonHeight));
}

void TCheckBoxDlg::SetButtons(TDlgButtons buttons) {
    int n = 0;
    for (int i = dbYes; i <= dbHelp; ++i) {
        QPushButton* b = Button(static_cast<TDlgButton>(i));
        if (buttons & (1u << i)) {
            b->setText(DlgButtonCaptions()[static_cast<size_t>(i)]);
            b->show();
            ++n;
        }
    }
    const int needed = n * px(kButtonWidth) + (n + 1) * px(kButtonSpacing);
    if (width() < needed)
        setClientSize(needed, height());
    // Right-aligned, walked from Help down to Yes: on screen Yes, No, OK, Cancel, All, Help.
    int x = width() - px(kButtonWidth) - px(kButtonSpacing);
    for (int i = dbHelp; i >= dbYes; --i) {
        QPushButton* b = Button(static_cast<TDlgButton>(i));
        if (!b->isHidden()) {
            b->move(x, b->y());
            x -= px(kButtonWidth) + px(kButtonSpacing);
        }
    }
}

void TCheckBoxDlg::SetDefBtn(int button) {
    const int b = button % 128;
    for (int i = dbYes; i <= dbHelp; ++i)
        Button(static_cast<TDlgButton>(i))->setDefault(i == b);
}

void TCheckBoxDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    raise();
    activateWindow();
}

void TCheckBoxDlg::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // The cancel buttons: Cancel, else No; without either Esc does nothing.
        if (!CancelBtn->isHidden())
            done(mrCancel);
        else if (!NoBtn->isHidden())
            done(mrNo);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TCheckBoxDlg::reject() {
    done(mrCancel);
}

CheckBoxDlgResult ShowCheckBoxDlg(QWidget* owner, const QString& caption, const QString& text,
                                  bool checked, int defBtn, TDlgButtons buttons,
                                  const QString& checkText) {
    TCheckBoxDlg dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.SetLabel(text);
    dlg.CheckBox->setText(checkText);
    dlg.CheckBox->setChecked(checked);
    dlg.SetButtons(buttons);
    dlg.SetDefBtn(defBtn);
    CheckBoxDlgResult r;
    r.modalResult = dlg.exec();
    r.checked = dlg.CheckBox->isChecked();
    return r;
}

}  // namespace vx
