#include "receiver/app/QtRecvUserInterface.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "shared/ui/AboutBox.h"

namespace vx {

QtRecvUserInterface::QtRecvUserInterface(std::function<std::string(int)> textByNumber)
    : text_(std::move(textByNumber)) {}

QtRecvUserInterface::~QtRecvUserInterface() = default;

int QtRecvUserInterface::MessageBox(const QString& caption, const QString& text, Icon icon,
                                    TDlgButtons buttons) {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    switch (icon) {
        case Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    // The button captions follow the interface language (the check-box dialog's caption table).
    auto caption_of = [](TDlgButton b) { return DlgButtonCaptions()[static_cast<size_t>(b)]; };
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    if (buttons & DlgButtons({dbYes}))
        yes = box.addButton(caption_of(dbYes), QMessageBox::YesRole);
    if (buttons & DlgButtons({dbNo}))
        no = box.addButton(caption_of(dbNo), QMessageBox::NoRole);
    if (buttons & DlgButtons({dbOK}) || (!yes && !no))
        ok = box.addButton(caption_of(dbOK), QMessageBox::AcceptRole);
    box.setEscapeButton(no ? no : ok);
    // No owner window: bring it to the front of the desktop.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (yes && clicked == yes)
        return mrYes;
    if (no && clicked == no)
        return mrNo;
    if (ok && clicked == ok)
        return mrOk;
    return no ? mrNo : mrCancel;
}

CheckBoxDlgResult QtRecvUserInterface::CheckBoxDialog(const QString& caption, const QString& text,
                                                      TDlgButtons buttons,
                                                      const QString& checkText) {
    return ShowCheckBoxDlg(nullptr, caption, text, false, dbNone, buttons, checkText);
}

void QtRecvUserInterface::PopupMenu(QMenu& menu, const QPoint& pos) {
    menu.exec(pos);
}

void QtRecvUserInterface::ShowAbout(const QString& titleWithVersion) {
    if (TAbout::IsOpen())
        return;
    if (!about_)
        about_ = std::make_unique<TAbout>();
    about_->Translate(text_);
    about_->ShowAbout(titleWithVersion);
}

bool QtRecvUserInterface::DialogOpen() const {
    return TAbout::IsOpen();
}

void QtRecvUserInterface::CloseModalDialogs() {
    // QCoreApplication::quit does not leave the event loop of a modal dialog shown before the
    // program's own loop runs (a start-up notice); closing the dialog does.
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            break;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal())
            w->close();
}

}  // namespace vx
