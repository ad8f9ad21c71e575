#include <gtest/gtest.h>

#include "shared/StatusRules.h"

namespace vx {
namespace {

std::string fakeText(int n) {
    switch (n) {
        case 600:
            return "Remote control is off";
        case 601:
            return "%d sender(s) registered";
        case 602:
            return "Listening on %s, port %d";
        case 603:
            return "(%d remote cursors)";
        case 604:
            return "Remote cursors not allowed";
        case 605:
            return "Hotkey: %s";
        case 606:
            return "Remote mode";
        case 607:
            return "Back with %s";
        case 608:
            return "Refused by %s:%d";
        case 609:
            return "Incompatible receiver";
        default:
            return "#" + std::to_string(n);
    }
}

TEST(ReceiverStatus, RefreshAndDisable) {
    struct Case {
        int status, cursors, clients, expected;
    } cases[] = {
        {0, 1, 0, 0}, {0, 1, 2, 1}, {1, 2, 1, 2},
        {2, 1, 1, 1}, {2, 0, 0, 0}, {3, 5, 5, 3},  // disabled stays until ServerDisabled is cleared
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefreshServerStatus(c.status, c.cursors, c.clients), c.expected)
            << c.status << " " << c.cursors << " " << c.clients;
    EXPECT_EQ(ServerStatusAfterDisable(true, 3), 3);
    EXPECT_EQ(ServerStatusAfterDisable(false, 3), 1);
    EXPECT_EQ(ServerStatusAfterDisable(false, 0), 0);
}

TEST(ReceiverStatus, IconTable) {
    struct Case {
        int status;
        bool tmp, scr, app;
        const char* icon;
        bool animate;
    } cases[] = {
        {0, false, false, false, "VXR_0", false}, {1, false, false, false, "VXR_1", false},
        {2, false, false, false, "VXR_0", true},  {3, false, false, false, "VXR_3", false},
        {0, true, false, false, "VXR_3", false},  {1, false, true, false, "VXR_3", false},
        {1, false, false, true, "VXR_3", false},  {2, false, false, true, "VXR_0", true},
    };
    for (const Case& c : cases) {
        const StatusIcon icon =
            ReceiverStatusIcon(c.status, ReceiverIsDisabled(c.status, c.tmp, c.scr, c.app));
        EXPECT_EQ(icon.name, c.icon) << c.status << c.tmp << c.scr << c.app;
        EXPECT_EQ(icon.animate, c.animate);
    }
    EXPECT_TRUE(ReceiverManuallyDisabled(3, false));
    EXPECT_TRUE(ReceiverManuallyDisabled(0, true));
    EXPECT_FALSE(ReceiverManuallyDisabled(2, false));
}

TEST(StatusAnimation, CyclesOnceAroundThreeFrames) {
    // Started at frame 0; each tick shows the next: 1, 2, 0, 1, ...
    int index = 0;
    std::vector<std::string> r, s;
    for (int i = 0; i < 4; ++i) {
        index = NextAnimIndex(index);
        r.push_back(ReceiverAnimIcon(index));
        s.push_back(SenderAnimIcon(index));
    }
    EXPECT_EQ(r, (std::vector<std::string>{"VXR_1", "VXR_2", "VXR_0", "VXR_1"}));
    EXPECT_EQ(s, (std::vector<std::string>{"VXC_1", "VXC_2", "VXC_0", "VXC_1"}));
}

TEST(ReceiverStatus, HintTexts) {
    ReceiverHintInput in;
    in.localAddresses = {"192.168.1.5", "10.0.0.2"};
    in.tcpPort = 2048;
    in.clientsCount = 2;
    in.cursorCount = 3;
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {0, "Listening on 192.168.1.5, 10.0.0.2, port 2048"},
        {1, "2 sender(s) registered"},
        {2, "2 sender(s) registered (2 remote cursors)"},
        {3, "Remote cursors not allowed"},
    };
    for (const Case& c : cases) {
        in.status = c.status;
        EXPECT_EQ(ReceiverStatusText(in, fakeText), c.text);
    }
    EXPECT_EQ(ReceiverTrayHint("Vellox Receiver v1.0.41", "x"), "Vellox Receiver v1.0.41\rx");
}

TEST(SenderStatus, IconTable) {
    struct Case {
        int status;
        bool notCompatible, disabled;
        const char* icon;
        bool animate;
    } cases[] = {
        {0, false, false, "VXC_0", false}, {1, false, false, "VXC_1", false},
        {2, false, false, "VXC_2", true},  {4, false, false, "VXC_4", false},
        {0, false, true, "VXC_3", false},  {1, false, true, "VXC_3", false},
        {2, false, true, "VXC_3", true},   {1, true, false, "VXC_4", false},
        {2, true, true, "VXC_4", false},
    };
    for (const Case& c : cases) {
        const StatusIcon icon = SenderStatusIcon(c.status, c.notCompatible, c.disabled);
        EXPECT_EQ(icon.name, c.icon) << c.status << c.notCompatible << c.disabled;
        EXPECT_EQ(icon.animate, c.animate);
    }
}

TEST(SenderStatus, HintTexts) {
    struct Case {
        int status;
        bool disabled, notCompatible, autoConnect;
        const char* hotkey;
        const char* text;
    } cases[] = {
        {0, true, false, true, "", "Remote control is off\rCtrl-click to switch on"},
        {0, true, true, true, "", "Remote control is off"},
        {0, false, false, true, "", "Listening on 10.1.1.1, port 2049"},
        {0, false, false, false, "", "(10.1.1.1 remote cursors)"},
        {1, false, false, true, "", "Refused by 10.2.2.2:3000"},
        {1, false, false, true, "Ctrl+F12", "Refused by 10.2.2.2:3000\rHotkey: Ctrl+F12"},
        {2, false, false, true, "", "Remote mode"},
        {2, false, false, true, "F9", "Remote mode\rBack with F9"},
        {4, false, false, true, "", "Refused by 10.2.2.2:3000"},
    };
    // The fake texts are the receiver's; 602..604 and 608 read with the sender's arguments.
    auto text = [](int n) -> std::string {
        if (n == 601)
            return "Ctrl-click to switch on";
        if (n == 602)
            return "Listening on 10.1.1.1, port 2049";
        if (n == 603)
            return "(%s remote cursors)";
        if (n == 604 || n == 608)
            return "Refused by %s:%d";
        return fakeText(n);
    };
    for (const Case& c : cases) {
        SenderHintInput in;
        in.status = c.status;
        in.clientDisabled = c.disabled;
        in.notCompatible = c.notCompatible;
        in.autoConnect = c.autoConnect;
        in.serverIP = "10.1.1.1";
        in.tcpPort = 2049;
        in.lastIP = "10.2.2.2";
        in.lastPort = 3000;
        in.hotkeyName = c.hotkey;
        EXPECT_EQ(SenderStatusText(in, text), c.text) << c.status << c.disabled << c.hotkey;
    }
    SenderHintInput in;
    in.status = 1;
    in.notCompatible = true;
    in.lastIP = "h";
    in.lastPort = 1;
    EXPECT_EQ(SenderTrayHint("T", in, text), "T\rRefused by h:1\rIncompatible receiver");
}

TEST(FormatText, Conversions) {
    EXPECT_EQ(FormatText("%s:%d", {"a", "5"}), "a:5");
    EXPECT_EQ(FormatText("100%% %5d!", {"7"}), "100% 7!");
    EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(FormatText("50% off", {}), "50% off");
}

}  // namespace
}  // namespace vx
