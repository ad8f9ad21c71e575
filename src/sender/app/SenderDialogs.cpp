#include "sender/app/SenderDialogs.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace vx {

namespace {

// Carriage returns are the texts' line breaks.
QString Lines(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

int QtSenderDialogs::MessageBox(const std::string& caption, const std::string& text,
                                Buttons buttons, Icon icon, bool foreground) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(Lines(text));
    switch (icon) {
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (foreground)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const int r = box.exec();
    if (buttons == Buttons::YesNo)
        return r == QMessageBox::Yes ? mrYes : mrNo;
    return mrOk;
}

CheckBoxDlgResult QtSenderDialogs::CheckBoxNotice(const std::string& caption,
                                                  const std::string& text, TDlgButtons buttons,
                                                  const std::string& checkText) {
    return ShowCheckBoxDlg(nullptr, QString::fromStdString(caption), QString::fromStdString(text),
                           false, dbNone, buttons, QString::fromStdString(checkText));
}

void QtSenderDialogs::OpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool QtSenderDialogs::StartProgram(const std::string& program,
                                   const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

}  // namespace vx
