#include "shared/ui/FormTranslator.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>
#include <QWidget>

#include <exception>

namespace vx {

namespace {

const void* key(const QObject* o) {
    return static_cast<const void*>(o);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString caption(const TFTLanguage& lang, int n, const QString& old) {
    return q(lang.GetCaption(n, old.toStdString()));
}

// A menu item's menu is the top of its parent chain; an excluded menu (or sub-menu) keeps the
// captions of all its items.
bool menuChainExcluded(const TFTLanguage& lang, const QObject* item) {
    for (const QObject* o = item->parent(); o; o = o->parent())
        if (lang.IsExcluded(key(o)))
            return true;
    return false;
}

void translateComponent(const TFTLanguage& lang, QObject* c) {
    auto* self = dynamic_cast<SelfTranslatingControl*>(c);
    const int tag = self ? self->HotkeyTag() : TagOf(c);
    if (tag == lang.NoTransTag() || lang.IsExcluded(key(c)))
        return;

    // The hint first: "caption{HINT}n" gives the control text n as its tool tip.
    auto* widget = qobject_cast<QWidget*>(c);
    const QString hint = q(lang.GetHint(tag));
    if (widget && !hint.isEmpty())
        widget->setToolTip(hint);

    if (auto* slider = qobject_cast<QAbstractSlider*>(c)) {
        if (hint.isEmpty())
            slider->setToolTip(caption(lang, tag, slider->toolTip()));
        return;
    }
    if (self) {
        self->RefreshTexts(lang);
        return;
    }
    if (auto* action = qobject_cast<QAction*>(c)) {
        if (!menuChainExcluded(lang, action))
            action->setText(caption(lang, tag, action->text()));
        return;
    }
    if (auto* menu = qobject_cast<QMenu*>(c)) {
        if (!menuChainExcluded(lang, menu))
            menu->setTitle(caption(lang, tag, menu->title()));
        return;
    }
    if (auto* fileDlg = qobject_cast<QFileDialog*>(c)) {
        fileDlg->setWindowTitle(caption(lang, tag, fileDlg->windowTitle()));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->setText(caption(lang, tag, edit->text()));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(c)) {
        label->setText(caption(lang, tag, label->text()));
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        button->setText(caption(lang, tag, button->text()));
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(c)) {
        group->setTitle(caption(lang, tag, group->title()));
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, caption(lang, tag + i, tabs->tabText(i)));
        return;
    }
    if (auto* list = qobject_cast<QListWidget*>(c)) {
        const int selected = list->currentRow();
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(caption(lang, tag + i, list->item(i)->text()));
        list->setCurrentRow(selected);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        const int selected = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, caption(lang, tag + i, combo->itemText(i)));
        combo->setCurrentIndex(selected);
        return;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(c)) {
        int index = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
            (*it)->setText(0, caption(lang, tag + index, (*it)->text(0)));
        return;
    }
}

// Each object before the objects it owns, in the order they were given to it.
void walk(const TFTLanguage& lang, QObject* owner) {
    // A copy: translating may not add or remove children, but the list must not change under us.
    const QObjectList children = owner->children();
    for (QObject* c : children) {
        translateComponent(lang, c);
        walk(lang, c);
    }
}

}  // namespace

void SetTag(QObject* component, int tag) {
    if (component)
        component->setProperty(kTagProperty, tag);
}

int TagOf(const QObject* component) {
    if (!component)
        return 0;
    const QVariant v = component->property(kTagProperty);
    bool ok = false;
    const int tag = v.toInt(&ok);
    return ok ? tag : 0;
}

void AddTranslationExclusion(TFTLanguage& lang, const QObject* component) {
    lang.AddExclusion(key(component));
}

bool IsTranslationExcluded(const TFTLanguage& lang, const QObject* component) {
    return lang.IsExcluded(key(component));
}

void TranslateForm(const TFTLanguage& lang, QObject* Target) {
    if (!Target || !lang.GetInstance() || lang.CurrentLanguage() < 0)
        return;
    try {
        auto* form = qobject_cast<QWidget*>(Target);
        if (form && form->isWindow()) {
            const int tag = TagOf(form);
            if (tag != lang.NoTransTag() && !lang.IsExcluded(key(form)))
                form->setWindowTitle(caption(lang, tag, form->windowTitle()));
        }
        walk(lang, Target);
    } catch (const std::exception&) {
        lang.ReportError(kErrReadingLanguageFile);
    }
}

}  // namespace vx
