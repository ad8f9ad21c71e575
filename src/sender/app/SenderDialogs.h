// The sender's messages to the user and its calls into the desktop (open an address, start a
// program), behind one interface: the program shows real message boxes, tests answer them.
// Texts may hold carriage returns as line breaks.
#pragma once

#include <string>
#include <vector>

#include "shared/ui/CheckBoxDlg.h"

class QWidget;

namespace vx {

class SenderDialogs {
  public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Buttons { Ok, YesNo };

    virtual ~SenderDialogs() = default;
    // A modal message box without owner; returns mrOk, mrYes or mrNo. foreground: raise it
    // above other programs' windows.
    virtual int MessageBox(const std::string& caption, const std::string& text, Buttons buttons,
                           Icon icon, bool foreground) = 0;
    // An optional notice (ShowCheckBoxDlg with Checked false and no default button).
    virtual CheckBoxDlgResult CheckBoxNotice(const std::string& caption, const std::string& text,
                                             TDlgButtons buttons, const std::string& checkText) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    // Starts a program on its own; false when it could not be started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
};

// The real ones: Qt message boxes, the desktop's URL handler, detached processes.
class QtSenderDialogs : public SenderDialogs {
  public:
    int MessageBox(const std::string& caption, const std::string& text, Buttons buttons, Icon icon,
                   bool foreground) override;
    CheckBoxDlgResult CheckBoxNotice(const std::string& caption, const std::string& text,
                                     TDlgButtons buttons, const std::string& checkText) override;
    void OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
};

}  // namespace vx
