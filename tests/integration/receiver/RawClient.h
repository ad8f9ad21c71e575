// A raw protocol client for tests: a blocking TCP socket with time-outs, optionally bound to a
// chosen local address (127.0.0.x) so that one machine can play several sender computers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "protocol/Replies.h"

namespace vxtest {

class RawClient {
  public:
    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    RawClient(RawClient&& o) noexcept : fd_(o.fd_), buf_(std::move(o.buf_)) { o.fd_ = -1; }
    ~RawClient() { close(); }

    bool connect(int port, const char* from = "127.0.0.2", const char* to = "127.0.0.1") {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0)
            return false;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0)
                return false;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, to, &addr.sin_addr);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        buf_.clear();
    }
    int fd() const { return fd_; }

    bool sendRaw(const std::string& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }
    bool sendLine(const std::string& line) { return sendRaw(line + "\r\n"); }

    // One line as it is (without CR LF); nullopt on time-out or end of stream.
    std::optional<std::string> readLine(int timeoutMs = 5000) {
        for (;;) {
            const size_t lf = buf_.find('\n');
            if (lf != std::string::npos) {
                std::string line = buf_.substr(0, lf);
                buf_.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            if (!fill(timeoutMs))
                return std::nullopt;
        }
    }
    // Exactly n bytes.
    std::optional<std::string> readBytes(size_t n, int timeoutMs = 5000) {
        while (buf_.size() < n)
            if (!fill(timeoutMs))
                return std::nullopt;
        std::string out = buf_.substr(0, n);
        buf_.erase(0, n);
        return out;
    }
    // A reply by the client's reading rule.
    std::optional<vx::protocol::Reply> readReply(int timeoutMs = 5000) {
        vx::protocol::ReplyReader r;
        for (;;) {
            auto line = readLine(timeoutMs);
            if (!line)
                return std::nullopt;
            if (r.addLine(*line))
                return r.reply();
        }
    }
    // Sends a line and returns the reply's code (0 on failure).
    int command(const std::string& line) {
        if (!sendLine(line))
            return 0;
        auto r = readReply();
        return r ? r->code : 0;
    }
    // The peer closed the connection (end of stream or reset) within the time.
    bool closedByPeer(int timeoutMs = 5000) {
        for (;;) {
            if (!buf_.empty())
                buf_.clear();
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0)
                return false;
            char tmp[4096];
            const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
            if (n <= 0)
                return true;
        }
    }
    // Nothing arrives within the time.
    bool silent(int timeoutMs) {
        if (!buf_.empty())
            return false;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 0;
    }

  private:
    bool fill(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char tmp[65536];
        const ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
        if (n <= 0)
            return false;
        buf_.append(tmp, static_cast<size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string buf_;
};

}  // namespace vxtest
