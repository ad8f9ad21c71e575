#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "shared/LocaleLanguage.h"

using namespace vx;

TEST(LocaleLanguage, PrimaryLanguageOfLocaleNames) {
    struct Case {
        const char* locale;
        int primary;
    } cases[] = {
        {"de_DE.UTF-8", 7},
        {"en_US.UTF-8", 9},
        {"en_GB", 9},
        {"fr", 12},
        {"fr_CA.utf8@euro", 12},
        {"pt_BR", 0x16},
        {"nb_NO.UTF-8", 0x14},
        {"DE_de", 7},
        {"fil_PH", 0x64},
        {"C", 0},
        {"POSIX", 0},
        {"C.UTF-8", 0},
        {"", 0},
        {"xx_YY", 0},
        {"_DE", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrimaryLanguageOfLocale(c.locale), c.primary) << c.locale;
}

TEST(LocaleLanguage, IdentifierFromTheEnvironment) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    } saved[] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LANG", {}}};
    for (auto& s : saved)
        if (const char* v = getenv(s.name))
            s.value = v;

    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "de_AT.UTF-8", 1);
    EXPECT_EQ(UserLocaleName(), "de_AT.UTF-8");
    EXPECT_EQ(LocaleLanguageIdHex(), "0407");
    setenv("LC_MESSAGES", "fr_FR", 1);
    EXPECT_EQ(LocaleLanguageIdHex(), "040C");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LocaleLanguageIdHex(), "");  // no language: callers take English

    for (const auto& s : saved)
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
}
