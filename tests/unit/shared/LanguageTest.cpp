#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "shared/FTLanguage.h"
#include "shared/Shortcut.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class LanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "vxlang-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ResetShortcutNames();
    }
    std::string write(const std::string& content, const char* name = "vxslang.lng") {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    TFTLanguage::ErrorHandler recorder() {
        return [this](const std::string& m) { errors_.push_back(m); };
    }

    fs::path dir_;
    std::vector<std::string> errors_;
};

const char* const kTwoLanguages =
    "\xEF\xBB\xBF# Vellox sender texts\r\n"
    "0=English|1000:9;Deutsch|3000:7;\r\n"
    "1005=Five\r\n"
    "1040=Close{HINT}12\r\n"
    "1012=Closes#13the window\r\n"
    "1041 \t=About %appname%\r\n"
    "1042={HINT}12\r\n"
    "1043=Bad{HINT}x\r\n"
    "1044=Dangling{HINT}999\r\n"
    "2200=Rück\r\n"
    "2215=Umschalt\r\n"
    "2250=\r\n"
    "3005=Fünf\r\n"
    "  3040=Schließen\r\n"
    "; comment\r\n"
    "not an entry\r\n"
    "x=1\r\n"
    "-5=negative\r\n"
    "1005=Five again\r\n";

}  // namespace

TEST(LanguageList, Parsing) {
    struct Case {
        const char* list;
        std::vector<LanguageEntry> expected;
    } cases[] = {
        {"English|1000:9;", {{"English", 1000, 9, true}}},
        {"English|1000:9;Deutsch|3000:7;",
         {{"English", 1000, 9, true}, {"Deutsch", 3000, 7, true}}},
        {"English|1000:x;", {{"English", 1000, 9, true}}},
        {"English|x:7;", {{"English", 0, 7, false}}},
        {"English|1000:9", {}},  // no ";": not an entry
        {"English1000:9;", {}},  // no "|"
        {"", {}},
        {"garbage", {}},
        // Separators out of order: the entry is kept with what can be read.
        {"A:1|2;", {{"A:1", 0, 9, false}}},
        {"A|1;B:2;", {{"A", 0, 9, false}}},  // ":" after ";": base and number unreadable
        {"Français|2000:12;Next|", {{"Français", 2000, 12, true}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLanguageList(c.list), c.expected) << c.list;
}

TEST(LanguageTokens, Processing) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"one#13two", "one\rtwo"},
        {"end ##13", "end #13"},
        {"#13#13", "\r\r"},
        {"a###13", "a##13"},
        {"#1", "#1"},
        {"#", "#"},
        {"%appname% v1", "Vellox v1"},
        {"%APPNAME%", "%APPNAME%"},  // exact case only
        {"%appname%%appname%", "VelloxVellox"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessLanguageTokens(c.text, "Vellox"), c.expected) << c.text;
}

TEST_F(LanguageTest, TextsByNumber) {
    TFTLanguage lang(write(kTwoLanguages), recorder());
    EXPECT_TRUE(errors_.empty());
    ASSERT_TRUE(lang.GetInstance());
    EXPECT_EQ(lang.LangStr(), "English|1000:9;Deutsch|3000:7;");
    ASSERT_EQ(lang.LanguageCount(), 2);
    EXPECT_EQ(lang.CurrentLanguage(), 0);
    EXPECT_EQ(lang.TranslateStr(5), "Five again");  // the later line wins
    EXPECT_EQ(lang.TranslateStr(12), "Closes\rthe window");
    EXPECT_EQ(lang.TranslateStr(41), "About Vellox");
    EXPECT_EQ(lang.TranslateStr(40), "Close{HINT}12");
    EXPECT_EQ(lang.TranslateStr(6), "");  // missing text
    EXPECT_EQ(lang.GetCaption(40, "old"), "Close");
    EXPECT_EQ(lang.GetCaption(42, "old"), "old");  // empty caption before the marker
    EXPECT_EQ(lang.GetCaption(6, "old"), "old");
    EXPECT_EQ(lang.GetHint(40), "Closes\rthe window");
    EXPECT_EQ(lang.GetHint(41), "");  // no marker
    EXPECT_EQ(lang.GetHint(43), "");  // marker without a number
    EXPECT_EQ(lang.GetHint(44), "");  // the hint text does not exist
    EXPECT_TRUE(lang.HasText(5));
    EXPECT_FALSE(lang.HasText(6));
    lang.SetAppName("Other");
    EXPECT_EQ(lang.TranslateStr(41), "About Other");

    lang.SetCurrentLanguage(1);
    EXPECT_EQ(lang.TranslateStr(5), "Fünf");
    EXPECT_EQ(lang.GetCaption(40, "old"), "Schließen");
    EXPECT_EQ(lang.CurLanguageName(), "Deutsch");
    EXPECT_EQ(lang.CurLanguageID(), 7);
    EXPECT_EQ(lang.CurLanguageIDStr(), "07");
}

TEST_F(LanguageTest, LanguageSelection) {
    TFTLanguage lang(write("0=English|1000:9;Deutsch|3000:7;Español|5000:10;Lang12|7000:12;\n"));
    EXPECT_EQ(lang.IndexOfLangID(7), 1);
    EXPECT_EQ(lang.IndexOfLangID(99), -1);
    EXPECT_EQ(lang.LanguageById(2), "Español");
    EXPECT_EQ(lang.LanguageById(4), "");
    EXPECT_EQ(lang.LanguageById(-1), "");
    for (int bad : {4, -1, 100}) {
        lang.SetCurrentLanguage(bad);
        EXPECT_EQ(lang.CurrentLanguage(), 0) << bad;
    }
    lang.SetCurrentLanguage(3);
    EXPECT_EQ(lang.CurLanguageIDStr(), "0C");
    lang.SetCurrentLanguage(2);
    EXPECT_EQ(lang.CurLanguageIDStr(), "0A");
}

TEST_F(LanguageTest, SingleLanguageReadsFromItsBase) {
    TFTLanguage lang(write("0=English|1000:9;\n1005=five\n5=not this\n"));
    EXPECT_EQ(lang.LanguageCount(), 1);
    EXPECT_EQ(lang.TranslateStr(5), "five");
}

TEST_F(LanguageTest, NoFileOrNoLanguage) {
    TFTLanguage none;
    EXPECT_FALSE(none.GetInstance());
    EXPECT_EQ(none.CurrentLanguage(), -1);
    EXPECT_EQ(none.TranslateStr(5), "");
    EXPECT_EQ(none.GetCaption(5, "built-in"), "built-in");
    EXPECT_EQ(none.CurLanguageName(), "");
    EXPECT_EQ(none.CurLanguageID(), 9);
    EXPECT_EQ(none.CurLanguageIDStr(), "09");

    TFTLanguage missing((dir_ / "nothere.lng").string(), recorder());
    EXPECT_EQ(errors_, std::vector<std::string>{"Source Dll not Found!"});
    EXPECT_FALSE(missing.GetInstance());
    EXPECT_EQ(missing.TranslateStr(5), "");
    errors_.clear();
    TFTLanguage folder(dir_.string(), recorder());
    EXPECT_EQ(errors_, std::vector<std::string>{"Source Dll not Found!"});

    // A file without a list, or with a list of no entries, has no current language.
    for (const char* content : {"1005=x\n", "0=garbage\n1005=x\n", ""}) {
        TFTLanguage lang(write(content));
        EXPECT_TRUE(lang.GetInstance());
        EXPECT_EQ(lang.CurrentLanguage(), -1) << content;
        EXPECT_EQ(lang.LanguageCount(), 0);
        EXPECT_EQ(lang.CurLanguageName(), "");
        EXPECT_EQ(lang.TranslateStr(5), "");
        EXPECT_EQ(lang.GetCaption(5, "keep"), "keep");
    }
}

TEST_F(LanguageTest, MalformedFilesAndEntries) {
    errors_.clear();
    TFTLanguage lang(write("0=English|x:9;Deutsch|3000:y;Bad|:;\n5=base zero\n3005=drei\n"),
                     recorder());
    // One message per entry whose base number cannot be read; the entry stays with base 0.
    EXPECT_EQ(errors_,
              (std::vector<std::string>{"Error reading languages.", "Error reading languages."}));
    ASSERT_EQ(lang.LanguageCount(), 3);
    EXPECT_EQ(lang.TranslateStr(5), "base zero");
    lang.SetCurrentLanguage(1);
    EXPECT_EQ(lang.CurLanguageID(), 9);
    EXPECT_EQ(lang.TranslateStr(5), "drei");

    // Binary junk, huge numbers, lines without "=": nothing breaks, nothing is read.
    std::string junk = "0=A|1:9;\n";
    for (int i = 0; i < 256; ++i)
        junk += static_cast<char>(i);
    junk += "\n99999999999999999999=overflow\n2147483647=max\n=empty number\n1=";
    TFTLanguage odd(write(junk));
    EXPECT_EQ(odd.LanguageCount(), 1);
    EXPECT_EQ(odd.TranslateStr(0), "");  // text 1 is empty
    EXPECT_EQ(odd.TranslateStr(2147483646), "max");
    EXPECT_EQ(odd.TranslateStr(2147483647), "");  // beyond the numbering
    EXPECT_EQ(odd.TranslateStr(-2147483647 - 1), "");
}

TEST_F(LanguageTest, SourceChangeReplacesEverything) {
    TFTLanguage lang(write("0=English|1000:9;Deutsch|3000:7;\n1005=five\n3005=fünf\n"));
    lang.SetCurrentLanguage(1);
    lang.SetSource(write("0=Français|100:12;\n105=cinq\n", "other.lng"));
    EXPECT_EQ(lang.LanguageCount(), 1);
    EXPECT_EQ(lang.CurrentLanguage(), 0);
    EXPECT_EQ(lang.TranslateStr(5), "cinq");
    lang.SetSource("");
    EXPECT_FALSE(lang.GetInstance());
    EXPECT_EQ(lang.LanguageCount(), 0);
    EXPECT_EQ(lang.TranslateStr(5), "");
}

TEST_F(LanguageTest, ExclusionsAndNoTransTag) {
    TFTLanguage lang;
    int a = 0, b = 0;
    lang.AddExclusion(&a);
    EXPECT_TRUE(lang.IsExcluded(&a));
    EXPECT_FALSE(lang.IsExcluded(&b));
    EXPECT_EQ(lang.NoTransTag(), 0);
    lang.SetNoTransTag(-1);
    EXPECT_EQ(lang.NoTransTag(), -1);
    errors_.clear();
    lang.SetErrorHandler(recorder());
    lang.ReportError(kErrReadingLanguageFile);
    EXPECT_EQ(errors_, std::vector<std::string>{"Error reading from language DLL."});
}

TEST_F(LanguageTest, ShortcutNamesComeFromTheLanguage) {
    TFTLanguage lang(write(kTwoLanguages));
    TranslateShortcutNames(lang);
    EXPECT_EQ(KeyNameTexts[0], "Rück");
    EXPECT_EQ(KeyNameTexts[kKeyNameShift], "Umschalt");
    EXPECT_EQ(KeyNameTexts[kKeyNameCtrl], "Ctrl");        // missing: keeps the built-in word
    EXPECT_EQ(MouseButtonNames[0], "Left Mouse Button");  // empty text: keeps the word
    EXPECT_EQ(ShortcutToText(0x0208), "Umschalt-Rück");
}
