// Replies of the command protocol: the server's reply lines and the data written after them, and
// the client's rule for reading a reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::protocol {

constexpr const char* kLineEnd = "\r\n";

// Reply codes.
enum ReplyCode : int {
    rcOk = 200,
    rcYes = 201,  // CANSHOWCURSOR, CANCHANGECURSOR, FORCECURSOR, VERSION, GETCURSORNAME
    rcNo = 202,   // ... and VERSION: too old, update available; GETUPDATE: no file
    rcGreeting = 204,
    rcMouseExit = 205,  // CHECKMOUSEEXIT: the cursor left at an edge, two lines follow
    rcRemoved = 206,    // CHECKREMOVED: no cursor of the peer remains
    rcNotRemoved = 207,
    rcUpdateAvailable = 209,  // VERSION: compatible, a newer sender setup is held
    rcTooOldNoUpdate = 210,   // VERSION: too old, no setup file
    rcUnknown = 400,          // unknown command (two lines); negative slot
    rcTooFewParams = 401,
    rcNotAllowed = 402,
    rcFailure = 500,        // handler failure (two lines)
    rcAddCursorBase = 901,  // ADDCURSOR: 901 + slot
};

// Highest slot an ADDCURSOR reply can name (901 + 98 = 999).
constexpr int kMaxCursorSlot = 98;

// "204" CR LF.
std::string replyLine(int code);
// "400-First" CR LF "400 Second" CR LF.
std::string replyTwoLines(int code, std::string_view first, std::string_view second);
std::string unknownCommandReply(std::string_view receivedLine);
std::string failureReply(std::string_view description);
// One data line after a reply.
std::string dataLine(std::string_view text);
// The 4-byte big-endian length that precedes GETUPDATE's file.
std::string lengthPrefix(uint32_t length);
uint32_t readLengthPrefix(std::string_view fourBytes);

// The client's reading of a reply: blank lines are skipped, lines are trimmed of blanks, and the
// reply ends with a line shorter than four characters or whose fourth character is a space.
struct Reply {
    int code = 0;                    // 0 when the last line does not start with a number
    std::vector<std::string> lines;  // trimmed, in order
    // Text of the last line after the code ("" for a bare code).
    std::string text() const;
};

class ReplyReader {
  public:
    // Takes one received line; returns true when the reply is complete (see reply()).
    bool addLine(std::string_view line);
    const Reply& reply() const { return reply_; }
    void reset() { reply_ = Reply{}; }

  private:
    Reply reply_;
};

// Trims blanks (spaces and control characters) at both ends.
std::string trimBlanks(std::string_view s);
// Code of a reply line (its first three characters as a number 100..999), nullopt otherwise.
std::optional<int> replyCodeOf(std::string_view line);

}  // namespace vx::protocol
