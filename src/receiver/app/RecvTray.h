// The receiver's notification-area icon and its menu: the TTrayIconEx "Tray" with
// the status icons, and the popup menu whose items carry their language text numbers as tags.
// The menu is shown by the main form itself on every button release (TrayMouseUp), so it is
// not given to the icon as its popup menu.
#pragma once

#include <QMenu>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "shared/ui/TrayIconEx.h"

class QAction;

namespace vx {

class RecvTray : public QObject {
    Q_OBJECT
  public:
    explicit RecvTray(QObject* parent = nullptr);
    ~RecvTray() override;

    TTrayIconEx& Icon() { return *tray_; }
    QMenu& Menu() { return *menu_; }

    // Loads the named status icon ("VXR_0" .. "VXR_3"); an unknown or unreadable icon leaves
    // the icon as it is. Returns whether it changed.
    bool LoadIcon(const QString& name);
    // The name of the status icon shown last ("" before the first).
    QString IconName() const { return iconName_; }

    // The menu items, named as in the main form (tags in parentheses).
    QAction* About1;              // "&About" (900)
    QAction* Help1;               // "Help" (901)
    QAction* Disable1;            // "Allow remote cursors" (902), never shown; check mark only
    QAction* Changecursorlabel1;  // "Change cursor label" (905)
    QAction* ControlPanelitem;    // "Control Panel" (909)
    QAction* Preferences1;        // "&Settings" (906)
    QAction* Exit1;               // "&Exit" (907)

  private:
    std::unique_ptr<TTrayIconEx> tray_;
    std::unique_ptr<QMenu> menu_;
    QString iconName_;
};

}  // namespace vx
