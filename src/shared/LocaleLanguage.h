// The language of the user's locale as a language number of the language files (the primary
// language identifiers: 9 English, 7 German, 12 French, ...). The locale is the first set of
// LC_ALL, LC_MESSAGES and LANG, as the C library reads it ("de_DE.UTF-8", "pt_BR", "fr").
#pragma once

#include <string>

namespace vx {

// The primary language number of a locale name; 0 when the language is not known (also for
// "C" and "POSIX", which name no language).
int PrimaryLanguageOfLocale(const std::string& localeName);

// The locale name in effect for messages, "" when none is set.
std::string UserLocaleName();

// The user's locale language as a four-digit hexadecimal language identifier with the default
// sub-language ("0407" for German); "" when the locale names no known language, so that
// callers fall back to English (9).
std::string LocaleLanguageIdHex();

}  // namespace vx
