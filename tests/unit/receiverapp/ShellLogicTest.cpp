// The receiver shell's plain decisions: its command line and the second copy's request
//, the discovery answers, tray clicks, the hidden menu entry, session
// codes and the application in front.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "receiver/app/DiscoveryResponder.h"
#include "receiver/app/RecvCommandLine.h"
#include "receiver/app/ShellRules.h"

using namespace vx;
using Args = std::vector<std::string>;

// ---- command line ----

TEST(RecvCommandLine, SwitchesWithoutRegardToCase) {
    const RecvCommandLine none = ParseRecvCommandLine({});
    EXPECT_FALSE(none.doDebug);
    EXPECT_FALSE(none.doHidden);
    EXPECT_FALSE(none.doAllClients);
    EXPECT_FALSE(none.doPortableApps);
    EXPECT_FALSE(none.doPortable);
    EXPECT_TRUE(none.NewLabel.empty());

    const RecvCommandLine all =
        ParseRecvCommandLine({"-DEBUG", "-Hidden", "-allClients", "-PortableApps", "-portable",
                              "-ctrlpanel", "-NoCtrlDefOpts", "unknown", "debug", "--debug"});
    EXPECT_TRUE(all.doDebug);
    EXPECT_TRUE(all.doHidden);
    EXPECT_TRUE(all.doAllClients);
    EXPECT_TRUE(all.doPortableApps);
    EXPECT_TRUE(all.doPortable);
    EXPECT_TRUE(all.doCtrlPanel);
    EXPECT_TRUE(all.doNoCtrlDefOpts);
}

TEST(RecvCommandLine, LabelFromThe8thCharacterAsTypedAndTheLastWins) {
    EXPECT_EQ(ParseRecvCommandLine({"-label=Anna Maria"}).NewLabel, "Anna Maria");
    EXPECT_EQ(ParseRecvCommandLine({"-LABEL=BoB"}).NewLabel, "BoB");
    EXPECT_EQ(ParseRecvCommandLine({"-label=first", "-Label=second"}).NewLabel, "second");
    EXPECT_EQ(ParseRecvCommandLine({"-label=x", "-label="}).NewLabel, "");
    EXPECT_EQ(ParseRecvCommandLine({"-label=Zoë=1"}).NewLabel, "Zoë=1");
    EXPECT_EQ(ParseRecvCommandLine({"-label"}).NewLabel, "");
}

TEST(RecvCommandLine, SecondCopyHandsOverTheFirstRequestOnly) {
    using R = std::optional<CopyDataRequest>;
    struct Case {
        Args args;
        R request;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"-hidden", "x"}, std::nullopt},
        {{"-debug"}, CopyDataRequest{kCopyDataDebug, ""}},
        {{"-Debug"}, CopyDataRequest{0, ""}},
        {{"-LABEL=Bob"}, CopyDataRequest{kCopyDataLabel, "Bob"}},
        {{"-hidden", "-label=Ann", "-debug"}, CopyDataRequest{11, "Ann"}},
        {{"-debug", "-label=Ann"}, CopyDataRequest{0, ""}},
        // An empty label sends nothing and ends the walk: a later -debug is not handed over.
        {{"-label=", "-debug"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(SecondCopyRequest(c.args), c.request) << joined;
    }
}

// ---- discovery ----

namespace {

struct Sent {
    std::string address;
    int port;
    std::string text;
    bool operator==(const Sent&) const = default;
};

struct Wire : DatagramSender {
    std::vector<Sent> sent;
    std::vector<std::string> unusable;  // addresses whose send fails
    bool SendDatagram(const std::string& a, int p, const std::string& t) override {
        for (const auto& u : unusable)
            if (u == a)
                return false;
        if (a.empty() || p <= 0 || p > 65535)
            return false;
        sent.push_back({a, p, t});
        return true;
    }
};

struct Discovery : ::testing::Test {
    Wire wire;
    std::vector<std::string> log;
    std::vector<std::string> notices;
    DiscoveryResponder responder{wire, [this](const std::string& l) { log.push_back(l); },
                                 [this](const std::string& a) { notices.push_back(a); }};
    DiscoveryContext ctx{{"192.168.1.20", "169.254.7.7"}, 2048, true, true};
};

}  // namespace

TEST(DiscoveryText, ReplyListsTheAddressesWithoutBlanksAndThePort) {
    EXPECT_EQ(ReceiverReplyText({"192.168.1.20"}, 2048), "i_am_on: 192.168.1.20:2048");
    EXPECT_EQ(ReceiverReplyText({"192.168.1.20", "169.254.7.7"}, 3000),
              "i_am_on: 192.168.1.20,169.254.7.7:3000");
    EXPECT_EQ(ReceiverReplyText({}, 2048), "i_am_on: :2048");
}

TEST_F(Discovery, ARequestIsAnsweredToItsOnePortExactlyOnce) {
    EXPECT_EQ(responder.OnDatagram("where_are_you;192.168.1.5:1300", "192.168.1.5", 1282, ctx),
              DiscoveryResponder::Kind::Request);
    EXPECT_EQ(wire.sent,
              (std::vector<Sent>{{"192.168.1.5", 1300, "i_am_on: 192.168.1.20,169.254.7.7:2048"}}));
    EXPECT_EQ(log, (std::vector<std::string>{"Sent address to: 192.168.1.5:1300"}));
    EXPECT_TRUE(notices.empty());
}

TEST_F(Discovery, EveryListedAddressIsAnsweredAt1282WhenThePortIsMissingOrNotANumber) {
    responder.OnDatagram("where_are_you;192.168.1.5,10.0.0.2", "192.168.1.5", 1282, ctx);
    responder.OnDatagram("xxwhere_are_you;10.0.0.9:12ab", "10.0.0.9", 5000, ctx);
    const std::string reply = "i_am_on: 192.168.1.20,169.254.7.7:2048";
    EXPECT_EQ(wire.sent, (std::vector<Sent>{{"192.168.1.5", 1282, reply},
                                            {"10.0.0.2", 1282, reply},
                                            {"10.0.0.9", 1282, reply}}));
}

TEST_F(Discovery, RequestsWithoutSemicolonOrWithUnusableAddressesSendNothingForThem) {
    EXPECT_EQ(responder.OnDatagram("where_are_you", "10.0.0.9", 1282, ctx),
              DiscoveryResponder::Kind::Request);
    EXPECT_TRUE(wire.sent.empty());
    // An empty list is one empty item, which cannot be answered; a bad item is skipped
    // without a log line and the next one is served.
    responder.OnDatagram("where_are_you;:1300", "10.0.0.9", 1282, ctx);
    EXPECT_TRUE(wire.sent.empty());
    wire.unusable = {"bad"};
    responder.OnDatagram("where_are_you;bad,,10.0.0.3:1300", "10.0.0.9", 1282, ctx);
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].address, "10.0.0.3");
    EXPECT_EQ(log, (std::vector<std::string>{"Sent address to: 10.0.0.3:1300"}));
}

TEST_F(Discovery, AnAnnouncementOfAnotherReceiverIsAnsweredAndNoticed) {
    EXPECT_EQ(responder.OnDatagram("receiver_started", "192.168.1.30", 1281, ctx),
              DiscoveryResponder::Kind::Announcement);
    EXPECT_EQ(wire.sent, (std::vector<Sent>{{"192.168.1.30", 1281, "you_found_me"}}));
    EXPECT_EQ(notices, (std::vector<std::string>{"192.168.1.30"}));
    // With the notice switched off the answer still goes.
    ctx.showMultRec = false;
    responder.OnDatagram("receiver_started", "192.168.1.31", 40000, ctx);
    EXPECT_EQ(wire.sent.back(), (Sent{"192.168.1.31", 40000, "you_found_me"}));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(Discovery, OurOwnAnnouncementComingBackIsIgnored) {
    responder.OnDatagram("receiver_started", "169.254.7.7", 1281, ctx);
    responder.OnDatagram("receiver_started", "127.0.0.1", 1281, ctx);
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_TRUE(notices.empty());
    // A test that plays a second receiver on this computer counts loopback as foreign.
    ctx.loopbackIsOwn = false;
    responder.OnDatagram("receiver_started", "127.0.0.1", 1281, ctx);
    EXPECT_EQ(wire.sent.size(), 1u);
}

TEST_F(Discovery, AnAnswerFromAnotherReceiverIsNoticedOnly) {
    EXPECT_EQ(responder.OnDatagram("you_found_me", "192.168.1.30", 1281, ctx),
              DiscoveryResponder::Kind::Answer);
    EXPECT_TRUE(wire.sent.empty());
    EXPECT_EQ(notices, (std::vector<std::string>{"192.168.1.30"}));
    responder.OnDatagram("you_found_me", "192.168.1.20", 1281, ctx);
    ctx.showMultRec = false;
    responder.OnDatagram("you_found_me", "192.168.1.31", 1281, ctx);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(Discovery, KeywordsAreCaseSensitiveAndOtherTextIsIgnored) {
    EXPECT_EQ(responder.OnDatagram("WHERE_ARE_YOU;1.2.3.4", "1.2.3.4", 1, ctx),
              DiscoveryResponder::Kind::Ignored);
    EXPECT_EQ(responder.OnDatagram("i_am_on: 1.2.3.4:2048", "1.2.3.4", 1, ctx),
              DiscoveryResponder::Kind::Ignored);
    EXPECT_EQ(responder.OnDatagram("", "1.2.3.4", 1, ctx), DiscoveryResponder::Kind::Ignored);
    // The request wins when a text holds several keywords.
    EXPECT_EQ(responder.OnDatagram("receiver_started where_are_you;1.2.3.4", "1.2.3.4", 1, ctx),
              DiscoveryResponder::Kind::Request);
    EXPECT_TRUE(notices.empty());
}

// ---- tray and menu ----

TEST(ShellRules, TrayClickByExactModifierState) {
    const std::tuple<int, TrayClickAction> cases[] = {
        {0, TrayClickAction::Menu},         {8, TrayClickAction::ToggleDisabled},
        {4, TrayClickAction::ControlPanel}, {2, TrayClickAction::CursorOptions},
        {2 | 8, TrayClickAction::Menu},     {8 | 0x20, TrayClickAction::Menu},
        {16, TrayClickAction::Menu},        {4 | 8, TrayClickAction::Menu},
    };
    for (const auto& [state, action] : cases)
        EXPECT_EQ(TrayClickActionFor(state), action) << "state " << state;
}

TEST(ShellRules, CtrlClickAndTheHiddenEntry) {
    using D = DisableSwitches;
    // Ctrl-click: a disabled server comes back; otherwise the operator switch toggles.
    EXPECT_EQ(AfterCtrlClick(D{true, false}), (D{false, false}));
    EXPECT_EQ(AfterCtrlClick(D{true, true}), (D{false, true}));
    EXPECT_EQ(AfterCtrlClick(D{false, false}), (D{false, true}));
    EXPECT_EQ(AfterCtrlClick(D{false, true}), (D{false, false}));
    // "Allow remote cursors": toggles the server unless the operator switch is on, which it
    // clears together with the server switch.
    EXPECT_EQ(AfterDisableItem(D{false, false}), (D{true, false}));
    EXPECT_EQ(AfterDisableItem(D{true, false}), (D{false, false}));
    EXPECT_EQ(AfterDisableItem(D{true, true}), (D{false, false}));
    EXPECT_EQ(AfterDisableItem(D{false, true}), (D{false, false}));
    EXPECT_TRUE(DisableItemChecked(0, false));
    EXPECT_TRUE(DisableItemChecked(2, false));
    EXPECT_FALSE(DisableItemChecked(3, false));
    EXPECT_FALSE(DisableItemChecked(1, true));
}

// ---- session and foreground ----

TEST(ShellRules, SessionCodes) {
    const std::tuple<int, std::optional<bool>> cases[] = {
        {1, false},        {2, true}, {3, false}, {4, true},         {5, std::nullopt},
        {6, std::nullopt}, {7, true}, {8, false}, {9, std::nullopt}, {0, std::nullopt},
    };
    for (const auto& [code, effect] : cases)
        EXPECT_EQ(SessionTmpDisabled(code), effect) << "code " << code;
}

TEST(ShellRules, TheApplicationInFrontIsTakenOncePerWindow) {
    ForegroundTracker t;
    std::string line;
    EXPECT_TRUE(t.OnForeground(11, "/usr/bin/gedit", &line));
    EXPECT_EQ(t.ActiveAppName(), "gedit");
    EXPECT_EQ(line, "Active application: gedit, Event: EVENT_SYSTEM_FOREGROUND");
    line.clear();
    EXPECT_FALSE(t.OnForeground(11, "/usr/bin/gedit", &line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(t.OnForeground(12, "/usr/bin/gedit", &line));  // another window, same program
    EXPECT_TRUE(t.OnForeground(13, "", &line));                // program unknown
    EXPECT_EQ(t.ActiveAppName(), "");
    EXPECT_EQ(line, "Active application: , Event: EVENT_SYSTEM_FOREGROUND");
    EXPECT_TRUE(t.OnForeground(11, "/opt/x/My App", &line));  // back to the first window
    EXPECT_EQ(t.ActiveAppName(), "My App");
    EXPECT_EQ(t.LastEventWindow(), 11u);
    EXPECT_EQ(FileNamePart("plain"), "plain");
}
