// The shipped language files and manuals, read through the program's own loader. The tables
// below list every text number each program fetches, what kind of text it is and which
// placeholders the program fills in: the programs rely on exactly these, in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "shared/FTLanguage.h"

namespace fs = std::filesystem;

namespace {

// How a program uses a text.
enum class Use {
    Text,     // fetched whole (messages, titles, list entries): no hint marker allowed
    Caption,  // a control's caption by its tag: may name a hint with "{HINT}n"
    Hint,     // a tool tip named by a caption's hint marker
};

// A run of text numbers first..last of one use. Placeholders lists the "%s" ("s"), "%d" ("d")
// and "%ver" ("v") the program fills in, in order; every text of the run takes the same.
struct TextRun {
    int first;
    int last;
    Use use;
    const char* placeholders = "";
};

const std::vector<TextRun> kReceiverTexts = {
    // message box captions: question, information, warning, error
    {1, 4, Use::Text},
    // settings and update questions and messages
    {50, 61, Use::Text},
    {62, 65, Use::Text, "s"},  // versions: portable update, needed sender, new sender version
    {66, 66, Use::Text},
    {68, 68, Use::Text},       // virtual machine notice
    {81, 81, Use::Text, "s"},  // second receiver at an address
    {200, 200, Use::Text},     // "do not show again" check box
    {300, 306, Use::Text},     // check-box dialog buttons
    {307, 309, Use::Caption},  // Defaults, Apply, "No, later"
    {400, 402, Use::Text},     // settings title, "Check now" at rest and while checking
    {403, 419, Use::Caption},  // settings pages: network, online updates (list 408..412), proxy
    {420, 422, Use::Text},     // language list entry, portable title addition, program title
    {423, 425, Use::Hint},
    {426, 427, Use::Caption},
    {428, 429, Use::Hint},
    {430, 434, Use::Caption},  // settings page tree
    {601, 601, Use::Text, "d"},
    {602, 602, Use::Text, "sd"},
    {603, 603, Use::Text, "d"},
    {604, 604, Use::Text},
    {650, 651, Use::Text},       // update balloons
    {700, 704, Use::Text},       // update kinds
    {720, 724, Use::Text, "v"},  // update notice per kind
    {740, 744, Use::Text},       // explanation per kind
    {760, 763, Use::Caption},    // update dialogs
    {800, 803, Use::Caption},    // cursor options dialog
    {804, 804, Use::Text},       // its "none" entry
    {811, 811, Use::Caption},
    {900, 909, Use::Caption},  // tray menu
    {932, 932, Use::Caption},
    {1150, 1150, Use::Caption},  // About box
    {1160, 1160, Use::Caption},  // control panel
    {1161, 1162, Use::Text},     // its list headers
    {1163, 1164, Use::Caption},
    {1165, 1167, Use::Hint},
    {1168, 1170, Use::Caption},
};

const std::vector<TextRun> kSenderTexts = {
    {1, 4, Use::Text},           {50, 62, Use::Text},  // versions, updates, settings messages
    {64, 64, Use::Text},                               // first-connection hint: screen edge line
    {65, 65, Use::Text, "s"},                          // first-connection hint: hotkey line
    {66, 66, Use::Text},         {68, 69, Use::Text},         {200, 200, Use::Text},
    {300, 306, Use::Text},       {307, 308, Use::Caption},    {400, 400, Use::Text},
    {401, 405, Use::Caption},                               // settings page tree
    {420, 420, Use::Caption},    {421, 421, Use::Text},     // language list entry
    {422, 423, Use::Caption},    {440, 452, Use::Caption},  // remote cursor and darkening controls
    {470, 477, Use::Caption},                               // network page
    {490, 498, Use::Caption},                               // expert page
    {510, 511, Use::Text},  // portable title addition, program title
    {600, 602, Use::Text},  // tray tip
    {603, 604, Use::Text, "sd"}, {605, 605, Use::Text, "s"},  {606, 606, Use::Text},
    {607, 607, Use::Text, "s"},  {608, 608, Use::Text, "sd"}, {609, 609, Use::Text},
    {650, 651, Use::Text},       {690, 691, Use::Text, "s"},  // darkened screen
    {692, 692, Use::Text},       {800, 803, Use::Caption},    {804, 804, Use::Text},
    {900, 906, Use::Caption},                              // tray menu
    {1150, 1150, Use::Caption},  {1200, 1219, Use::Text},  // key names
    {1250, 1252, Use::Text},                               // mouse button names
};

struct TextSpec {
    Use use;
    std::string placeholders;
};

std::map<int, TextSpec> expand(const std::vector<TextRun>& runs) {
    std::map<int, TextSpec> out;
    for (const TextRun& r : runs)
        for (int n = r.first; n <= r.last; ++n) {
            EXPECT_FALSE(out.count(n)) << "text " << n << " listed twice";
            out[n] = {r.use, r.placeholders};
        }
    return out;
}

fs::path repoRoot() {
    // This file lies in tests/unit/lang below the repository root.
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The placeholders a program would fill in ("s", "d", "v" for "%ver"), in order; a "%" that
// starts none of them (nor "%%" or "%appname%") is reported through stray.
std::string placeholdersOf(const std::string& text, std::string& stray) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        if (text.compare(i, 9, "%appname%") == 0) {
            i += 8;
        } else if (text.compare(i, 2, "%%") == 0) {
            i += 1;
        } else if (text.compare(i, 4, "%ver") == 0) {
            out += 'v';
            i += 3;
        } else if (text.compare(i, 2, "%s") == 0 || text.compare(i, 2, "%d") == 0) {
            out += text[i + 1];
            i += 1;
        } else {
            stray = text.substr(i, 10);
        }
    }
    return out;
}

bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2)
                return false;
        i += len;
    }
    return true;
}

// The number of an entry line ("<digits>=" after optional blanks); -1 for any other line.
int entryNumber(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == digits || i - digits > 9)
        return -1;
    const int number = std::stoi(line.substr(digits, i - digits));
    i = line.find_first_not_of(" \t", i);
    return i != std::string::npos && line[i] == '=' ? number : -1;
}

// The values of every attribute written as prefix + value + '"' in html (prefix ends in '"').
std::vector<std::string> attributeValues(const std::string& html, const std::string& prefix) {
    std::vector<std::string> out;
    for (size_t pos = html.find(prefix); pos != std::string::npos;
         pos = html.find(prefix, pos + 1)) {
        const size_t start = pos + prefix.size();
        const size_t end = html.find('"', start);
        if (end == std::string::npos)
            break;
        out.push_back(html.substr(start, end - start));
    }
    return out;
}

struct ProgramFile {
    const char* fileName;
    const std::vector<TextRun>* runs;
};

void PrintTo(const ProgramFile& p, std::ostream* os) {
    *os << p.fileName;
}

class LanguageFile : public ::testing::TestWithParam<ProgramFile> {
  protected:
    void SetUp() override {
        path_ = repoRoot() / "lang" / GetParam().fileName;
        ASSERT_TRUE(fs::is_regular_file(path_)) << path_;
        content_ = readFile(path_);
        raw_ = vx::ParseLanguageFileText(content_);
        spec_ = expand(*GetParam().runs);
        lang_.SetErrorHandler([this](const std::string& m) { errors_.push_back(m); });
        lang_.SetSource(path_.string());
        ASSERT_TRUE(lang_.GetInstance());
        ASSERT_TRUE(errors_.empty()) << errors_.front();
    }

    // Raw text number n of language index li ("" and false when missing).
    bool rawText(int li, int n, std::string& out) const {
        const auto list = vx::ParseLanguageList(lang_.LangStr());
        const auto it = raw_.find(list.at(static_cast<size_t>(li)).base + n);
        if (it == raw_.end())
            return false;
        out = it->second;
        return true;
    }

    fs::path path_;
    std::string content_;
    std::unordered_map<int, std::string> raw_;
    std::map<int, TextSpec> spec_;
    std::vector<std::string> errors_;
    vx::TFTLanguage lang_;
};

TEST_P(LanguageFile, ListsEnglishAndGermanWithSeparateNumberBlocks) {
    const auto list = vx::ParseLanguageList(lang_.LangStr());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(lang_.LanguageCount(), 2);
    EXPECT_EQ(list[0].name, "English");
    EXPECT_EQ(list[0].langNum, 9);
    EXPECT_EQ(list[1].name, "Deutsch");
    EXPECT_EQ(list[1].langNum, 7);
    EXPECT_EQ(lang_.IndexOfLangID(9), 0);
    EXPECT_EQ(lang_.IndexOfLangID(7), 1);
    const int highest = spec_.rbegin()->first;
    for (const auto& e : list) {
        EXPECT_TRUE(e.baseValid);
        EXPECT_GT(e.base, 0);
    }
    // The blocks must not overlap, or one language would read the other's texts.
    EXPECT_GT(std::max(list[0].base, list[1].base), std::min(list[0].base, list[1].base) + highest);
}

TEST_P(LanguageFile, EveryLineIsACommentOrAnEntryAndNoNumberRepeats) {
    std::istringstream in(content_);
    std::string line;
    std::set<int> seen;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line[first] == ';')
            continue;
        const int number = entryNumber(line);
        ASSERT_GE(number, 0) << "line " << lineNo << ": " << line;
        EXPECT_TRUE(seen.insert(number).second)
            << "line " << lineNo << " repeats number " << number;
    }
    EXPECT_TRUE(validUtf8(content_));
}

TEST_P(LanguageFile, HoldsExactlyTheProgramsTextsInBothLanguages) {
    const auto list = vx::ParseLanguageList(lang_.LangStr());
    std::set<int> expected{0};
    for (const auto& e : list)
        for (const auto& [n, s] : spec_)
            expected.insert(e.base + n);
    for (const auto& [number, text] : raw_)
        EXPECT_TRUE(expected.count(number)) << "entry " << number << " is no text of the program";
    for (int li = 0; li < 2; ++li) {
        lang_.SetCurrentLanguage(li);
        for (const auto& [n, s] : spec_) {
            EXPECT_TRUE(lang_.HasText(n)) << list[li].name << " text " << n << " missing";
            EXPECT_FALSE(lang_.TranslateStr(n).empty()) << list[li].name << " text " << n;
            EXPECT_FALSE(lang_.GetCaption(n, "").empty()) << list[li].name << " text " << n;
        }
    }
}

TEST_P(LanguageFile, PlaceholdersMatchWhatTheProgramFillsIn) {
    const auto list = vx::ParseLanguageList(lang_.LangStr());
    for (int li = 0; li < 2; ++li)
        for (const auto& [n, s] : spec_) {
            std::string text, stray;
            if (!rawText(li, n, text))
                continue;  // reported by the completeness test
            EXPECT_EQ(placeholdersOf(text, stray), s.placeholders)
                << list[li].name << " text " << n << ": " << text;
            EXPECT_EQ(stray, "") << list[li].name << " text " << n << ": stray percent sign";
        }
}

TEST_P(LanguageFile, TextsHoldNoRawLineBreaksOrControlCharacters) {
    for (const auto& [number, text] : raw_)
        for (char c : text)
            EXPECT_GE(static_cast<unsigned char>(c), 0x20u)
                << "entry " << number << " holds character " << static_cast<int>(c);
}

TEST_P(LanguageFile, HintMarkersNameToolTipsOfTheSameLanguage) {
    const auto list = vx::ParseLanguageList(lang_.LangStr());
    for (int li = 0; li < 2; ++li) {
        lang_.SetCurrentLanguage(li);
        std::set<int> referenced;
        for (const auto& [n, s] : spec_) {
            std::string text;
            if (!rawText(li, n, text))
                continue;
            const size_t mark = text.find("{HINT}");
            if (mark == std::string::npos)
                continue;
            EXPECT_EQ(s.use, Use::Caption)
                << list[li].name << " text " << n << " is fetched whole and must carry no hint";
            const std::string target = text.substr(mark + 6);
            ASSERT_FALSE(target.empty()) << list[li].name << " text " << n;
            ASSERT_EQ(target.find_first_not_of("0123456789"), std::string::npos)
                << list[li].name << " text " << n;
            const int h = std::stoi(target);
            ASSERT_TRUE(spec_.count(h)) << "hint " << h << " of text " << n;
            EXPECT_EQ(spec_.at(h).use, Use::Hint) << "hint " << h << " of text " << n;
            EXPECT_FALSE(lang_.GetHint(n).empty()) << list[li].name << " text " << n;
            EXPECT_EQ(lang_.GetCaption(n, "").find('{'), std::string::npos);
            referenced.insert(h);
        }
        for (const auto& [n, s] : spec_) {
            if (s.use == Use::Hint) {
                EXPECT_TRUE(referenced.count(n))
                    << list[li].name << " tool tip " << n << " is named by no caption";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, LanguageFile,
                         ::testing::Values(ProgramFile{vx::kReceiverLanguageFile, &kReceiverTexts},
                                           ProgramFile{vx::kSenderLanguageFile, &kSenderTexts}),
                         [](const ::testing::TestParamInfo<ProgramFile>& info) {
                             return info.param.runs == &kReceiverTexts ? std::string("Receiver")
                                                                       : std::string("Sender");
                         });

// The key-name and button-caption texts feed fixed tables: the sender's defaults apply until
// a language is loaded, so the English texts must read the same as those defaults.
TEST(SenderLanguageFile, EnglishKeyNamesMatchTheBuiltInWords) {
    vx::TFTLanguage lang((repoRoot() / "lang" / vx::kSenderLanguageFile).string());
    ASSERT_EQ(lang.CurrentLanguage(), 0);
    const std::vector<std::string> keys = {
        "BkSp", "Tab",   "Esc",  "Enter", "Space", "PgUp",  "PgDn", "End", "Home", "Left",
        "Up",   "Right", "Down", "Ins",   "Del",   "Shift", "Ctrl", "Alt", "Win",  "None"};
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lang.TranslateStr(1200 + static_cast<int>(i)), keys[i]) << 1200 + i;
    EXPECT_EQ(lang.TranslateStr(1250), "Left Mouse Button");
    EXPECT_EQ(lang.TranslateStr(1251), "Middle Mouse Button");
    EXPECT_EQ(lang.TranslateStr(1252), "Right Mouse Button");
    const std::vector<std::string> buttons = {"&Yes", "&No", "&OK", "&Cancel", "&All", "&Help"};
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(lang.TranslateStr(301 + static_cast<int>(i)), buttons[i]);
}

// Tokens come out as the program shows them: "#13" as a line break, the product name in place
// of "%appname%".
TEST(ReceiverLanguageFile, TokensAreProcessedWhenFetched) {
    vx::TFTLanguage lang((repoRoot() / "lang" / vx::kReceiverLanguageFile).string());
    for (int li = 0; li < lang.LanguageCount(); ++li) {
        lang.SetCurrentLanguage(li);
        const std::string text = lang.TranslateStr(58);
        EXPECT_NE(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.find("#13"), std::string::npos);
        EXPECT_NE(text.find("Vellox"), std::string::npos);
        EXPECT_EQ(text.find("%appname%"), std::string::npos);
    }
}

// Help opens docs/<language id>/manual.htm below the program folder, with the keyword as the
// anchor: each language of the files has its manual, and each keyword lands on a section.
class Manual : public ::testing::TestWithParam<int> {};

TEST_P(Manual, ExistsForTheLanguageIdAndHasEveryHelpAnchor) {
    vx::TFTLanguage lang((repoRoot() / "lang" / vx::kSenderLanguageFile).string());
    lang.SetCurrentLanguage(GetParam());
    const fs::path file = repoRoot() / "docs" / lang.CurLanguageIDStr() / "manual.htm";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::string html = readFile(file);
    EXPECT_TRUE(validUtf8(html));

    std::set<std::string> ids;
    for (const std::string& id : attributeValues(html, " id=\""))
        EXPECT_TRUE(ids.insert(id).second) << "anchor " << id << " twice";

    // The sender's help keywords (its menu, its settings pages) and the sections the
    // receiver's settings pages and control panel point to.
    for (const char* keyword :
         {"sender", "remotecursor", "sendernet", "misc", "receiver", "controlpanel", "settings",
          "receivernet", "proxy", "updates", "cursorlabel", "files"})
        EXPECT_TRUE(ids.count(keyword)) << file << " lacks anchor " << keyword;

    for (const std::string& target : attributeValues(html, "href=\"#"))
        EXPECT_TRUE(ids.count(target)) << "link to missing anchor #" << target;

    // The manual opens from disk without a network: nothing is loaded from elsewhere.
    for (const char* external : {"<script", "<link", "<img", "<iframe", "url(", "src="})
        EXPECT_EQ(html.find(external), std::string::npos) << external;
}

INSTANTIATE_TEST_SUITE_P(Languages, Manual, ::testing::Values(0, 1));

}  // namespace
