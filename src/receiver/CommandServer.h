// The receiver's TCP command server: a thin socket shell around CommandHandler. One network
// thread serves every connection with non-blocking sockets and epoll, so a slow or idle peer
// never holds up another: each connection's lines are decided in order, replies that cannot be
// written at once wait in that connection's buffer (and its further lines wait with them), and
// nothing on this thread blocks on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/LineReader.h"
#include "receiver/CommandHandler.h"

namespace vx {

class CommandServer {
  public:
    using Log = std::function<void(const std::string&)>;

    explicit CommandServer(CommandHandler& handler, Log log = {});
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Listens on every local IPv4 address (address reuse on) and starts the network thread.
    // Port 0 takes a free port (see port()). Returns false with a reason when it cannot listen.
    bool start(int port, std::string* error = nullptr);
    // Closes every connection (each runs its connection-end event), stops listening and waits
    // for the network thread.
    void stop();
    bool active() const { return thread_.joinable(); }
    int port() const { return port_; }
    // Closes the first open connection (in connection order) from this peer address. Any thread.
    void disconnectPeer(const std::string& ip);
    // Open connections right now (network thread's view).
    size_t connectionCount() const { return open_.load(); }

  private:
    struct Conn;
    void run();
    void acceptAll();
    void onReadable(Conn& c);
    void onWritable(Conn& c);
    // Decides buffered lines while nothing waits to be written.
    void processLines(Conn& c);
    bool flush(Conn& c);
    void updateInterest(Conn& c);
    void closeConn(uint64_t id);
    void handleRequests();
    void wake();

    CommandHandler& handler_;
    Log log_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    bool listenPaused_ = false;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> open_{0};
    std::map<uint64_t, std::unique_ptr<Conn>> conns_;  // network thread only; ordered by id
    uint64_t nextId_ = 0;
    std::mutex reqMutex_;
    std::vector<std::string> disconnectRequests_;
    std::vector<char> readBuf_;
};

}  // namespace vx
