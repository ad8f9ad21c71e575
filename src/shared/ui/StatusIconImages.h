// The status icons of the tray programs ("VXR_0".."VXR_3", "VXC_0".."VXC_4"), each a 16 x 16
// and a 32 x 32 image in the resources of vx_shared_ui.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace vx {

// The icon of that name with both sizes; a null icon for a name that is not one of them
// (the tray then keeps the icon it has).
QIcon LoadStatusIcon(const QString& name);
QStringList StatusIconNames();

}  // namespace vx
