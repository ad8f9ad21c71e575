// The sender shell's decisions: start-up check order, menu entries, tray clicks, the version
// result and update messages, the first-connection hint, help and update launcher addresses.
#include <gtest/gtest.h>

#include "sender/app/SenderShellRules.h"
#include "shared/InputSynthesis.h"

namespace vx {
namespace {

std::string Text(int n) {
    switch (n) {
        case 64:
            return "|side";
        case 65:
            return "|key %s";
        case 69:
            return "Connected";
        default:
            return "#" + std::to_string(n);
    }
}

TEST(SenderStartup, ChecksInOrder) {
    EXPECT_EQ(EarlyStartupCheck(false, "1.0.41", "1.0.41"), StartupFailure::None);
    // The receiver on this computer is told first, whatever the component's version.
    EXPECT_EQ(EarlyStartupCheck(true, "0.9", "1.0.41"), StartupFailure::ReceiverRunning);
    EXPECT_EQ(EarlyStartupCheck(false, "1.0.40", "1.0.41"), StartupFailure::WrongCaptureVersion);
    EXPECT_EQ(EarlyStartupCheck(false, "1.0.041", "1.0.41"), StartupFailure::None);
    EXPECT_EQ(EarlyStartupCheck(false, "", "1.0.41"), StartupFailure::WrongCaptureVersion);
    EXPECT_EQ(EarlyStartupCheck(false, "garbage", "garbage"), StartupFailure::WrongCaptureVersion);
    EXPECT_EQ(static_cast<int>(StartupFailure::ReceiverRunning), 58);
    EXPECT_EQ(static_cast<int>(StartupFailure::WrongCaptureVersion), 59);
    EXPECT_EQ(static_cast<int>(StartupFailure::SetHookFailed), 60);
}

TEST(SenderMenu, Visibility) {
    struct Case {
        MenuInput in;
        MenuVisibility want;
    };
    const Case cases[] = {
        // Dialogs that do not exist keep their entries hidden.
        {{true, false, false, false, false, false}, {true, true, true, true, false, false, true}},
        {{true, false, false, false, true, true}, {true, true, true, true, true, true, true}},
        {{false, false, false, false, true, true}, {true, true, false, false, false, false, true}},
        {{true, true, false, false, true, true}, {false, true, true, true, true, true, true}},
        {{true, false, true, false, true, true}, {true, true, true, true, false, true, true}},
        {{true, false, false, true, true, true}, {true, true, true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        const MenuVisibility v = ComputeMenuVisibility(c.in);
        EXPECT_EQ(v, c.want) << c.in.canChangeCursor << c.in.doNoTray << c.in.doNoChangeLabel
                             << c.in.doNoOpts << c.in.cursorOptsDialogAvailable
                             << c.in.settingsDialogAvailable;
    }
    EXPECT_EQ(DisableItemTag(false), 902);
    EXPECT_EQ(DisableItemTag(true), 906);
}

TEST(SenderTray, ClickModifiers) {
    struct Case {
        int state;
        bool canChange;
        bool dialogs;
        TrayClickAction want;
    };
    using A = TrayClickAction;
    const Case cases[] = {
        {0, true, true, A::ShowMenu},
        {modCtrl, true, true, A::ToggleClientDisabled},
        {modCtrl, true, false, A::ToggleClientDisabled},
        {modCtrl, false, true, A::ShowMenu},  // the receiver does not allow changes
        {modAlt, true, true, A::OpenSettings},
        {modShift, true, true, A::OpenCursorOptions},
        // Without their dialogs Alt and Shift open the menu: a click never does nothing.
        {modAlt, true, false, A::ShowMenu},
        {modShift, true, false, A::ShowMenu},
        // Only a modifier alone counts.
        {modCtrl | modShift, true, true, A::ShowMenu},
        {modCtrl | modCapsLock, true, true, A::ShowMenu},
        {modCapsLock, true, true, A::ShowMenu},
        {modWin, true, true, A::ShowMenu},
        {modCtrl | modWin, true, true, A::ShowMenu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideTrayClick(c.state, c.canChange, c.dialogs, c.dialogs), c.want)
            << c.state << " " << c.canChange << " " << c.dialogs;
}

TEST(SenderUpdate, IncompatibleTwiceAsksOnce) {
    UpdateState s;
    // 202: incompatible, the receiver offers an update.
    VersionOutcome o = OnVersionResult(s, true, kReasonUpdateOffered);
    EXPECT_TRUE(o.notCompatibleChanged);
    EXPECT_EQ(o.question, VersionQuestion::None);
    EXPECT_TRUE(s.NotCompatible);
    EXPECT_EQ(OnUpdateQuestion(s), 55);
    EXPECT_FALSE(s.CanInstall);  // until the caller stores the answer
    s.CanInstall = false;        // the user said No
    // The next connection cycle answers 202 again: no second question.
    o = OnVersionResult(s, true, kReasonUpdateOffered);
    EXPECT_FALSE(o.notCompatibleChanged);
    EXPECT_EQ(OnUpdateQuestion(s), std::nullopt);
    EXPECT_TRUE(s.NotCompatible);
}

TEST(SenderUpdate, OnceIncompatibleNeverAskedAgainEvenAfterYes) {
    UpdateState s;
    OnVersionResult(s, true, kReasonUpdateOffered);
    ASSERT_EQ(OnUpdateQuestion(s), 55);
    s.CanInstall = true;  // Yes
    OnVersionResult(s, true, kReasonUpdateOffered);
    EXPECT_FALSE(s.CanInstall);
    // Incompatibility is never cleared during the run.
    OnVersionResult(s, false, 0);
    EXPECT_TRUE(s.NotCompatible);
}

TEST(SenderUpdate, ReasonsAndProbe) {
    UpdateState s;
    EXPECT_EQ(OnVersionResult(s, true, kReasonNoUpdate).question, VersionQuestion::AskDownloadPage);
    UpdateState t;
    EXPECT_EQ(OnVersionResult(t, true, kReasonReceiverTooOld).question,
              VersionQuestion::WarnReceiverOld);
    UpdateState compatible;
    const VersionOutcome o = OnVersionResult(compatible, false, 0);
    EXPECT_FALSE(o.notCompatibleChanged);
    EXPECT_EQ(o.question, VersionQuestion::None);
    EXPECT_EQ(OnUpdateQuestion(compatible), 61);  // a newer sender is offered

    UpdateState probing;
    probing.TestConnect = true;
    EXPECT_EQ(OnVersionResult(probing, true, kReasonNoUpdate).question, VersionQuestion::None);
    EXPECT_FALSE(probing.NotCompatible);
    EXPECT_EQ(OnUpdateQuestion(probing), std::nullopt);
    EXPECT_TRUE(probing.CanInstall);
}

TEST(SenderUpdate, SetupFileResult) {
    UpdateState s;
    EXPECT_EQ(OnSetupFileResult(s, true, true), SetupFileAction::CheckAndRun);
    EXPECT_EQ(OnSetupFileResult(s, true, false), SetupFileAction::Nothing);
    EXPECT_TRUE(s.CanInstall);
    EXPECT_EQ(OnSetupFileResult(s, false, true), SetupFileAction::AskDownloadPage);
    EXPECT_FALSE(s.CanInstall);

    const LauncherCommand c =
        SenderLauncherCommand("/opt/vellox/", "/tmp/VelloxTemp-0/", "VXSetup.exe");
    EXPECT_EQ(c.program, "/opt/vellox/vxinst");
    ASSERT_EQ(c.args.size(), 2u);
    EXPECT_EQ(c.args[0], "/tmp/VelloxTemp-0/VXSetup.exe");
    EXPECT_EQ(c.args[1], "/VXUPDATESENDER /NORESTART");
    EXPECT_EQ(SenderLauncherCommand("/a", "/b", "S").args[0], "/b/S");
}

TEST(SenderFirstConnection, HintText) {
    EXPECT_EQ(FirstConnectionHintText(0, "", Text), std::nullopt);
    EXPECT_EQ(FirstConnectionHintText(1, "", Text), "Connected|side");
    EXPECT_EQ(FirstConnectionHintText(0, "F12", Text), "Connected|key F12");
    EXPECT_EQ(FirstConnectionHintText(3, "Ctrl-F12", Text), "Connected|side|key Ctrl-F12");
}

}  // namespace
}  // namespace vx
