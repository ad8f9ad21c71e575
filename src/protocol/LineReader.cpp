#include "protocol/LineReader.h"

namespace vx::protocol {

bool LineReader::feed(std::string_view bytes) {
    if (overflow_)
        return false;
    if (pos_ > 0 && pos_ == buf_.size()) {
        buf_.clear();
        pos_ = scan_ = 0;
    }
    buf_.append(bytes.data(), bytes.size());
    return true;
}

LineReader::Status LineReader::next(std::string& line) {
    if (overflow_)
        return Status::Overflow;
    const size_t lf = buf_.find('\n', scan_);
    if (lf == std::string::npos) {
        scan_ = buf_.size();
        // A CR at the very end may still be followed by its LF and does not count.
        const size_t pending = buf_.size() - pos_;
        const bool crLast = pending > 0 && buf_.back() == '\r';
        if (pending > max_ + (crLast ? 1 : 0)) {
            overflow_ = true;
            buf_.clear();
            buf_.shrink_to_fit();
            pos_ = scan_ = 0;
            return Status::Overflow;
        }
        // Drop what was taken so a long stream of lines does not pile up in front.
        if (pos_ > 0 && pos_ >= buf_.size() / 2) {
            buf_.erase(0, pos_);
            scan_ -= pos_;
            pos_ = 0;
        }
        return Status::NeedMore;
    }
    size_t end = lf;
    if (end > pos_ && buf_[end - 1] == '\r')
        --end;
    if (end - pos_ > max_) {
        overflow_ = true;
        buf_.clear();
        buf_.shrink_to_fit();
        pos_ = scan_ = 0;
        return Status::Overflow;
    }
    line.assign(buf_, pos_, end - pos_);
    pos_ = scan_ = lf + 1;
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = scan_ = 0;
    }
    return Status::Line;
}

void LineReader::shrink() {
    constexpr size_t kKeep = 256;
    if (buf_.capacity() <= kKeep)
        return;
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        scan_ -= pos_;
        pos_ = 0;
    }
    buf_.shrink_to_fit();
}

}  // namespace vx::protocol
