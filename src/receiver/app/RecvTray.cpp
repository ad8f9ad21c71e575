#include "receiver/app/RecvTray.h"

#include <QAction>

#include "shared/ui/FormTranslator.h"
#include "shared/ui/StatusIconImages.h"

namespace vx {

namespace {
QAction* item(QMenu& menu, const char* caption, int tag) {
    QAction* a = menu.addAction(QString::fromUtf8(caption));
    SetTag(a, tag);
    return a;
}
}  // namespace

RecvTray::RecvTray(QObject* parent)
    : QObject(parent),
      tray_(std::make_unique<TTrayIconEx>(this)),
      menu_(std::make_unique<QMenu>()) {
    tray_->setObjectName(QStringLiteral("Tray"));
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    About1 = item(*menu_, "&About", 900);
    Help1 = item(*menu_, "Help", 901);
    menu_->addSeparator();
    Disable1 = item(*menu_, "Allow remote cursors", 902);
    Disable1->setCheckable(true);
    Disable1->setChecked(true);
    Disable1->setVisible(false);
    menu_->addSeparator();
    Changecursorlabel1 = item(*menu_, "Change cursor label", 905);
    ControlPanelitem = item(*menu_, "Control Panel", 909);
    Preferences1 = item(*menu_, "&Settings", 906);
    menu_->addSeparator();
    Exit1 = item(*menu_, "&Exit", 907);
}

RecvTray::~RecvTray() = default;

bool RecvTray::LoadIcon(const QString& name) {
    const QIcon icon = LoadStatusIcon(name);
    if (icon.isNull())
        return false;
    iconName_ = name;
    tray_->setIcon(icon);
    return true;
}

}  // namespace vx
