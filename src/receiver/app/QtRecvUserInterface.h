// The receiver's user-interface side effects with Qt widgets: message boxes without owner,
// brought to the foreground; the check-box notice; the tray menu; the About box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "receiver/app/RecvUserInterface.h"

namespace vx {

class TAbout;

class QtRecvUserInterface : public RecvUserInterface {
  public:
    // textByNumber: the interface language's texts (the About box is translated on showing).
    explicit QtRecvUserInterface(std::function<std::string(int)> textByNumber);
    ~QtRecvUserInterface() override;

    int MessageBox(const QString& caption, const QString& text, Icon icon,
                   TDlgButtons buttons) override;
    CheckBoxDlgResult CheckBoxDialog(const QString& caption, const QString& text,
                                     TDlgButtons buttons, const QString& checkText) override;
    void PopupMenu(QMenu& menu, const QPoint& pos) override;
    void ShowAbout(const QString& titleWithVersion) override;
    bool DialogOpen() const override;
    void CloseModalDialogs() override;

    void SetTextSource(std::function<std::string(int)> textByNumber) {
        text_ = std::move(textByNumber);
    }

  private:
    std::function<std::string(int)> text_;
    std::unique_ptr<TAbout> about_;
};

}  // namespace vx
