#include "shared/LocaleLanguage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

struct LanguageCode {
    const char* iso;  // ISO 639-1 (or 639-2 where there is no two-letter code)
    int primary;      // primary language identifier
};

// ISO language codes and their primary language identifiers.
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03},  {"zh", 0x04}, {"cs", 0x05},  {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09},  {"es", 0x0A}, {"fi", 0x0B},  {"fr", 0x0C},
    {"he", 0x0D}, {"iw", 0x0D}, {"hu", 0x0E},  {"is", 0x0F}, {"it", 0x10},  {"ja", 0x11},
    {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14},  {"nn", 0x14}, {"no", 0x14},  {"pl", 0x15},
    {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18},  {"ru", 0x19}, {"hr", 0x1A},  {"sr", 0x1A},
    {"bs", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C},  {"sv", 0x1D}, {"th", 0x1E},  {"tr", 0x1F},
    {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22},  {"be", 0x23}, {"sl", 0x24},  {"et", 0x25},
    {"lv", 0x26}, {"lt", 0x27}, {"tg", 0x28},  {"fa", 0x29}, {"vi", 0x2A},  {"hy", 0x2B},
    {"az", 0x2C}, {"eu", 0x2D}, {"mk", 0x2F},  {"af", 0x36}, {"ka", 0x37},  {"fo", 0x38},
    {"hi", 0x39}, {"mt", 0x3A}, {"ga", 0x3C},  {"ms", 0x3E}, {"kk", 0x3F},  {"ky", 0x40},
    {"sw", 0x41}, {"tk", 0x42}, {"uz", 0x43},  {"tt", 0x44}, {"bn", 0x45},  {"pa", 0x46},
    {"gu", 0x47}, {"or", 0x48}, {"ta", 0x49},  {"te", 0x4A}, {"kn", 0x4B},  {"ml", 0x4C},
    {"as", 0x4D}, {"mr", 0x4E}, {"sa", 0x4F},  {"mn", 0x50}, {"bo", 0x51},  {"cy", 0x52},
    {"km", 0x53}, {"lo", 0x54}, {"gl", 0x56},  {"si", 0x5B}, {"am", 0x5E},  {"ne", 0x61},
    {"fy", 0x62}, {"ps", 0x63}, {"fil", 0x64}, {"tl", 0x64}, {"ha", 0x68},  {"yo", 0x6A},
    {"xh", 0x34}, {"zu", 0x35}, {"lb", 0x6E},  {"kl", 0x6F}, {"ig", 0x70},  {"br", 0x7E},
    {"oc", 0x82}, {"co", 0x83}, {"gd", 0x91},  {"ku", 0x92}, {"ckb", 0x92},
};

}  // namespace

int PrimaryLanguageOfLocale(const std::string& localeName) {
    // "ll_CC.charset@modifier": the language is the leading letters.
    std::string lang;
    for (const char c : localeName) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto& l : kLanguages)
        if (lang == l.iso)
            return l.primary;
    return 0;
}

std::string UserLocaleName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return v;
    return "";
}

std::string LocaleLanguageIdHex() {
    const int primary = PrimaryLanguageOfLocale(UserLocaleName());
    if (primary == 0)
        return "";
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", (0x0400 | primary) & 0xFFFF);
    return buf;
}

}  // namespace vx
