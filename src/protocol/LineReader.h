// Line framing of the command connection: bytes in, complete lines out. A line ends with LF; a
// CR directly before the LF is dropped. A line longer than kMaxLineLength characters (not
// counting its CR LF) is a protocol failure and the reader refuses everything after it, so a peer
// can never make the buffer grow beyond one maximal line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::protocol {

constexpr size_t kMaxLineLength = 16384;

class LineReader {
  public:
    enum class Status { Line, NeedMore, Overflow };

    explicit LineReader(size_t maxLength = kMaxLineLength) : max_(maxLength) {}

    // Appends received bytes. Returns false once the reader has overflowed.
    bool feed(std::string_view bytes);
    // Takes the next complete line (without CR LF) into `line`.
    Status next(std::string& line);
    bool overflowed() const { return overflow_; }
    // Bytes held for lines not yet taken.
    size_t buffered() const { return buf_.size() - pos_; }
    // Gives a large buffer's memory back once its lines are taken (an idle connection should
    // cost next to nothing); small buffers are kept for the next line.
    void shrink();

  private:
    std::string buf_;
    size_t pos_ = 0;   // start of the first line not yet taken
    size_t scan_ = 0;  // where the search for the next LF resumes
    size_t max_;
    bool overflow_ = false;
};

}  // namespace vx::protocol
