#include "sender/app/MenuTranslation.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

#include "shared/FTLanguage.h"

namespace vx {

void SetTag(QObject* object, int tag) {
    object->setProperty(kTagProperty, tag);
}

int TagOf(const QObject* object) {
    return object->property(kTagProperty).toInt();
}

void TranslateByTag(const TFTLanguage& language, QObject* root) {
    if (!language.GetInstance() || language.CurrentLanguage() < 0 || !root)
        return;
    const auto translate = [&](QAction* a) {
        const int tag = TagOf(a);
        if (tag == language.NoTransTag() || language.IsExcluded(a))
            return;
        a->setText(QString::fromStdString(language.GetCaption(tag, a->text().toStdString())));
    };
    if (auto* menu = qobject_cast<QMenu*>(root)) {
        for (QAction* a : menu->actions())
            translate(a);
    }
    for (QAction* a : root->findChildren<QAction*>())
        translate(a);
}

}  // namespace vx
