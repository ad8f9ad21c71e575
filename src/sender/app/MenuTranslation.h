// Translation of the tray menu by tag: every action carries its text number in the property
// "tag" and gets its caption from the interface language (the built-in caption stays when the
// language has no text). Used until the shared whole-form translation is in place.
#pragma once

class QAction;
class QObject;

namespace vx {

class TFTLanguage;

constexpr const char* kTagProperty = "tag";

void SetTag(QObject* object, int tag);
int TagOf(const QObject* object);
// Translates the actions below `root` (menus and their actions).
void TranslateByTag(const TFTLanguage& language, QObject* root);

}  // namespace vx
