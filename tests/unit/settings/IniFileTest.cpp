#include <gtest/gtest.h>

#include "shared/IniFile.h"

namespace vx {
namespace {

std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(IniFile, KeepsEverythingItDoesNotTouch) {
    const std::string text =
        "; written by hand\n"
        "\n"
        "[General]\n"
        "AllowRemoteCursors=1\n"
        "# a comment inside\n"
        "Unknown = some value \n"
        "\n"
        "[OtherTool]\n"
        "Key=Value=with=equals\n"
        "just a line\n";
    IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(ini.Serialize(), text.substr(0, text.find("Unknown")) + "Unknown=some value\n" +
                                   text.substr(text.find("\n\n[OtherTool]") + 1));
    EXPECT_EQ(ini.ReadString("othertool", "KEY", ""), "Value=with=equals");
    EXPECT_EQ(ini.ReadString("General", "Unknown", ""), "some value");
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"General", "OtherTool"}));
}

TEST(IniFile, WritesUpdateInPlaceAndAppendNewKeysAfterTheSectionsLastKey) {
    IniFile ini = IniFile::Parse("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ini.WriteInteger("a", "X", 5);
    ini.WriteString("A", "z", "new");
    ini.WriteBool("C", "flag", true);
    EXPECT_EQ(ini.Serialize(), "[A]\r\nx=5\r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nflag=1\r\n");
}

TEST(IniFile, ALineBreakInAValueCannotAddKeysOrSections) {
    IniFile ini;
    ini.WriteString("Mouse", "Name", "Bob\r\n[General]\nBlockSettings=1");
    const std::string out = ini.Serialize();
    IniFile back = IniFile::Parse(out);
    EXPECT_FALSE(back.HasSection("General"));
    EXPECT_EQ(back.Keys("Mouse"), std::vector<std::string>{"Name"});
}

TEST(IniFile, DeleteKeyAndDuplicates) {
    IniFile ini = IniFile::Parse("[S]\na=1\na=2\nb=3\n");
    EXPECT_EQ(ini.ReadInteger("S", "a", 0), 1);  // the first of duplicates counts
    ini.DeleteKey("S", "b");
    EXPECT_FALSE(ini.HasKey("S", "b"));
    EXPECT_EQ(ini.Serialize(), "[S]\na=1\na=2\n");
}

TEST(IniFile, IntegerAndBooleanValues) {
    struct Case {
        const char* text;
        int expected;  // with default -7
    } cases[] = {
        {"42", 42},
        {" -13 ", -13},
        {"+5", 5},
        {"$FF", 255},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"2147483648", -7},
        {"12abc", -7},
        {"", -7},
        {"abc", -7},
        {"1.5", -7},
        {"0x", -7},
        {"--1", -7},
        {"99999999999999999999", -7},
    };
    for (const Case& c : cases) {
        IniFile ini = IniFile::Parse(std::string("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", -7), c.expected) << "'" << c.text << "'";
    }
    IniFile ini = IniFile::Parse("[S]\nt=1\nf=0\nn=-3\nbad=yes\n");
    EXPECT_TRUE(ini.ReadBool("S", "t", false));
    EXPECT_FALSE(ini.ReadBool("S", "f", true));
    EXPECT_TRUE(ini.ReadBool("S", "n", false));   // any integer other than 0
    EXPECT_TRUE(ini.ReadBool("S", "bad", true));  // unreadable: the default
    EXPECT_FALSE(ini.ReadBool("S", "missing", false));
}

TEST(IniFile, KeepsTheEncodingItRead) {
    const std::string utf8Text = "[Mouse]\nName=J\xC3\xBCrgen\n";  // Jürgen
    struct Case {
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {utf8Text, TextEncoding::Utf8},
        {"\xEF\xBB\xBF" + utf8Text, TextEncoding::Utf8Bom},
        {utf16(u"[Mouse]\r\nName=J\u00FCrgen\r\n", false), TextEncoding::Utf16LE},
        {utf16(u"[Mouse]\nName=J\u00FCrgen\n", true), TextEncoding::Utf16BE},
        {"[Mouse]\nName=J\xFCrgen\n", TextEncoding::Latin1},
    };
    for (const Case& c : cases) {
        IniFile ini = IniFile::Parse(c.bytes);
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString("Mouse", "Name", ""), "J\xC3\xBCrgen");
        EXPECT_EQ(ini.Serialize(), c.bytes) << "round trip of encoding " << int(c.encoding);
    }
}

TEST(IniFile, Utf16KeepsCharactersOutsideTheBasicPlane) {
    IniFile ini = IniFile::Parse(std::string("\xFF\xFE", 2));
    ini.WriteString("Mouse", "Name", "\xF0\x9F\x98\x80");  // U+1F600
    IniFile back = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(back.encoding(), TextEncoding::Utf16LE);
    EXPECT_EQ(back.ReadString("Mouse", "Name", ""), "\xF0\x9F\x98\x80");
}

TEST(IniFile, Latin1FileTakesUtf8WithMarkWhenANewCharacterDoesNotFit) {
    IniFile ini = IniFile::Parse("[Mouse]\nName=J\xFCrgen\n");
    ini.WriteString("Mouse", "Other", "\xE2\x82\xAC");  // the euro sign is not Latin-1
    const std::string out = ini.Serialize();
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
    IniFile back = IniFile::Parse(out);
    EXPECT_EQ(back.ReadString("Mouse", "Name", ""), "J\xC3\xBCrgen");
    EXPECT_EQ(back.ReadString("Mouse", "Other", ""), "\xE2\x82\xAC");
}

TEST(IniFile, WrittenTextNeverReadsBackAsAnotherEncoding) {
    // After tidying, a Latin-1 file would start with the bytes of a UTF-8 mark, and a UTF-8
    // file with U+FEFF: both are written with a mark of their own and read back unchanged.
    const std::string cases[] = {" \xEF\xBB\xBFk=\xFF\n", " \xEF\xBB\xBFk=1\n", "\r\n\r"};
    for (const std::string& bytes : cases) {
        IniFile ini = IniFile::Parse(bytes);
        const std::string out = ini.Serialize();
        IniFile back = IniFile::Parse(out);
        EXPECT_EQ(back.Serialize(), out);
        EXPECT_EQ(back.Keys(""), ini.Keys(""));
    }
}

TEST(IniFile, BrokenBytesDoNotLoseTheRestOfTheFile) {
    // An odd UTF-16 byte count and a broken UTF-8 sequence behind a mark.
    IniFile a = IniFile::Parse(utf16(u"[S]\nk=1\n", false) + "x");
    EXPECT_EQ(a.ReadInteger("S", "k", 0), 1);
    IniFile b = IniFile::Parse("\xEF\xBB\xBF[S]\nbad=\xC3\nk=1\n");
    EXPECT_EQ(b.ReadInteger("S", "k", 0), 1);
}

}  // namespace
}  // namespace vx
