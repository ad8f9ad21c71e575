// A scripted TCP server on a loopback address for the wire cases of the sender's connection:
// each accepted connection runs the test's script on a thread of its own.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

class RawConn {
  public:
    explicit RawConn(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    // One line without CR LF; empty with closed() set when the peer has gone (or after 5 s).
    std::string readLine() {
        for (;;) {
            size_t lf = buf_.find('\n');
            if (lf != std::string::npos) {
                std::string line = buf_.substr(0, lf);
                buf_.erase(0, lf + 1);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return line;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) {
                closed_ = true;
                return "";
            }
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                return "";
            }
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }
    void send(const std::string& bytes) {
        [[maybe_unused]] ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void sendLine(const std::string& line) { send(line + "\r\n"); }
    bool closed() const { return closed_; }
    const std::string& peer() const { return peer_; }

  private:
    int fd_;
    std::string peer_;
    std::string buf_;
    bool closed_ = false;
};

class RawServer {
  public:
    using Script = std::function<void(RawConn&, int connectionNo)>;

    explicit RawServer(Script script, const char* address = "127.0.0.1")
        : script_(std::move(script)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &a.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~RawServer() {
        stop_ = true;
        acceptor_.join();
        for (auto& t : sessions_)
            t.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    int connections() const { return count_.load(); }
    std::vector<std::string> peers() const {
        std::lock_guard lock(m_);
        return peers_;
    }

  private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            const int no = count_++;
            {
                std::lock_guard lock(m_);
                peers_.push_back(text);
            }
            sessions_.emplace_back([this, c, no, p = std::string(text)] {
                RawConn conn(c, p);
                script_(conn, no);
                ::shutdown(c, SHUT_RDWR);
                ::close(c);
            });
        }
    }

    Script script_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    mutable std::mutex m_;
    std::vector<std::string> peers_;
    std::thread acceptor_;
    std::vector<std::thread> sessions_;
};

}  // namespace vx::test
