#include <gtest/gtest.h>

#include "protocol/LineReader.h"

using vx::protocol::LineReader;
using Status = LineReader::Status;

namespace {
std::vector<std::string> drain(LineReader& r) {
    std::vector<std::string> out;
    std::string line;
    while (r.next(line) == Status::Line)
        out.push_back(line);
    return out;
}
}  // namespace

TEST(LineReader, SplitsOnLfAndDropsOneCrBeforeIt) {
    LineReader r;
    r.feed("A\r\nB\nC\r\r\n\r\n");
    EXPECT_EQ(drain(r), (std::vector<std::string>{"A", "B", "C\r", ""}));
}

TEST(LineReader, ReassemblesLinesSplitAcrossReads) {
    LineReader r;
    std::vector<std::string> got;
    for (char c : std::string("MOVECURSOR 1 2 3\r\nREGISTER\r\n")) {
        r.feed(std::string(1, c));
        for (auto& l : drain(r))
            got.push_back(l);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"MOVECURSOR 1 2 3", "REGISTER"}));
    EXPECT_EQ(r.buffered(), 0u);
}

TEST(LineReader, LengthLimitCountsCharactersBeforeCrLf) {
    struct Case {
        size_t length;
        const char* end;
        bool ok;
    };
    for (const Case& c : {Case{16384, "\r\n", true}, Case{16384, "\n", true},
                          Case{16385, "\n", false}, Case{16385, "\r\n", false}}) {
        LineReader r;
        r.feed(std::string(c.length, 'x') + c.end);
        std::string line;
        EXPECT_EQ(r.next(line), c.ok ? Status::Line : Status::Overflow) << c.length;
    }
}

TEST(LineReader, OverflowsWithoutWaitingForTheLf) {
    LineReader r;
    std::string line;
    r.feed(std::string(16384, 'x'));
    EXPECT_EQ(r.next(line), Status::NeedMore);
    r.feed("\r");  // a CR may still be followed by its LF
    EXPECT_EQ(r.next(line), Status::NeedMore);
    r.feed("y");
    EXPECT_EQ(r.next(line), Status::Overflow);
    EXPECT_FALSE(r.feed("more\n"));
    EXPECT_EQ(r.next(line), Status::Overflow);
    EXPECT_EQ(r.buffered(), 0u);
}

TEST(LineReader, KeepsNulAndHighBytesInsideTheLine) {
    LineReader r;
    r.feed(std::string("A\0B\xff\n", 5));
    std::string line;
    ASSERT_EQ(r.next(line), Status::Line);
    EXPECT_EQ(line, std::string("A\0B\xff", 4));
}
