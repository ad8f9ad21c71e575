// The sender's command line: the switches read at start, the request a second copy hands over
// and what the running copy makes of a request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sender/app/SenderCommandLine.h"

namespace vx {
namespace {

using Args = std::vector<std::string>;

TEST(SenderCommandLine, NothingGivenLeavesEverythingOff) {
    const SenderCommandLine cl = ParseCommandLine({});
    EXPECT_FALSE(cl.doDebug);
    EXPECT_FALSE(cl.doPortable);
    EXPECT_FALSE(cl.doNoTray);
    EXPECT_FALSE(cl.doNoOpts);
    EXPECT_FALSE(cl.doNoChangeLabel);
    EXPECT_FALSE(cl.ClientDisabled.has_value());
    EXPECT_FALSE(cl.KeysDisabled.has_value());
    EXPECT_EQ(cl.NewPort, 0);
    EXPECT_EQ(cl.NewIP, "");
    EXPECT_EQ(cl.NewLabel, "");
    EXPECT_EQ(cl.BindAddress, "");
}

TEST(SenderCommandLine, PlainSwitchesMatchWholeArgumentInAnyCase) {
    const SenderCommandLine cl = ParseCommandLine(
        {"-DEBUG", "-NoTrayIcon", "-nosettings", "-NOCURSORLABELCHANGE", "-Portable"});
    EXPECT_TRUE(cl.doDebug);
    EXPECT_TRUE(cl.doNoTray);
    EXPECT_TRUE(cl.doNoOpts);
    EXPECT_TRUE(cl.doNoChangeLabel);
    EXPECT_TRUE(cl.doPortable);
    // A switch with something after it is not the switch.
    const SenderCommandLine other = ParseCommandLine({"-debugx", "debug", "-notrayicon2"});
    EXPECT_FALSE(other.doDebug);
    EXPECT_FALSE(other.doNoTray);
}

TEST(SenderCommandLine, LastOfOppositeSwitchesWins) {
    EXPECT_EQ(ParseCommandLine({"-disableremotecursor"}).ClientDisabled, true);
    EXPECT_EQ(ParseCommandLine({"-disableremotecursor", "-enableremotecursor"}).ClientDisabled,
              false);
    EXPECT_EQ(ParseCommandLine({"-enableremotekeyboard", "-disableremotekeyboard"}).KeysDisabled,
              true);
}

TEST(SenderCommandLine, ValueSwitches) {
    struct Case {
        Args args;
        int port;
        std::string ip;
        std::string label;
        std::string bind;
    };
    const Case cases[] = {
        {{"-port=2050"}, 2050, "", "", ""},
        {{"-PORT= 2051 "}, 2051, "", "", ""},  // trimmed
        {{"-port=20x"}, 0, "", "", ""},        // not a number
        {{"-port="}, 0, "", "", ""},
        {{"-port=99999999999"}, 0, "", "", ""},  // overflow
        {{"-ip= 127.0.0.9 "}, 0, "127.0.0.9", "", ""},
        {{"-IP=Host.Example"}, 0, "Host.Example", "", ""},  // value as typed
        {{"-label= Ann B "}, 0, "", " Ann B ", ""},         // label untrimmed
        {{"-Label=X=Y"}, 0, "", "X=Y", ""},
        {{"-bind=127.0.0.2"}, 0, "", "", "127.0.0.2"},
        {{"-port=1", "-port=2"}, 2, "", "", ""},
    };
    for (const Case& c : cases) {
        const SenderCommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.NewPort, c.port) << c.args[0];
        EXPECT_EQ(cl.NewIP, c.ip) << c.args[0];
        EXPECT_EQ(cl.NewLabel, c.label) << c.args[0];
        EXPECT_EQ(cl.BindAddress, c.bind) << c.args[0];
    }
}

TEST(SenderCommandLine, PortableSwitchIsNotThePortPrefixAndPortableAppsIsLeftAlone) {
    const SenderCommandLine cl = ParseCommandLine({"-portable", "-PortableApps", "-showtrayicon"});
    EXPECT_TRUE(cl.doPortable);
    EXPECT_EQ(cl.NewPort, 0);
    EXPECT_FALSE(cl.doNoTray);
}

TEST(SenderHandOver, RequestOfASecondCopy) {
    struct Case {
        Args args;
        std::optional<HandOverData> want;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"-debug"}, HandOverData{hoDebug, ""}},
        {{"-DisableRemoteCursor"}, HandOverData{hoDisableRemoteCursor, ""}},
        {{"-enableremotecursor"}, HandOverData{hoEnableRemoteCursor, ""}},
        {{"-disableremotekeyboard"}, HandOverData{hoDisableRemoteKeyboard, ""}},
        {{"-enableremotekeyboard"}, HandOverData{hoEnableRemoteKeyboard, ""}},
        {{"-notrayicon"}, HandOverData{hoNoTrayIcon, ""}},
        {{"-showtrayicon"}, HandOverData{hoShowTrayIcon, ""}},
        {{"-nosettings"}, HandOverData{hoNoSettings, ""}},
        {{"-port=2050"}, HandOverData{hoPort, "2050"}},
        {{"-ip= 127.0.0.9"}, HandOverData{hoIP, " 127.0.0.9"}},  // untrimmed
        {{"-LABEL=Ann"}, HandOverData{hoLabel, "Ann"}},
        // Only the first request goes over.
        {{"-debug", "-label=Ann"}, HandOverData{hoDebug, ""}},
        // Arguments that are no hand-over switch are skipped.
        {{"-nocursorlabelchange", "-portable", "-bind=127.0.0.2", "x", "-nosettings"},
         HandOverData{hoNoSettings, ""}},
        // An empty value ends the search: nothing is sent.
        {{"-label=", "-debug"}, std::nullopt},
        {{"-ip=", "-label=Ann"}, std::nullopt},
        {{"-port="}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(ChooseHandOverRequest(c.args), c.want) << name;
    }
}

TEST(SenderHandOver, RunningCopyActions) {
    struct Case {
        uint32_t number;
        std::string text;
        HandOverAction want;
    };
    const Case cases[] = {
        {0, "", {HandOverKind::Debug, false, 0, ""}},
        {1, "", {HandOverKind::ClientDisabled, true, 0, ""}},
        {2, "", {HandOverKind::ClientDisabled, false, 0, ""}},
        {3, "", {HandOverKind::KeysDisabled, true, 0, ""}},
        {4, "", {HandOverKind::KeysDisabled, false, 0, ""}},
        {5, "", {HandOverKind::NoTray, true, 0, ""}},
        {6, "", {HandOverKind::NoTray, false, 0, ""}},
        {7, "", {HandOverKind::NoOpts, true, 0, ""}},
        {8, "", {HandOverKind::NoChangeLabel, true, 0, ""}},
        {9, "2050", {HandOverKind::Port, false, 2050, ""}},
        {9, " 2051", {HandOverKind::Port, false, 2051, ""}},
        {9, "abc", {HandOverKind::Port, false, 2048, ""}},  // not a number: the default port
        {9, "0", {HandOverKind::Port, false, 2048, ""}},    // no port a connection can use
        {9, "70000", {HandOverKind::Port, false, 2048, ""}},
        {10, "127.0.0.9", {HandOverKind::IP, false, 0, "127.0.0.9"}},
        {10, " 127.0.0.9 ", {HandOverKind::IP, false, 0, "127.0.0.9"}},
        {10, "  ", {HandOverKind::Ignore, false, 0, ""}},
        {11, " Ann ", {HandOverKind::Label, false, 0, " Ann "}},
        {12, "x", {HandOverKind::Ignore, false, 0, ""}},
        {0xFFFFFFFFu, "", {HandOverKind::Ignore, false, 0, ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideHandOver(c.number, c.text), c.want) << c.number << " '" << c.text << "'";
}

TEST(SenderCommandLine, ParseDecimal) {
    EXPECT_EQ(ParseDecimal("42", false), 42);
    EXPECT_EQ(ParseDecimal("-7", false), -7);
    EXPECT_EQ(ParseDecimal("+7", false), 7);
    EXPECT_EQ(ParseDecimal(" 42", false), std::nullopt);
    EXPECT_EQ(ParseDecimal(" 42 ", true), 42);
    EXPECT_EQ(ParseDecimal("", true), std::nullopt);
    EXPECT_EQ(ParseDecimal("-", true), std::nullopt);
    EXPECT_EQ(ParseDecimal("2147483647", false), 2147483647);
    EXPECT_EQ(ParseDecimal("-2147483648", false), -2147483647 - 1);
    EXPECT_EQ(ParseDecimal("2147483648", false), std::nullopt);
}

}  // namespace
}  // namespace vx
