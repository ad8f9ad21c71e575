// Whole-form translation by tag (TFTLanguage.Translate): a form and every object it
// owns are walked, and each object's tag is the number of its text in the language file.
// TFTLanguage itself is free of Qt; this is its Qt half, shared by both programs.
//
// The tag of an object is its dynamic property "vxTag" (SetTag / TagOf); an object without it
// has tag 0, which is the default "not translated" value (TFTLanguage::NoTransTag). What each
// kind of object gets, in this order (the first kind that applies wins, after the
// hint):
//   - every QWidget: the hint ("caption{HINT}n": text n) becomes its tool tip;
//   - QAbstractSlider (the track bar) without such a hint: tool tip := caption; nothing else;
//   - a SelfTranslatingControl (the visual hotkey editor): its own RefreshTexts;
//     its text number is its HotkeyTag instead of its tag;
//   - QAction (a menu item) whose menu chain is not excluded: text; QMenu (a sub-menu): title;
//   - QLineEdit: text; QLabel, QAbstractButton (buttons, check boxes, radio buttons), QGroupBox:
//     caption;
//   - QTabWidget: page i gets text tag + i;
//   - QListWidget, QComboBox: item i gets text tag + i, the selected index is kept;
//   - QTreeWidget: every node gets text tag + its absolute (pre-order) index;
//   - QFileDialog: title.
// The target itself, when it is a window (a form), gets its title from its tag.
#pragma once

#include <QObject>

#include "shared/FTLanguage.h"

namespace vx {

// The name of the dynamic property that holds an object's tag.
inline constexpr const char* kTagProperty = "vxTag";

void SetTag(QObject* component, int tag);
// The object's tag; 0 when it has none.
int TagOf(const QObject* component);

// A control that refreshes its own texts when its form is translated (the visual hotkey
// editor). Its text number is HotkeyTag(); it is skipped when that equals NoTransTag.
class SelfTranslatingControl {
  public:
    virtual ~SelfTranslatingControl() = default;
    virtual int HotkeyTag() const = 0;
    virtual void RefreshTexts(const TFTLanguage& lang) = 0;
};

// Marks an object as one that translation leaves alone (TFTLanguage::AddExclusion keyed by the
// QObject's identity; always pass objects through here so the keys match).
void AddTranslationExclusion(TFTLanguage& lang, const QObject* component);
bool IsTranslationExcluded(const TFTLanguage& lang, const QObject* component);

// Translate(Target): does nothing unless a language file is loaded, Target is given and there
// is a current language. Objects are visited in ownership order (depth first, each object
// before the objects it owns). A failure during the walk reports "Error reading from language
// DLL." through the language's error handler and ends the walk; texts already set stay.
void TranslateForm(const TFTLanguage& lang, QObject* Target);

}  // namespace vx
