// The sender's connection thread against a scripted server over loopback: the opening exchange
// (greeting, version answers, the update offer and download, registration), the poll pass, the
// batch of queued lines with its replies, and broken replies.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "integration/sender/RawServer.h"
#include "sender/TCPClientThread.h"
#include "shared/MessageQueue.h"

namespace vx {
namespace {

using test::RawConn;
using test::RawServer;

TcpClientTimings FastTimings() {
    TcpClientTimings t;
    t.connectTimeoutMs = 1000;
    t.readTimeoutMs = 3000;
    t.commandWaitMs = 30;
    t.failPauseMs = 20;
    t.versionPauseMs = 40;
    return t;
}

// Collects what the thread tells the main form; answers the two waited-for messages.
class Owner {
  public:
    Owner() {
        queue.setHandler([this](const Message& m) {
            intptr_t result = 0;
            if (m.msg == MSG_TCP_CONSENT_QUERY)
                result = consent ? 1 : 0;
            if (auto* p = dynamic_cast<NewLabelPayload*>(m.payload.get()))
                names.push_back(p->name);
            if (m.msg == MSG_TCP_UPDATE_QUESTION && answerQuestion)
                channel.msgEvent.set();
            if (auto* r = dynamic_cast<SyncReply*>(m.payload.get()))
                r->answer(result);
            msgs.push_back(m);
            return result;
        });
    }
    // Handles messages until pred holds (false after 5 s).
    bool WaitUntil(const std::function<bool()>& pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            queue.waitAndProcess(5);
        }
        return true;
    }
    int Count(uint32_t msg) const {
        int n = 0;
        for (const auto& m : msgs)
            n += m.msg == msg;
        return n;
    }
    // The first message of a kind, as (W, L).
    std::pair<intptr_t, intptr_t> First(uint32_t msg) const {
        for (const auto& m : msgs) {
            if (m.msg == msg)
                return {m.wParam, m.lParam};
        }
        return {-99, -99};
    }
    std::unique_ptr<TTCPClientThread> Start(int port, std::string localAddress = {},
                                            std::string tempDir = {}) {
        TcpClientConfig c;
        c.server = "127.0.0.1";
        c.port = port;
        c.localAddress = std::move(localAddress);
        c.versionText = "1.0.41";
        c.tempDir = std::move(tempDir);
        c.timings = FastTimings();
        if (std::getenv("VX_TEST_VERBOSE"))
            c.log = [](const std::string& l) { std::fprintf(stderr, "%s\n", l.c_str()); };
        return std::make_unique<TTCPClientThread>(&queue, c, channel);
    }

    MessageQueue queue;
    CommandChannel channel;
    bool consent = false;
    bool answerQuestion = true;
    std::vector<Message> msgs;
    std::vector<std::string> names;
};

// Lines a script received, shared with the test.
struct Seen {
    std::mutex m;
    std::vector<std::string> lines;
    void Add(const std::string& l) {
        std::lock_guard lock(m);
        lines.push_back(l);
    }
    int Count(const std::string& l) {
        std::lock_guard lock(m);
        return static_cast<int>(std::count(lines.begin(), lines.end(), l));
    }
    std::vector<std::string> All() {
        std::lock_guard lock(m);
        return lines;
    }
};

// Answers the poll pass like a receiver that allows everything; queued lines get `batchReply`.
void ServeCommands(RawConn& c, Seen& seen,
                   const std::function<std::string(const std::string&)>& batchReply) {
    for (;;) {
        std::string line = c.readLine();
        if (c.closed())
            return;
        seen.Add(line);
        if (line == "CANSHOWCURSOR" || line == "CANCHANGECURSOR")
            c.sendLine("201");
        else if (line == "GETCURSORNAME" || line == "FORCECURSOR")
            c.sendLine("202");
        else
            c.send(batchReply(line));
    }
}

void OpeningExchange(RawConn& c, Seen& seen) {
    c.sendLine("204");
    seen.Add(c.readLine());  // VERSION
    c.sendLine("201");
    c.sendLine("1.0.41");
    seen.Add(c.readLine());  // REGISTER
    c.sendLine("200");
}

TEST(TCPClientThreadTest, NoReceiverAtTheAddressRetriesAfterEachFailedConnect) {
    int port;
    {
        RawServer gone([](RawConn&, int) {});
        port = gone.port();
    }
    Owner o;
    auto t = o.Start(port);
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_CONNECTION_ENDED) >= 3; }));
    t.reset();
    EXPECT_EQ(o.Count(MSG_TCP_CONNECTION_ENDED), static_cast<int>(o.msgs.size()));
}

TEST(TCPClientThreadTest, WrongGreetingIsNeverUsed) {
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        c.sendLine("220 somebody else");
        std::string l = c.readLine();
        if (!c.closed())
            seen.Add(l);
    });
    Owner o;
    auto t = o.Start(srv.port());
    ASSERT_TRUE(o.WaitUntil([&] { return srv.connections() >= 2; }));
    t.reset();
    EXPECT_TRUE(seen.All().empty());
    EXPECT_EQ(o.Count(MSG_TCP_VERSION_RESULT), 0);
}

struct VersionCase {
    const char* name;
    std::vector<std::string> answer;  // lines after VERSION
    intptr_t w, l;                    // version result
    bool asked;                       // update question posted
    bool registers;
};

TEST(TCPClientThreadTest, VersionAnswers) {
    const VersionCase cases[] = {
        {"201 compatible", {"201", "1.0.41"}, 0, 0, false, true},
        {"201 receiver 1.0.33", {"201", "1.0.33"}, 0, 0, false, true},
        {"201 receiver too old", {"201", "1.0.32"}, 1, 2, false, false},
        {"209 update declined", {"209", "1.0.50"}, 0, 0, true, true},
        {"202 update declined", {"202"}, 1, 0, true, false},
        {"210 no update", {"210"}, 1, 1, false, false},
    };
    for (const VersionCase& vc : cases) {
        SCOPED_TRACE(vc.name);
        Seen seen;
        RawServer srv([&](RawConn& c, int) {
            c.sendLine("204");
            std::string version = c.readLine();
            seen.Add(version);
            for (const auto& l : vc.answer)
                c.sendLine(l);
            for (;;) {
                std::string l = c.readLine();
                if (c.closed())
                    return;
                seen.Add(l);
                c.sendLine(l == "REGISTER" ? "200" : "202");
            }
        });
        Owner o;
        auto t = o.Start(srv.port());
        // Two cycles, so that the update question is seen to be asked once at most.
        ASSERT_TRUE(o.WaitUntil([&] {
            return vc.registers ? o.Count(MSG_TCP_REGISTERED) >= 1
                                : o.Count(MSG_TCP_CONNECTION_ENDED) >= 2;
        }));
        t.reset();
        EXPECT_EQ(seen.All().front(), "VERSION 1.0.41");
        EXPECT_EQ(o.First(MSG_TCP_VERSION_RESULT), (std::pair<intptr_t, intptr_t>{vc.w, vc.l}));
        // The thread asks in every cycle; the main form asks the user once (its own rule).
        EXPECT_EQ(o.Count(MSG_TCP_UPDATE_QUESTION) > 0, vc.asked);
        EXPECT_EQ(seen.Count("GETUPDATE"), 0);
        EXPECT_EQ(seen.Count("REGISTER") > 0, vc.registers);
        if (vc.registers) {
            EXPECT_EQ(o.First(MSG_TCP_REGISTRATION_OK), (std::pair<intptr_t, intptr_t>{1, 0}));
        }
    }
}

TEST(TCPClientThreadTest, AcceptedUpdateIsStoredInTheTemporaryFolder) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vx-sender-update-" + std::to_string(::getpid())) / "sub";
    std::filesystem::remove_all(dir.parent_path());
    std::string file(1000, '\0');
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<char>(i * 7);
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        c.sendLine("204");
        seen.Add(c.readLine());
        c.sendLine("202");
        std::string l = c.readLine();
        seen.Add(l);
        if (l != "GETUPDATE")
            return;
        c.sendLine("200");
        c.send(std::string("\x00\x00\x03\xE8", 4) + file);
        seen.Add(c.readLine());
        c.sendLine("200");
        ServeCommands(c, seen, [](const std::string&) { return "200\r\n"; });
    });
    Owner o;
    o.consent = true;
    auto t = o.Start(srv.port(), {}, dir.string());
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_REGISTERED) >= 1; }));
    t.reset();
    EXPECT_EQ(o.Count(MSG_TCP_SETUP_DOWNLOAD), 1);
    EXPECT_EQ(o.First(MSG_TCP_SETUP_RESULT).first, 1);
    std::ifstream in(dir / kSetupFileName, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, file);
    EXPECT_FALSE(std::filesystem::exists(dir / "VXSetup.exe.part"));
    std::filesystem::remove_all(dir.parent_path());
}

TEST(TCPClientThreadTest, RefusedUpdateEndsTheCycle) {
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
        c.sendLine("209");
        c.sendLine("1.0.50");
        std::string l = c.readLine();
        seen.Add(l);
        c.sendLine("202");
        l = c.readLine();
        if (!c.closed())
            seen.Add(l);
    });
    Owner o;
    o.consent = true;
    auto t = o.Start(srv.port(), {}, std::filesystem::temp_directory_path().string());
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_CONNECTION_ENDED) >= 1; }));
    t.reset();
    EXPECT_EQ(seen.All().front(), "GETUPDATE");
    EXPECT_EQ(seen.Count("REGISTER"), 0);
    EXPECT_EQ(o.First(MSG_TCP_SETUP_RESULT).first, 0);
}

TEST(TCPClientThreadTest, BrokenDownloadReportsFailureAndReconnects) {
    RawServer srv([&](RawConn& c, int no) {
        c.sendLine("204");
        c.readLine();
        c.sendLine(no == 0 ? "202" : "210");
        if (no > 0)
            return;
        c.readLine();
        c.sendLine("200");
        c.send(std::string("\x00\x00\x03\xE8", 4) + "only a part");
    });
    Owner o;
    o.consent = true;
    const auto dir =
        std::filesystem::temp_directory_path() / ("vx-sender-broken-" + std::to_string(::getpid()));
    auto t = o.Start(srv.port(), {}, dir.string());
    ASSERT_TRUE(o.WaitUntil([&] { return srv.connections() >= 2; }));
    t.reset();
    EXPECT_EQ(o.First(MSG_TCP_SETUP_RESULT).first, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / kSetupFileName));
    EXPECT_FALSE(std::filesystem::exists(dir / "VXSetup.exe.part"));
    std::filesystem::remove_all(dir);
}

TEST(TCPClientThreadTest, PollPassAndBatchReplies) {
    Seen seen;
    std::atomic<int> exitPolls{0};
    RawServer srv([&](RawConn& c, int) {
        OpeningExchange(c, seen);
        for (;;) {
            std::string line = c.readLine();
            if (c.closed())
                return;
            seen.Add(line);
            if (line == "CANSHOWCURSOR" || line == "CANCHANGECURSOR") {
                c.sendLine("201");
            } else if (line == "GETCURSORNAME") {
                c.sendLine(seen.Count(line) == 1 ? "201" : "202");
                if (seen.Count(line) == 1)
                    c.sendLine("New label");
            } else if (line == "FORCECURSOR") {
                c.sendLine("201");
            } else if (line == "CHECKMOUSEEXIT 2") {
                if (++exitPolls < 3) {
                    c.sendLine("200");
                } else {
                    c.sendLine("205");
                    c.sendLine("35");
                    c.sendLine("3");
                }
            } else if (line.rfind("ADDCURSOR", 0) == 0) {
                c.sendLine("903");
            } else if (line == "CHECKREMOVED") {
                c.sendLine(seen.Count(line) == 1 ? "207" : "206");
            } else if (line == "MOVECURSOR 1 2 3") {
                c.sendLine("402");
            } else if (line == "UNKNOWN") {
                c.sendLine("400-Unknown Command");
                c.sendLine("400 UNKNOWN");
            } else {
                c.sendLine("200");
            }
        }
    });
    Owner o;
    auto t = o.Start(srv.port());
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_FORCED_CURSOR) >= 1; }));
    EXPECT_EQ(o.First(MSG_TCP_CURSOR_REFUSED), (std::pair<intptr_t, intptr_t>{0, 0}));
    EXPECT_EQ(o.First(MSG_TCP_LABEL_REFUSED), (std::pair<intptr_t, intptr_t>{0, 0}));
    EXPECT_EQ(o.First(MSG_TCP_FORCED_CURSOR), (std::pair<intptr_t, intptr_t>{1, 0}));
    EXPECT_EQ(o.names, std::vector<std::string>{"New label"});
    EXPECT_EQ(t->NewName(), "New label");

    // Several lines queued between two passes travel in one batch, in order.
    o.channel.QueueCommand("UNKNOWN");
    o.channel.QueueCommand("ADDCURSOR 1 1 0 0 0 0 3 100 0");
    o.channel.QueueCommand("MOVECURSOR 1 2 3");
    o.channel.QueueCommand("CHECKREMOVED");
    o.channel.QueueCommand("CHECKREMOVED");
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_POINTER_LEFT) == 1; }));
    t.reset();
    EXPECT_EQ(o.First(MSG_TCP_CURSOR_INDEX), (std::pair<intptr_t, intptr_t>{2, 0}));
    EXPECT_EQ(o.First(MSG_TCP_POINTER_LEFT), (std::pair<intptr_t, intptr_t>{3, 35}));
    EXPECT_EQ(o.Count(MSG_TCP_CURSOR_REMOVED), 2);
    EXPECT_EQ(o.First(MSG_TCP_CURSOR_REMOVED).first, 0);
    EXPECT_EQ(o.Count(MSG_TCP_CURSOR_REFUSED) > 0, true);
    bool refusedByBatch = false;
    for (const auto& m : o.msgs)
        refusedByBatch |= m.msg == MSG_TCP_CURSOR_REFUSED && m.wParam == 1;
    EXPECT_TRUE(refusedByBatch);
    EXPECT_EQ(exitPolls.load(), 3);
    // The poll pass order, with CHECKMOUSEEXIT between GETCURSORNAME and FORCECURSOR.
    const auto all = seen.All();
    auto it = std::find(all.begin(), all.end(), "CHECKMOUSEEXIT 2");
    ASSERT_NE(it, all.end());
    EXPECT_EQ(*(it - 1), "GETCURSORNAME");
    EXPECT_EQ(*(it + 1), "FORCECURSOR");
}

TEST(TCPClientThreadTest, ExitDataThatIsNotANumberCountsAsZero) {
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        OpeningExchange(c, seen);
        ServeCommands(c, seen, [](const std::string& l) -> std::string {
            if (l.rfind("ADDCURSOR", 0) == 0)
                return "901\r\n";
            if (l == "CHECKMOUSEEXIT 0")
                return "205\r\nabc\r\n 4 \r\n";
            return "200\r\n";
        });
    });
    Owner o;
    auto t = o.Start(srv.port());
    o.channel.QueueCommand("ADDCURSOR 1 1 0 0 0 0 3 100 0");
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_POINTER_LEFT) == 1; }));
    t.reset();
    EXPECT_EQ(o.First(MSG_TCP_POINTER_LEFT), (std::pair<intptr_t, intptr_t>{4, 0}));
}

TEST(TCPClientThreadTest, ReplyThatIsNotANumberEndsTheConnection) {
    RawServer bad([&](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
        c.sendLine("201");
        c.sendLine("1.0.41");
        c.readLine();
        c.sendLine("200");
        c.readLine();  // CANSHOWCURSOR
        c.sendLine("abc def");
        c.readLine();
    });
    Owner o;
    auto t = o.Start(bad.port());
    ASSERT_TRUE(o.WaitUntil([&] { return bad.connections() >= 2; }));
    t.reset();
    EXPECT_GE(o.Count(MSG_TCP_CONNECTION_ENDED), 1);
    EXPECT_EQ(o.Count(MSG_TCP_CURSOR_REFUSED), 0);
}

TEST(TCPClientThreadTest, LineQueuedDuringTheWaitIsSentAtOnce) {
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        OpeningExchange(c, seen);
        ServeCommands(c, seen, [](const std::string&) { return "200\r\n"; });
    });
    Owner o;
    TcpClientConfig c;
    c.server = "127.0.0.1";
    c.port = srv.port();
    c.versionText = "1.0.41";
    c.timings = FastTimings();
    c.timings.commandWaitMs = 1500;
    auto t = std::make_unique<TTCPClientThread>(&o.queue, c, o.channel);
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_FORCED_CURSOR) >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the thread now waits
    auto start = std::chrono::steady_clock::now();
    o.channel.QueueCommand("MOUSEBUTTON 1 1 1");
    ASSERT_TRUE(o.WaitUntil([&] { return seen.Count("MOUSEBUTTON 1 1 1") == 1; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // Stopping does not wait out the 1500 ms.
    start = std::chrono::steady_clock::now();
    t.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

TEST(TCPClientThreadTest, ConnectionIsBoundToTheChosenLocalAddress) {
    Seen seen;
    RawServer srv([&](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
    });
    Owner o;
    auto t = o.Start(srv.port(), "127.0.0.2");
    ASSERT_TRUE(o.WaitUntil([&] { return srv.connections() >= 1; }));
    t.reset();
    EXPECT_EQ(srv.peers().front(), "127.0.0.2");
}

TEST(TCPClientThreadTest, StoppingWhileTheUpdateQuestionIsOpenDoesNotHang) {
    RawServer srv([&](RawConn& c, int) {
        c.sendLine("204");
        c.readLine();
        c.sendLine("202");
        c.readLine();
    });
    Owner o;
    o.answerQuestion = false;
    auto t = o.Start(srv.port());
    ASSERT_TRUE(o.WaitUntil([&] { return o.Count(MSG_TCP_UPDATE_QUESTION) == 1; }));
    // As the main form's disconnect does: release the question, stop, wait, without handling
    // any message meanwhile.
    o.channel.msgEvent.set();
    t->Terminate();
    t->WaitFor();
    EXPECT_TRUE(t->Finished());
}

}  // namespace
}  // namespace vx
