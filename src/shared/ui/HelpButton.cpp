#include "shared/ui/HelpButton.h"

namespace vx {

namespace {

std::function<void(const QString&)>& helpHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

}  // namespace

THelpButton::THelpButton(QWidget* parent) : THelpButton(QString(), parent) {}

THelpButton::THelpButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Connected here, before anyone else can connect: the help request runs first, then the
    // click's other receivers.
    connect(this, &QPushButton::clicked, this, [this] { RequestHelp(HelpKeyword); });
}

void THelpButton::SetHelpHandler(std::function<void(const QString&)> handler) {
    helpHandler() = std::move(handler);
}

void THelpButton::RequestHelp(const QString& keyword) {
    if (helpHandler())
        helpHandler()(keyword);
}

}  // namespace vx
