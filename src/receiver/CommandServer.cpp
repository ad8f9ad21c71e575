#include "receiver/CommandServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace vx {

namespace {
constexpr size_t kReadChunk = 64 * 1024;
// Lines are decided only while less than this waits to be written to the peer.
constexpr size_t kMaxPendingOut = 64 * 1024;
constexpr int64_t kPostDelayMs = 1;
constexpr size_t kMaxHeldPosts = 256;
constexpr uint64_t kListenTag = UINT64_MAX;
constexpr uint64_t kWakeTag = UINT64_MAX - 1;

std::string addressOf(const sockaddr_in& a) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return buf;
}
}  // namespace

struct CommandServer::Conn {
    int fd = -1;
    PeerConnection info;
    protocol::LineReader reader;
    std::string out;
    size_t outPos = 0;
    bool closeAfterWrite = false;
    bool peerClosed = false;
    uint32_t events = 0;
    size_t pendingOut() const { return out.size() - outPos; }
};

CommandServer::CommandServer(CommandHandler& handler, Log log)
    : handler_(handler), log_(std::move(log)) {}

CommandServer::~CommandServer() {
    stop();
}

bool CommandServer::start(int port, std::string* error) {
    stop();
    auto fail = [&](const char* what) {
        const std::string msg = std::string(what) + ": " + std::strerror(errno);
        if (error)
            *error = msg;
        if (log_)
            log_("Command server: " + msg);
        if (listenFd_ >= 0)
            ::close(listenFd_);
        if (epollFd_ >= 0)
            ::close(epollFd_);
        if (wakeFd_ >= 0)
            ::close(wakeFd_);
        listenFd_ = epollFd_ = wakeFd_ = -1;
        return false;
    };
    if (port < 0 || port > 65535) {
        errno = EINVAL;
        return fail("port");
    }
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return fail("socket");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0)
        return fail("bind");
    if (::listen(listenFd_, SOMAXCONN) < 0)
        return fail("listen");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);

    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ < 0)
        return fail("epoll");
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return fail("eventfd");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenTag;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);

    stopping_ = false;
    listenPaused_ = false;
    readBuf_.resize(kReadChunk);
    thread_ = std::thread([this] { run(); });
    return true;
}

void CommandServer::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        wake();
        thread_.join();
    }
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (epollFd_ >= 0)
        ::close(epollFd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    listenFd_ = epollFd_ = wakeFd_ = -1;
    {
        std::lock_guard lock(reqMutex_);
        disconnectRequests_.clear();
    }
    readBuf_.clear();
    readBuf_.shrink_to_fit();
}

void CommandServer::wake() {
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void CommandServer::disconnectPeer(const std::string& ip) {
    {
        std::lock_guard lock(reqMutex_);
        disconnectRequests_.push_back(ip);
    }
    wake();
}

void CommandServer::run() {
    epoll_event events[64];
    // Decided effects reach the main thread in batches: at most kPostDelayMs after the first
    // of them, or at once when many are waiting. The replies never wait for this, and a
    // sender's commands come at most every few tens of milliseconds, so the delay is not
    // noticeable while a busy main thread is woken far less often.
    handler_.setHoldPosts(true);
    std::chrono::steady_clock::time_point heldSince{};
    while (!stopping_) {
        int timeout = listenPaused_ ? 100 : -1;
        if (handler_.heldPosts() > 0) {
            const auto now = std::chrono::steady_clock::now();
            if (heldSince == std::chrono::steady_clock::time_point{})
                heldSince = now;
            const auto waited =
                std::chrono::duration_cast<std::chrono::microseconds>(now - heldSince).count();
            if (waited >= kPostDelayMs * 1000 || handler_.heldPosts() >= kMaxHeldPosts) {
                handler_.flushPosts();
                heldSince = {};
            } else {
                const int left = static_cast<int>((kPostDelayMs * 1000 - waited + 999) / 1000);
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
        }
        const int n = ::epoll_wait(epollFd_, events, 64, timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (listenPaused_ && n == 0) {
            // Out of descriptors earlier: try accepting again.
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = kListenTag;
            ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
            listenPaused_ = false;
        }
        for (int i = 0; i < n && !stopping_; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kListenTag) {
                acceptAll();
                continue;
            }
            if (tag == kWakeTag) {
                uint64_t v;
                [[maybe_unused]] ssize_t r = ::read(wakeFd_, &v, sizeof v);
                handleRequests();
                continue;
            }
            auto it = conns_.find(tag);
            if (it == conns_.end())
                continue;
            Conn& c = *it->second;
            const uint32_t ev = events[i].events;
            if (ev & EPOLLOUT)
                onWritable(c);
            if (conns_.count(tag) && (ev & EPOLLIN))
                onReadable(c);
            // Reported whether asked for or not: a peer that is gone while its reply waits.
            if (conns_.count(tag) && (ev & (EPOLLHUP | EPOLLERR)))
                closeConn(tag);
        }
    }
    // Orderly end: every connection runs its end event.
    while (!conns_.empty())
        closeConn(conns_.begin()->first);
    handler_.flushPosts();
    handler_.setHoldPosts(false);
}

void CommandServer::acceptAll() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Stop listening for a moment instead of spinning on the pending connection.
                if (log_)
                    log_(std::string("Command server: accept: ") + std::strerror(errno));
                ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
                listenPaused_ = true;
            }
            return;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in local{};
        socklen_t llen = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen);

        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->info.id = ++nextId_;
        c->info.peerIp = addressOf(peer);
        c->info.localIp = addressOf(local);
        c->events = EPOLLIN;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = c->info.id;
        if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) < 0) {
            ::close(fd);
            continue;
        }
        Conn& ref = *c;
        conns_.emplace(c->info.id, std::move(c));
        ++open_;
        handler_.connectionOpened(ref.info);
        ref.out = CommandHandler::greeting();
        if (!flush(ref))
            closeConn(ref.info.id);
    }
}

void CommandServer::onReadable(Conn& c) {
    const uint64_t id = c.info.id;
    if (c.pendingOut() >= kMaxPendingOut || c.closeAfterWrite)
        return;  // the peer must read first
    const ssize_t n = ::recv(c.fd, readBuf_.data(), readBuf_.size(), 0);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        closeConn(id);
        return;
    }
    if (n == 0) {
        c.peerClosed = true;
        closeConn(id);
        return;
    }
    c.reader.feed(std::string_view(readBuf_.data(), static_cast<size_t>(n)));
    processLines(c);
    if (!conns_.count(id))
        return;
    if (!flush(c)) {
        closeConn(id);
        return;
    }
    if (c.reader.buffered() == 0)
        c.reader.shrink();
}

void CommandServer::processLines(Conn& c) {
    std::string line;
    while (!c.closeAfterWrite && c.pendingOut() < kMaxPendingOut) {
        const auto st = c.reader.next(line);
        if (st == protocol::LineReader::Status::NeedMore)
            return;
        if (st == protocol::LineReader::Status::Overflow) {
            // A line beyond the limit: the connection closes without a reply.
            c.out.clear();
            c.outPos = 0;
            c.closeAfterWrite = true;
            return;
        }
        CommandResult r = handler_.handleLine(c.info, line);
        if (!r.reply.empty()) {
            if (c.outPos > 0 && c.outPos == c.out.size()) {
                c.out.clear();
                c.outPos = 0;
            }
            c.out += r.reply;
        }
        if (r.close)
            c.closeAfterWrite = true;
    }
}

bool CommandServer::flush(Conn& c) {
    while (c.pendingOut() > 0) {
        const ssize_t n =
            ::send(c.fd, c.out.data() + c.outPos, c.pendingOut(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        c.outPos += static_cast<size_t>(n);
    }
    if (c.pendingOut() == 0) {
        std::string().swap(c.out);
        c.outPos = 0;
        if (c.closeAfterWrite)
            return false;
    }
    updateInterest(c);
    return true;
}

void CommandServer::onWritable(Conn& c) {
    const uint64_t id = c.info.id;
    if (!flush(c)) {
        closeConn(id);
        return;
    }
    if (c.pendingOut() == 0) {
        // Lines that waited behind the reply are decided now.
        processLines(c);
        if (!flush(c))
            closeConn(id);
    }
}

void CommandServer::updateInterest(Conn& c) {
    uint32_t want = 0;
    if (c.pendingOut() > 0)
        want |= EPOLLOUT;
    if (c.pendingOut() < kMaxPendingOut && !c.closeAfterWrite)
        want |= EPOLLIN;
    if (want == c.events)
        return;
    epoll_event ev{};
    ev.events = want;
    ev.data.u64 = c.info.id;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = want;
}

void CommandServer::closeConn(uint64_t id) {
    auto it = conns_.find(id);
    if (it == conns_.end())
        return;
    std::unique_ptr<Conn> c = std::move(it->second);
    conns_.erase(it);
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    --open_;
    handler_.connectionClosed(c->info);
    if (listenPaused_) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kListenTag;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
        listenPaused_ = false;
    }
}

void CommandServer::handleRequests() {
    std::vector<std::string> reqs;
    {
        std::lock_guard lock(reqMutex_);
        reqs.swap(disconnectRequests_);
    }
    for (const auto& ip : reqs) {
        for (auto& [id, c] : conns_) {
            if (c->info.peerIp == ip) {
                closeConn(id);
                break;
            }
        }
    }
}

}  // namespace vx
