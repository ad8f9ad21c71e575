// A push button that asks the application's help for its keyword before its ordinary click.
// The program shell installs the help handler (it opens the manual at the keyword's anchor).
#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

namespace vx {

class THelpButton : public QPushButton {
    Q_OBJECT
  public:
    explicit THelpButton(QWidget* parent = nullptr);
    THelpButton(const QString& text, QWidget* parent);

    QString HelpKeyword;

    // The process-wide help request (keyword may be empty).
    static void SetHelpHandler(std::function<void(const QString& keyword)> handler);
    static void RequestHelp(const QString& keyword);
};

}  // namespace vx
