#include "shared/ui/StatusIconImages.h"

#include <QFile>

namespace vx {

QStringList StatusIconNames() {
    return {QStringLiteral("VXR_0"), QStringLiteral("VXR_1"), QStringLiteral("VXR_2"),
            QStringLiteral("VXR_3"), QStringLiteral("VXC_0"), QStringLiteral("VXC_1"),
            QStringLiteral("VXC_2"), QStringLiteral("VXC_3"), QStringLiteral("VXC_4")};
}

QIcon LoadStatusIcon(const QString& name) {
    if (!StatusIconNames().contains(name))
        return QIcon();
    QIcon icon;
    for (int size : {16, 32}) {
        const QString path = QStringLiteral(":/vx/status/%1/%2.png").arg(size).arg(name);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

}  // namespace vx
