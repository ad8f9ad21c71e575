#include "sender/TcpLineConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "protocol/Replies.h"
#include "protocol/TextCodec.h"

namespace vx {

namespace {

// Lines longer than this are a protocol failure, as on the receiver's side.
constexpr size_t kMaxLine = 16384;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct AddrInfoDeleter {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoDeleter>;

AddrInfoPtr resolve(const std::string& host, int port, int family, bool passive) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo* res = nullptr;
    std::string service = std::to_string(port);
    int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &res);
    if (rc != 0 || !res)
        throw TcpError("cannot resolve " + host + ": " + gai_strerror(rc));
    return AddrInfoPtr(res);
}

}  // namespace

TcpLineConnection::TcpLineConnection() {
    int p[2];
    if (pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = p[0];
        wakeWrite_ = p[1];
    }
}

TcpLineConnection::~TcpLineConnection() {
    disconnect();
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

void TcpLineConnection::interrupt() {
    if (interrupted_.exchange(true))
        return;
    if (wakeWrite_ >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
    }
}

void TcpLineConnection::waitFor(bool write, int timeoutMs) {
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        if (interrupted_)
            throw TcpError("interrupted");
        pollfd fds[2] = {{fd_, static_cast<short>(write ? POLLOUT : POLLIN), 0},
                         {wakeRead_, POLLIN, 0}};
        int left = static_cast<int>(deadline - nowMs());
        if (left < 0)
            left = 0;
        int rc = ::poll(fds, wakeRead_ >= 0 ? 2 : 1, left);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            throw TcpError(std::string("poll: ") + std::strerror(errno));
        }
        if (interrupted_ || (fds[1].revents & POLLIN))
            throw TcpError("interrupted");
        if (rc > 0 && fds[0].revents != 0)
            return;
        if (nowMs() >= deadline)
            throw TcpError("time-out");
    }
}

void TcpLineConnection::connect(const std::string& host, int port, const std::string& localAddress,
                                int timeoutMs) {
    disconnect();
    if (interrupted_)
        throw TcpError("interrupted");
    AddrInfoPtr remote = resolve(host, port, AF_UNSPEC, false);
    const int64_t deadline = nowMs() + timeoutMs;
    std::string lastError = "no address";
    for (addrinfo* a = remote.get(); a; a = a->ai_next) {
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        fd_ = fd;
        try {
            if (!localAddress.empty()) {
                AddrInfoPtr local = resolve(localAddress, 0, a->ai_family, true);
                if (::bind(fd, local->ai_addr, local->ai_addrlen) != 0)
                    throw TcpError("cannot bind to " + localAddress + ": " + std::strerror(errno));
            }
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                if (errno != EINPROGRESS)
                    throw TcpError(std::string("connect: ") + std::strerror(errno));
                waitFor(true, static_cast<int>(std::max<int64_t>(0, deadline - nowMs())));
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0)
                    throw TcpError(std::string("connect: ") + std::strerror(err));
            }
            peerClosed_ = false;
            buf_.clear();
            pos_ = 0;
            return;
        } catch (const TcpError& e) {
            lastError = e.what();
            ::close(fd);
            fd_ = -1;
            if (interrupted_)
                throw;
        }
    }
    throw TcpError("cannot connect to " + host + ":" + std::to_string(port) + ": " + lastError);
}

void TcpLineConnection::disconnect() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    fd_ = -1;
    peerClosed_ = false;
    buf_.clear();
    pos_ = 0;
}

void TcpLineConnection::writeLine(const std::string& text) {
    if (fd_ < 0)
        throw TcpError("not connected");
    // The wire is ASCII: every other character goes out as "?".
    std::string out = protocol::asciiFromUtf8(text) + protocol::kLineEnd;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::send(fd_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFor(true, readTimeoutMs_);
            continue;
        }
        peerClosed_ = true;
        throw TcpError(std::string("send: ") + std::strerror(errno));
    }
}

void TcpLineConnection::fill() {
    if (fd_ < 0)
        throw TcpError("not connected");
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    for (;;) {
        char chunk[4096];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buf_.append(chunk, static_cast<size_t>(n));
            return;
        }
        if (n == 0) {
            peerClosed_ = true;
            throw TcpError("connection closed by peer");
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitFor(false, readTimeoutMs_);
            continue;
        }
        peerClosed_ = true;
        throw TcpError(std::string("recv: ") + std::strerror(errno));
    }
}

std::string TcpLineConnection::readLine() {
    size_t scanned = 0;  // bytes after pos_ known to hold no LF (fill() may move the buffer)
    for (;;) {
        size_t lf = buf_.find('\n', pos_ + scanned);
        if (lf != std::string::npos) {
            size_t end = lf;
            if (end > pos_ && buf_[end - 1] == '\r')
                --end;
            if (end - pos_ > kMaxLine)
                throw TcpError("reply line too long");
            std::string line = buf_.substr(pos_, end - pos_);
            pos_ = lf + 1;
            return line;
        }
        scanned = buf_.size() - pos_;
        if (scanned > kMaxLine + 1)
            throw TcpError("reply line too long");
        fill();
    }
}

int TcpLineConnection::readReply() {
    protocol::ReplyReader reader;
    while (!reader.addLine(readLine())) {
        // Replies of this protocol have at most two lines; an endless reply is a broken peer.
        if (reader.reply().lines.size() > 64)
            throw TcpError("reply without end");
    }
    // A reply that does not start with a code means the peer does not speak this protocol (or
    // the stream is out of step): treated like a broken connection.
    if (reader.reply().code == 0)
        throw TcpError("malformed reply: " + reader.reply().lines.back());
    return reader.reply().code;
}

void TcpLineConnection::readBytes(uint64_t n,
                                  const std::function<void(const char*, size_t)>& sink) {
    while (n > 0) {
        if (pos_ == buf_.size())
            fill();
        size_t take = static_cast<size_t>(std::min<uint64_t>(n, buf_.size() - pos_));
        sink(buf_.data() + pos_, take);
        pos_ += take;
        n -= take;
    }
}

}  // namespace vx
