// The one dialog for optional notices: a message, a check box ("do not show again") and a
// row of buttons. Layout constants are given at 96 dots per inch and scaled by the screen's
// resolution for each dialog afresh.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vx {

class THelpButton;

enum TDlgButton : int {
    dbNone = 0,
    dbYes = 1,
    dbNo = 2,
    dbOK = 3,
    dbCancel = 4,
    dbAll = 5,
    dbHelp = 6
};
// A set of buttons: bit i stands for button i ({OK} = 8, {Yes, No} = 6).
using TDlgButtons = unsigned;
constexpr TDlgButtons DlgButtons(std::initializer_list<TDlgButton> buttons) {
    TDlgButtons set = 0;
    for (TDlgButton b : buttons)
        set |= 1u << b;
    return set;
}

// Modal results of the dialogs.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The process-wide caption table, indexed by TDlgButton; entry 0 is empty.
std::array<QString, 7>& DlgButtonCaptions();
// The application shell loads the captions from the language texts 300..306.
void LoadDlgButtonCaptions(const std::function<std::string(int)>& textByNumber);

class TCheckBoxDlg : public QDialog {
    Q_OBJECT
  public:
    // scale: the dialog's pixels per inch / 96; 0 takes it from the screen.
    explicit TCheckBoxDlg(QWidget* owner = nullptr, double scale = 0);

    void SetLabel(const QString& text);
    void SetButtons(TDlgButtons buttons);
    // The value is taken modulo 128; 0 makes no button the default.
    void SetDefBtn(int button);

    QPushButton* Button(TDlgButton b) const;
    double Scale() const { return scale_; }

    QLabel* MessageLbl;
    QCheckBox* CheckBox;
    QPushButton* YesBtn;
    QPushButton* NoBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    QPushButton* AllBtn;
    THelpButton* HelpBtn;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Closing the window by its frame gives Cancel.
    void reject() override;

  private:
    int px(double v) const;
    void setClientSize(int w, int h);

    double scale_;
};

struct CheckBoxDlgResult {
    int modalResult = mrNone;
    bool checked = false;
};

// Shows a notice modally and returns its result and the tick state. Callers pass Checked =
// false, DefBtn = 0, {OK} or {Yes, No}, and text 200 as CheckText; afterwards the notice's
// show setting becomes "not checked".
CheckBoxDlgResult ShowCheckBoxDlg(QWidget* owner, const QString& caption, const QString& text,
                                  bool checked, int defBtn, TDlgButtons buttons,
                                  const QString& checkText);

}  // namespace vx
