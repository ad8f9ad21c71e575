// The update launcher's procedure against played tray programs, and the splitting
// of the setup program's parameter text.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/ParameterText.h"
#include "launcher/UpdateLauncher.h"

using namespace vx;

using Words = std::vector<std::string>;

TEST(ParameterText, SplitsLikeAShellWithoutExpanding) {
    struct Case {
        const char* text;
        std::optional<Words> words;
    };
    const Case cases[] = {
        {"", Words{}},
        {"   ", Words{}},
        {"/VXUPDATERECEIVER /NORESTART", Words{"/VXUPDATERECEIVER", "/NORESTART"}},
        {"  a\tb\nc  ", Words{"a", "b", "c"}},
        {"\"two words\" three", Words{"two words", "three"}},
        {"'single $HOME `x`' \"$HOME\"", Words{"single $HOME `x`", "$HOME"}},
        {"a\"b\"'c'd", Words{"abcd"}},
        {"\"\" ''", Words{"", ""}},
        {"\"quote \\\" backslash \\\\ dollar \\$ tick \\` other \\n\"",
         Words{"quote \" backslash \\ dollar $ tick ` other \\n"}},
        {"back\\ slash \\'q\\'", Words{"back slash", "'q'"}},
        {"line\\\ncontinued", Words{"linecontinued"}},
        {"trailing\\", Words{"trailing\\"}},
        {"*.exe ~ $(rm -rf /) ;&|", Words{"*.exe", "~", "$(rm", "-rf", "/)", ";&|"}},
        {"'open", std::nullopt},
        {"\"open", std::nullopt},
        {"ok \"open \\\"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitParameterText(c.text), c.words) << "text: " << c.text;
}

namespace {

// Plays the two tray programs: whether each holds its lock, answers the close request and
// ends within the wait; records what the launcher did.
struct Desk {
    struct Program {
        bool running = false;
        bool answers = true;
        bool endsOnClose = true;
    };
    std::map<std::string, Program> programs{{kLauncherReceiverLock, {}}, {kLauncherSenderLock, {}}};
    std::vector<std::string> log;
    bool startResult = true;

    LauncherOps ops() {
        LauncherOps o;
        o.lockHeld = [this](const std::string& n) {
            log.push_back("held? " + n);
            return programs[n].running;
        };
        o.requestClose = [this](const std::string& n) {
            log.push_back("close " + n);
            if (!programs[n].answers)
                return false;
            if (programs[n].endsOnClose)
                programs[n].running = false;
            return true;
        };
        o.waitReleased = [this](const std::string& n, int ms) {
            log.push_back("wait " + n + " " + std::to_string(ms));
            return !programs[n].running;
        };
        o.sleepMs = [this](int ms) { log.push_back("sleep " + std::to_string(ms)); };
        o.start = [this](const std::string& p, const Words& a) {
            std::string line = "start " + p;
            for (const auto& w : a)
                line += " [" + w + "]";
            log.push_back(line);
            return startResult;
        };
        return o;
    }
};

const Words kArgs{"/tmp/VelloxTemp/VXSetup.exe", "/VXUPDATERECEIVER /NORESTART"};

}  // namespace

TEST(UpdateLauncher, NothingRunning_StartsAfterTheSecond) {
    Desk d;
    EXPECT_EQ(RunUpdateLauncher(kArgs, d.ops()), LauncherOutcome::Started);
    EXPECT_EQ(d.log, (Words{"held? Vellox_Receiver", "held? Vellox_Sender", "sleep 1000",
                            "start /tmp/VelloxTemp/VXSetup.exe [/VXUPDATERECEIVER] [/NORESTART]"}));
}

TEST(UpdateLauncher, ReceiverRunning_IsClosedAndAwaitedFirst) {
    Desk d;
    d.programs[kLauncherReceiverLock].running = true;
    d.programs[kLauncherSenderLock].running = true;
    EXPECT_EQ(RunUpdateLauncher(kArgs, d.ops()), LauncherOutcome::Started);
    EXPECT_EQ(d.log, (Words{"held? Vellox_Receiver", "close Vellox_Receiver",
                            "wait Vellox_Receiver 30000", "held? Vellox_Sender",
                            "close Vellox_Sender", "wait Vellox_Sender 30000", "sleep 1000",
                            "start /tmp/VelloxTemp/VXSetup.exe [/VXUPDATERECEIVER] [/NORESTART]"}));
}

TEST(UpdateLauncher, AProgramThatDoesNotEnd_NothingStarts) {
    Desk d;
    d.programs[kLauncherReceiverLock] = {true, true, false};
    EXPECT_EQ(RunUpdateLauncher(kArgs, d.ops()), LauncherOutcome::ReceiverNotClosed);
    EXPECT_EQ(d.log.back(), "wait Vellox_Receiver 30000");

    Desk s;
    s.programs[kLauncherSenderLock] = {true, true, false};
    EXPECT_EQ(RunUpdateLauncher(kArgs, s.ops()), LauncherOutcome::SenderNotClosed);
    EXPECT_EQ(s.log.back(), "wait Vellox_Sender 30000");
}

TEST(UpdateLauncher, ALockWithoutAnAnsweringChannel_IsNotAwaited) {
    Desk d;
    d.programs[kLauncherReceiverLock] = {true, false, false};
    EXPECT_EQ(RunUpdateLauncher(kArgs, d.ops()), LauncherOutcome::Started);
    EXPECT_EQ(d.log[1], "close Vellox_Receiver");
    EXPECT_EQ(d.log[2], "held? Vellox_Sender");
}

TEST(UpdateLauncher, TheParameterTextInQuotesIsOneParameterAndFurtherArgumentsAreIgnored) {
    Desk d;
    EXPECT_EQ(RunUpdateLauncher({"/opt/setup", "\"one parameter\"", "ignored"}, d.ops()),
              LauncherOutcome::Started);
    EXPECT_EQ(d.log.back(), "start /opt/setup [one parameter]");
    Desk bare;
    EXPECT_EQ(RunUpdateLauncher({"/opt/setup"}, bare.ops()), LauncherOutcome::Started);
    EXPECT_EQ(bare.log.back(), "start /opt/setup");
}

TEST(UpdateLauncher, NoProgramOrAnOpenQuoteOrAFailedStart_StartFailed) {
    Desk none;
    EXPECT_EQ(RunUpdateLauncher({}, none.ops()), LauncherOutcome::StartFailed);
    EXPECT_EQ(none.log.back(), "sleep 1000");  // the programs were still asked to close
    Desk open;
    EXPECT_EQ(RunUpdateLauncher({"/opt/setup", "'open"}, open.ops()), LauncherOutcome::StartFailed);
    EXPECT_EQ(open.log.back(), "sleep 1000");
    Desk fails;
    fails.startResult = false;
    EXPECT_EQ(RunUpdateLauncher(kArgs, fails.ops()), LauncherOutcome::StartFailed);
}
