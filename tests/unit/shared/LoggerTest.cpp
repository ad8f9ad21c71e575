#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "shared/Clock.h"
#include "shared/Logger.h"

using namespace vx;
namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// 14 December 2024 at the given hour, minute and second, in UTC (the fixture's time zone).
system_clock::time_point at(int hour, int minute, int second = 0) {
    return sys_days{year{2024} / December / 14} + hours{hour} + minutes{minute} + seconds{second};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        out.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return out;
}

class LoggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = getenv("TZ"))
            oldTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        std::string tmpl = (fs::temp_directory_path() / "vxlog-XXXXXX").string();
        base_ = mkdtemp(tmpl.data());
        clock_.setWallNow(at(9, 5, 7));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    fs::path receiverFile(const char* stamp) const {
        return base_ / "Debug_Vellox_Receiver" / (std::string("vxr_debug_") + stamp + ".txt");
    }

    ManualClock clock_;
    fs::path base_;
    std::optional<std::string> oldTz_;
};

}  // namespace

TEST_F(LoggerTest, StampsAndDateTimeTexts) {
    struct Case {
        system_clock::time_point t;
        const char* stamp;
        const char* text;
    } cases[] = {
        {at(9, 5, 7), "14-12-2024_09.05", "2024-12-14 09:05:07"},
        {at(23, 59, 59), "14-12-2024_23.59", "2024-12-14 23:59:59"},
        {sys_days{year{2025} / January / 2} + hours{0}, "02-01-2025_00.00", "2025-01-02 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFileStamp(c.t), c.stamp);
        EXPECT_EQ(LogDateTimeText(c.t), c.text);
    }
}

TEST_F(LoggerTest, LineLayout) {
    TLogger log(clock_);
    ASSERT_TRUE(ActivateDebugLog(log, clock_, base_.string(), kReceiverLogPattern));
    EXPECT_EQ(log.FileName(), receiverFile("14-12-2024_09.05").string());
    struct Case {
        const char* text;
        bool stamp;
        int type;
        const char* line;
    } cases[] = {
        {"Switch!", true, -1, "(2024-12-14 09:05:07) Switch!"},
        {"Switch!", false, -1, "Switch!"},
        {"text", false, 5, "[5] text"},
        {"text", true, 5, "[5] (2024-12-14 09:05:07) text"},
        {"zero", false, 0, "zero"},
        {"", true, -1, "(2024-12-14 09:05:07) "},
        {"Größe ✓", false, -1, "Größe ✓"},
    };
    for (const auto& c : cases)
        log.Add(c.text, c.stamp, c.type);
    const std::string content = readAll(log.FileName());
    ASSERT_GE(content.size(), 3u);
    EXPECT_NE(content.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
    const auto lines = linesOf(content);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], cases[i].line);
}

TEST_F(LoggerTest, NothingIsWrittenBeforeActivation) {
    TLogger log(clock_);
    log.Add("early");
    log.SetActive(true);  // active without a file name: still nothing
    log.Add("early");
    EXPECT_FALSE(ActivateDebugLog(log, clock_, "", kSenderLogPattern));
    EXPECT_EQ(log.FileName(), "");
    log.SetActive(false);
    log.SetFileName((base_ / "x" / "file.txt").string());
    log.Add("inactive");
    EXPECT_FALSE(fs::exists(base_ / "x" / "file.txt"));
    EXPECT_TRUE(fs::is_directory(base_ / "x"));  // the folder is prepared at once
}

TEST_F(LoggerTest, StartBlock) {
    TLogger log(clock_);
    ASSERT_TRUE(ActivateDebugLog(log, clock_, base_.string() + "/", kSenderLogPattern));
    const fs::path file = base_ / "Debug_Vellox_Sender" / "vxs_debug_14-12-2024_09.05.txt";
    EXPECT_EQ(log.FileName(), file.string());
    WriteLogStartBlock(log, "Vellox Sender", "1.0.41", "Debian GNU/Linux 12 (Kernel 6.1)", 2,
                       Rect{-1280, 0, 1920, 1080});
    const auto lines = linesOf(readAll(file));
    const std::string p = "(2024-12-14 09:05:07) ";
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], p + "Vellox Sender v1.0.41 started");
    EXPECT_EQ(lines[1], p + std::string(69, '-'));
    EXPECT_EQ(lines[2], p + "OS: Debian GNU/Linux 12 (Kernel 6.1)");
    EXPECT_EQ(lines[3], p + "Monitors: 2");
    EXPECT_EQ(lines[4], p + "Desktop: L: -1280, T: 0, R: 1920, B: 1080");
}

TEST_F(LoggerTest, SameMinuteReusesTheFileANewMinuteStartsAnother) {
    TLogger log(clock_);
    ActivateDebugLog(log, clock_, base_.string(), kReceiverLogPattern);
    log.Add("first run");
    clock_.setWallNow(at(9, 5, 50));  // a restart within the same minute
    TLogger again(clock_);
    ActivateDebugLog(again, clock_, base_.string(), kReceiverLogPattern);
    EXPECT_EQ(readAll(receiverFile("14-12-2024_09.05")), "");  // emptied before the start block
    again.Add("second run");
    EXPECT_EQ(linesOf(readAll(receiverFile("14-12-2024_09.05"))),
              std::vector<std::string>{"(2024-12-14 09:05:50) second run"});

    clock_.setWallNow(at(9, 6, 1));  // "-debug" again a minute later: a new file
    ActivateDebugLog(again, clock_, base_.string(), kReceiverLogPattern);
    again.Add("third");
    EXPECT_EQ(linesOf(readAll(receiverFile("14-12-2024_09.05"))).size(), 1u);
    EXPECT_EQ(linesOf(readAll(receiverFile("14-12-2024_09.06"))),
              std::vector<std::string>{"(2024-12-14 09:06:01) third"});
}

TEST_F(LoggerTest, DeletedFileIsCreatedAgain) {
    TLogger log(clock_);
    ActivateDebugLog(log, clock_, base_.string(), kReceiverLogPattern);
    log.Add("one");
    fs::remove(log.FileName());
    log.Add("two");
    EXPECT_EQ(linesOf(readAll(log.FileName())),
              std::vector<std::string>{"(2024-12-14 09:05:07) two"});
}

TEST_F(LoggerTest, ConcurrentAddsLoseNothing) {
    TLogger log(clock_);
    ActivateDebugLog(log, clock_, base_.string(), kReceiverLogPattern);
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Add("thread " + std::to_string(t) + " line " + std::to_string(i), false);
        });
    for (auto& th : threads)
        th.join();
    const auto lines = linesOf(readAll(log.FileName()));
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
    // Every line is whole, and each thread's lines keep their order.
    std::vector<int> next(kThreads, 0);
    for (const auto& l : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(l.c_str(), "thread %d line %d", &t, &i), 2) << l;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++);
    }
}

TEST_F(LoggerTest, UnusableFoldersLoseEntriesSilently) {
    // The log base is a file: the folder cannot be created, the file name becomes empty.
    std::ofstream(base_ / "plainfile") << "x";
    TLogger log(clock_);
    EXPECT_TRUE(ActivateDebugLog(log, clock_, (base_ / "plainfile").string(), kReceiverLogPattern));
    EXPECT_EQ(log.FileName(), "");
    EXPECT_TRUE(log.Active());
    log.Add("lost");
    log.SetFileName("no-folder.txt");
    EXPECT_EQ(log.FileName(), "");

    // The file name is a folder: every entry is dropped, the logger keeps its settings and
    // writes again once the path can be written.
    const fs::path blocked = base_ / "blocked.txt";
    fs::create_directory(blocked);
    log.SetFileName(blocked.string());
    EXPECT_EQ(log.FileName(), blocked.string());
    log.Add("dropped");
    EXPECT_TRUE(fs::is_directory(blocked));
    fs::remove(blocked);
    log.Add("written", false);
    EXPECT_EQ(readAll(blocked), "written\r\n");
}

TEST(LoggerTexts, SessionChanges) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, "Connected to a local Session"},
        {2, "Disconnected from local Session"},
        {3, "Connected to a remote Session"},
        {4, "Disconnected from remote Session"},
        {7, "Session locked"},
        {8, "Session UNlocked"},
        {5, "Session change: 5"},
        {0, "Session change: 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionChangeText(c.code), c.text);
}
