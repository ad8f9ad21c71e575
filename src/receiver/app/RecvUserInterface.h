// The receiver shell's user-interface side effects: message boxes, the check-box notices, the
// tray menu and the About box. The program implements them with Qt widgets
// (QtRecvUserInterface); tests give a recorder, so that the shell's decisions can be checked
// without anyone clicking.
#pragma once

#include <QPoint>
#include <QString>

#include "shared/ui/CheckBoxDlg.h"

class QMenu;

namespace vx {

class RecvUserInterface {
  public:
    enum class Icon { Error, Warning, Information, Question };

    virtual ~RecvUserInterface() = default;
    // A modal message box without owner, brought to the foreground; returns the ModalResult
    // of the pressed button (mrOk, mrYes, mrNo ...). buttons: DlgButtons({dbOK}) or
    // DlgButtons({dbYes, dbNo}).
    virtual int MessageBox(const QString& caption, const QString& text, Icon icon,
                           TDlgButtons buttons) = 0;
    // ShowCheckBoxDlg (unticked, no default button).
    virtual CheckBoxDlgResult CheckBoxDialog(const QString& caption, const QString& text,
                                             TDlgButtons buttons, const QString& checkText) = 0;
    // Shows the tray menu at a screen position and returns when it is closed.
    virtual void PopupMenu(QMenu& menu, const QPoint& pos) = 0;
    // The About box: translated, then shown modally unless one is open already.
    virtual void ShowAbout(const QString& titleWithVersion) = 0;
    // Whether one of the program's modal dialogs (About, settings, cursor options) is open.
    virtual bool DialogOpen() const = 0;
    // The program ends: every open menu, message box and dialog closes as cancelled, so that
    // the code waiting for it goes on and the program can end in order.
    virtual void CloseModalDialogs() = 0;
};

}  // namespace vx
