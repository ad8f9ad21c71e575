// The sender's main form on the simulated desktop and input-capture component (offscreen Qt,
// no tray host): the start-up order and its failures, remote mode and the orderly end, the
// hand-over, and the update questions with the connection thread's waiting reply. Runs in the
// sanitizer build too, unlike the tests on a real X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/sim/SimPlatform.h"
#include "sender/SenderMessages.h"
#include "sender/app/TVXSendMain.h"
#include "shared/CursorResources.h"

namespace vx {
namespace {

std::string RepoRoot() {
    std::string f = __FILE__;  // <root>/tests/unit/senderform/SenderFormSimTest.cpp
    for (int i = 0; i < 4; ++i)
        f = f.substr(0, f.find_last_of('/'));
    return f;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int UnusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

void SpinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool SpinUntil(const std::function<bool()>& pred, int timeoutMs = 3000) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class AnsweringDialogs : public SenderDialogs {
  public:
    int MessageBox(const std::string&, const std::string& text, Buttons buttons, Icon,
                   bool) override {
        texts.push_back(text);
        return buttons == Buttons::YesNo ? answer : mrOk;
    }
    CheckBoxDlgResult CheckBoxNotice(const std::string&, const std::string& text, TDlgButtons,
                                     const std::string&) override {
        texts.push_back(text);
        return {mrOk, false};
    }
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    bool StartProgram(const std::string&, const std::vector<std::string>&) override {
        return false;
    }
    std::vector<std::string> texts;
    std::vector<std::string> urls;
    int answer = mrYes;
};

class SenderFormSimTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "vx_unit_senderform";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);  // lives until the process ends
        }
    }
    void SetUp() override {
        char tmpl[] = "/tmp/vx-senderform.XXXXXX";
        root_ = mkdtemp(tmpl);
        const std::string cfg = root_ + "/home/.config/Vellox Sender";
        std::system(("mkdir -p '" + cfg + "' '" + root_ + "/prog' '" + root_ +
                     "/tmp' && mkdir -m 700 '" + root_ + "/run' && ln -s '" + RepoRoot() +
                     "/lang/vxslang.lng' '" + root_ + "/prog/'")
                        .c_str());
        port_ = UnusedPort();
        std::ofstream(cfg + "/config.ini")
            << "[Dialogs]\nShowVMWarn=0\n[Network]\nPort=" << port_ << "\n[Mouse]\nSwitchKey=123\n";
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
        setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        setenv("LC_ALL", "C", 1);
        unsetenv("XDG_CONFIG_DIRS");
        plat_.setSingleMonitor(1920, 1080);
    }
    void TearDown() override {
        if (form_)
            form_->FormDestroy();
        form_.reset();
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    SenderStartOptions Options() {
        SenderStartOptions o;
        o.programFile = root_ + "/prog/Vellox_Sender";
        o.runtimeDir = root_ + "/run";
        o.platform = &plat_;
        o.capture = &cap_;
        o.dialogs = &dialogs_;
        o.connectPauseMs = 0;
        return o;
    }
    void Start(std::vector<std::string> args = {}) {
        SenderStartOptions o = Options();
        o.args = std::move(args);
        form_ = std::make_unique<TVXSendMain>(o);
        ASSERT_TRUE(form_->FormCreate());
        form_->TimeoutTimer->stop();
        form_->Core()->DisconnectFromReceiver();
        SpinFor(20);
    }
    void Post(uint32_t msg, intptr_t w = 0, intptr_t l = 0,
              std::shared_ptr<MessagePayload> payload = nullptr) {
        form_->queue().postMessage(Message{msg, w, l, std::move(payload)});
        SpinFor(20);
    }
    bool CaptureGot(uint32_t msg, intptr_t w) const {
        for (const auto& m : cap_.received) {
            if (m.msg == msg && m.wParam == w)
                return true;
        }
        return false;
    }

    std::string root_;
    int port_ = 0;
    SimPlatform plat_;
    SimInputCapture cap_;
    AnsweringDialogs dialogs_;
    std::unique_ptr<TVXSendMain> form_;
};

TEST_F(SenderFormSimTest, RemoteModeAndOrderlyEnd) {
    std::vector<CursorImage> before(plat_.cursors, plat_.cursors + kSystemCursorCount);
    Start();
    EXPECT_EQ(form_->HookThreadId(), cap_.threadId);
    EXPECT_TRUE(CaptureGot(MSG_CAPTURE_SET_HOTKEY, 123));  // the component learns the hotkey
    EXPECT_EQ(form_->CurrentIconName(), "VXC_0");

    Post(MSG_TCP_REGISTERED);
    Post(MSG_TCP_CURSOR_INDEX, 1);
    ASSERT_EQ(form_->Status(), csRemote);
    EXPECT_TRUE(cap_.remoteMode);
    EXPECT_EQ(plat_.cursors[0], BlankCursorImage());

    bool closed = false;
    QObject::connect(form_.get(), &TVXSendMain::Closed, [&] { closed = true; });
    form_->Close();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(cap_.remoteMode);
    EXPECT_TRUE(cap_.quit);  // WM_QUIT went to the capture thread
    EXPECT_TRUE(CaptureGot(MSG_CAPTURE_SET_HOTKEY, 0));
    for (int i = 0; i < kSystemCursorCount; ++i)
        EXPECT_EQ(plat_.cursors[i], before[static_cast<size_t>(i)]) << i;
    EXPECT_NE(ReadFile(root_ + "/home/.config/Vellox Sender/config.ini").find("[Expert]"),
              std::string::npos);
}

TEST_F(SenderFormSimTest, StartUpFailuresEndTheStartAndLeaveNothingBehind) {
    struct Case {
        std::string version;
        uint64_t threadId;
        int text;
        bool settingsWritten;
    };
    const Case cases[] = {{"1.0.40", 4242, 59, false}, {"1.0.41", 0, 60, true}};
    for (const Case& c : cases) {
        SimInputCapture cap;
        cap.versionText = c.version;
        cap.threadId = c.threadId;
        AnsweringDialogs dialogs;
        SenderStartOptions o = Options();
        o.capture = &cap;
        o.dialogs = &dialogs;
        const std::string cfg = root_ + "/home/.config/Vellox Sender/config.ini";
        const std::string before = ReadFile(cfg);
        {
            TVXSendMain form(o);
            EXPECT_FALSE(form.FormCreate()) << c.version;
            ASSERT_EQ(dialogs.texts.size(), 1u);
            EXPECT_EQ(dialogs.texts[0], form.T(c.text));
        }
        EXPECT_EQ(ReadFile(cfg) != before, c.settingsWritten) << c.version;
    }
}

TEST_F(SenderFormSimTest, UpdateQuestionAnswersTheWaitingThread) {
    Start();
    Post(MSG_TCP_VERSION_RESULT, 0, 0);
    EXPECT_FALSE(form_->NotCompatible());
    Post(MSG_TCP_UPDATE_QUESTION);
    ASSERT_TRUE(SpinUntil([&] { return form_->Core()->Channel().msgEvent.isSet(); }));
    ASSERT_EQ(dialogs_.texts.size(), 1u);
    EXPECT_EQ(dialogs_.texts[0], form_->T(61));
    EXPECT_TRUE(form_->CanInstall());  // answered Yes

    // The connection thread's consent query waits for the answer.
    auto reply = std::make_shared<SyncReply>();
    Post(MSG_TCP_CONSENT_QUERY, 0, 0, reply);
    EXPECT_TRUE(reply->done);
    EXPECT_EQ(reply->value, 1);

    Post(MSG_TCP_SETUP_DOWNLOAD);
    Post(MSG_TCP_SETUP_RESULT, 0);  // the download failed
    ASSERT_TRUE(SpinUntil([&] { return dialogs_.texts.size() == 2; }));
    EXPECT_EQ(dialogs_.texts[1], form_->T(51));
    EXPECT_FALSE(form_->CanInstall());
    auto again = std::make_shared<SyncReply>();
    Post(MSG_TCP_CONSENT_QUERY, 0, 0, again);
    EXPECT_EQ(again->value, 0);
}

TEST_F(SenderFormSimTest, HandOverAndHotkey) {
    Start({"-disableremotecursor"});
    EXPECT_TRUE(form_->ClientDisabled());
    EXPECT_EQ(form_->CurrentIconName(), "VXC_3");
    HandOverRequest r;
    r.number = 2;
    EXPECT_EQ(form_->HandleHandOver(r), 1);
    EXPECT_FALSE(form_->ClientDisabled());
    // While disabled the hotkey does nothing; enabled and connected, it switches.
    Post(MSG_TCP_REGISTERED);
    Post(WM_HOTKEY, 123);
    EXPECT_TRUE(form_->Core()->CursorPending());
    r.number = 1;
    form_->HandleHandOver(r);
    EXPECT_TRUE(form_->ClientDisabled());
    // The close request ends it on the next turn of the loop.
    r.kind = HandOverRequest::Close;
    bool closed = false;
    QObject::connect(form_.get(), &TVXSendMain::Closed, [&] { closed = true; });
    EXPECT_EQ(form_->HandleHandOver(r), 1);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(SpinUntil([&] { return closed; }));
    r.kind = HandOverRequest::Data;
    r.number = 2;
    EXPECT_EQ(form_->HandleHandOver(r), 0);  // nothing is taken after the close
}

}  // namespace
}  // namespace vx
