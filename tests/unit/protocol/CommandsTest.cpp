#include <gtest/gtest.h>

#include "protocol/CommandFormat.h"
#include "protocol/Commands.h"
#include "protocol/Replies.h"
#include "protocol/TextCodec.h"
#include "protocol/Version.h"

using namespace vx::protocol;

TEST(CommandMatch, TableOrderCaseAndWordBoundary) {
    struct Case {
        const char* line;
        std::optional<Command> cmd;
        size_t params;
    };
    const Case cases[] = {
        {"MOVECURSOR 1 2 3", Command::MoveCursor, 3},
        {"MOVECURSORREL 1 2 3", Command::MoveCursorRel, 3},
        {"movecursorrel 1 2 3", Command::MoveCursorRel, 3},
        {"UPDATELOCAL 1 2 3", Command::UpdateLocal, 3},
        {"UPDATELOCAl 1 2 3", Command::UpdateLocal, 3},
        {"updatelocal", Command::UpdateLocal, 0},
        {"MOVECURSOR   1    2  3  ", Command::MoveCursor, 3},
        {"MOVECURSOR ", Command::MoveCursor, 0},
        {"REGISTER", Command::Register, 0},
        {"REGISTERX", std::nullopt, 0},
        {"MOVECURSORX 1", std::nullopt, 0},
        {" REGISTER", std::nullopt, 0},
        {"REGISTER\t", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"GetCursorName", Command::GetCursorName, 0},
        {"KEYACT 1 65 0 1 0", Command::KeyAct, 5},
    };
    for (const auto& c : cases) {
        auto r = parseCommandLine(c.line);
        ASSERT_EQ(r.has_value(), c.cmd.has_value()) << c.line;
        if (r) {
            EXPECT_EQ(r->command, *c.cmd) << c.line;
            EXPECT_EQ(r->params.size(), c.params) << c.line;
        }
    }
}

TEST(CommandMatch, EveryWordMatchesItsOwnCommand) {
    for (size_t i = 0; i < kCommandCount; ++i) {
        auto r = parseCommandLine(kCommandWords[i]);
        ASSERT_TRUE(r);
        EXPECT_EQ(static_cast<size_t>(r->command), i);
    }
}

TEST(Params, IntegersDefaultsAndAbsentValues) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    for (const Case& c :
         {Case{"0", 0}, Case{"-12", -12}, Case{"+7", 7}, Case{"2147483647", 2147483647},
          Case{"-2147483648", INT_MIN}, Case{"2147483648", std::nullopt}, Case{"1e3", std::nullopt},
          Case{"0x10", std::nullopt}, Case{"-", std::nullopt}, Case{"", std::nullopt},
          Case{"99999999999999999999", std::nullopt}})
        EXPECT_EQ(parseInt(c.text), c.value) << c.text;

    Params p = splitParams("5 abc");
    EXPECT_EQ(p.intAt(0, 9), 5);
    EXPECT_EQ(p.intAt(1, 9), 9);
    EXPECT_EQ(p.intOr(2, 9, 4), 4);
    EXPECT_THROW(p.intAt(2, 9), MissingParameter);
}

TEST(Params, BooleanFlags) {
    struct Case {
        const char* text;
        bool keyAct;
        bool mouseDown;
    };
    for (const Case& c :
         {Case{"0", false, false}, Case{"1", true, true}, Case{"256", false, true},
          Case{"257", true, true}, Case{"-1", true, true}, Case{"True", false, true},
          Case{"tRUE", false, true}, Case{"False", false, false}, Case{"yes", false, false}}) {
        EXPECT_EQ(parseKeyActFlag(c.text), c.keyAct) << c.text;
        EXPECT_EQ(parseMouseDown(c.text), c.mouseDown) << c.text;
    }
}

TEST(AddCursor, NineParametersGiveTheAbsentLabelValues) {
    auto a = parseAddCursor(splitParams("10 20 1920 1080 2 3 4 200 5"));
    EXPECT_EQ(a.X, 10);
    EXPECT_EQ(a.SwitchDistance, 5);
    EXPECT_EQ(a.AName, "");
    EXPECT_EQ(a.AColor, 15986144);
    EXPECT_EQ(a.AFontSize, 8);
}

TEST(AddCursor, UnparsableFieldsTakeTheirDefaults) {
    auto a = parseAddCursor(splitParams("x x x x x x x x x Two#32Words red big"));
    EXPECT_EQ(a.X, 50);
    EXPECT_EQ(a.Y, 50);
    EXPECT_EQ(a.DesktopWidth, 0);
    EXPECT_EQ(a.MonSide, 1);
    EXPECT_EQ(a.LastSide, 0);
    EXPECT_EQ(a.SwitchSpeed, 3);
    EXPECT_EQ(a.SwitchTime, 100);
    EXPECT_EQ(a.AName, "Two Words");
    EXPECT_EQ(a.AColor, 12639424);
    EXPECT_EQ(a.AFontSize, 8);
}

TEST(Text, AsciiEscapingAndCuts) {
    EXPECT_EQ(asciiFromUtf8("J\xc3\xb6rg \xe2\x82\xac!"), "J?rg ?!");
    EXPECT_EQ(asciiFromUtf8("\xff\xc3"), "??");
    EXPECT_EQ(asciiFromBytes("J\xc3\xb6rg"), "J??rg");
    EXPECT_EQ(escapeSpaces("a b  c"), "a#32b#32#32c");
    EXPECT_EQ(unescapeSpaces("a#32b#3#32"), "a b#3 ");
    EXPECT_EQ(unescapeSpaces(escapeSpaces("x #32 y")),
              "x   y");  // a typed "#32" arrives as a space
    EXPECT_EQ(encodeLabel(std::string(40, 'a')), std::string(32, 'a'));
    // The sender cuts before escaping, the receiver after unescaping.
    const std::string spaced(40, ' ');
    EXPECT_EQ(encodeLabel(spaced).size(), 32u * 3);
    EXPECT_EQ(decodeLabel(escapeSpaces(spaced)), std::string(32, ' '));
    EXPECT_EQ(decodeName(std::string(300, 'n')).size(), 260u);
    EXPECT_EQ(encodeName(std::string(300, 'n')).size(), 260u);
}

TEST(Replies, ServerForms) {
    EXPECT_EQ(replyLine(204), "204\r\n");
    EXPECT_EQ(unknownCommandReply("FOO  bar"), "400-Unknown Command\r\n400 FOO  bar\r\n");
    EXPECT_EQ(failureReply("x"), "500-Unknown Internal Error\r\n500 x\r\n");
    EXPECT_EQ(lengthPrefix(1000), std::string("\0\0\x03\xe8", 4));
    EXPECT_EQ(readLengthPrefix(lengthPrefix(0xA1B2C3D4u)), 0xA1B2C3D4u);
}

TEST(Replies, ClientReadingRule) {
    ReplyReader r;
    EXPECT_FALSE(r.addLine(""));
    EXPECT_FALSE(r.addLine("   "));
    EXPECT_FALSE(r.addLine("400-Unknown Command"));
    EXPECT_TRUE(r.addLine("  400 FOO  "));
    EXPECT_EQ(r.reply().code, 400);
    EXPECT_EQ(r.reply().text(), "FOO");
    EXPECT_EQ(r.reply().lines.size(), 2u);

    for (const char* single : {"204", " 901 ", "200\t", "99"}) {
        ReplyReader s;
        EXPECT_TRUE(s.addLine(single)) << single;
    }
    ReplyReader s;
    s.addLine("99");
    EXPECT_EQ(s.reply().code, 0);
}

TEST(Version, TextToInt) {
    EXPECT_EQ(versionTextToInt("1.0.41"), 1000041);
    EXPECT_EQ(versionTextToInt("1.0.33"), kMinCompatibleVersion);
    EXPECT_EQ(versionTextToInt("1.0.32"), 1000032);
    EXPECT_EQ(versionTextToInt("2.10.0"), 2010000);
    EXPECT_EQ(versionTextToInt(""), 0);
    EXPECT_EQ(versionTextToInt("1.0.41 beta"), 0);
    EXPECT_EQ(versionTextToInt("9999.0.0"), 0);  // too large
}

TEST(Format, EveryCommandTheSenderSends) {
    AddCursorParams a;
    a.X = 0;
    a.Y = 540;
    a.DesktopWidth = 1920;
    a.DesktopHeight = 1080;
    a.MonSide = 1;
    a.LastSide = 2;
    a.SwitchSpeed = 3;
    a.SwitchTime = 100;
    a.SwitchDistance = 0;
    a.AName = "Anna M\xc3\xbcller";
    a.AColor = 255;
    a.AFontSize = 12;
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {formatVersion("1.0.41"), "VERSION 1.0.41"},
        {formatCheckMouseExit(3), "CHECKMOUSEEXIT 3"},
        {formatAddCursor(a, false), "ADDCURSOR 0 540 1920 1080 1 2 3 100 0"},
        {formatAddCursor(a, true), "ADDCURSOR 0 540 1920 1080 1 2 3 100 0 Anna#32M?ller 255 12"},
        {formatChangeCursor(-1, 12639424, "Bob", "bob smith", "PC 1", 8),
         "CHANGECURSOR -1 12639424 Bob bob#32smith PC#321 8"},
        {formatMoveCursor(1, -5, 7), "MOVECURSOR 1 -5 7"},
        {formatMoveCursorRel(1, 2, -3), "MOVECURSORREL 1 2 -3"},
        {formatUpdateLocal(1, 500, 500), "UPDATELOCAL 1 500 500"},
        {formatMouseButton(2, 1, true), "MOUSEBUTTON 2 1 1"},
        {formatMouseWheel(2, 2048, -120), "MOUSEWHEEL 2 2048 -120"},
        {formatKeyAct(2, 65, 30, false, true), "KEYACT 2 65 30 0 1"},
        {formatDelCursor(2), "DELCURSOR 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
    // What the sender formats, the receiver parses back.
    auto back = parseCommandLine(formatAddCursor(a, true));
    ASSERT_TRUE(back);
    auto b = parseAddCursor(back->params);
    EXPECT_EQ(b.AName, "Anna M?ller");
    EXPECT_EQ(b.AColor, 255);
    EXPECT_EQ(b.AFontSize, 12);
}
