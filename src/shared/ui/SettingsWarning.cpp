#include "shared/ui/SettingsWarning.h"

#include <QMessageBox>
#include <QString>

namespace vx {

void ShowSaveSettingsWarning(const std::function<std::string(int)>& textByNumber,
                             const std::string& reason) {
    const QString caption = QString::fromStdString(textByNumber(4));
    const QString text = QString::fromStdString(textByNumber(57)) + QLatin1Char('\n') +
                         QString::fromStdString(reason);
    QMessageBox::warning(nullptr, caption, text);
}

}  // namespace vx
