// A blocking TCP client connection for the sender's worker thread: connect with a time-out
// (optionally from a chosen local address), write command lines, read reply lines and raw bytes
// with a read time-out. Any blocking call can be cut short from another thread by interrupt(),
// so stopping the worker never waits for a network time-out.
//
// Failures (refused or reset connection, time-out, interruption, over-long line) are thrown as
// TcpError; the worker catches them at the level of one connection cycle.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

namespace vx {

class TcpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TcpLineConnection {
  public:
    TcpLineConnection();
    ~TcpLineConnection();
    TcpLineConnection(const TcpLineConnection&) = delete;
    TcpLineConnection& operator=(const TcpLineConnection&) = delete;

    // Connects to host:port within timeoutMs. localAddress, when not empty, is the local address
    // the connection is bound to (several senders on one machine as separate peers). Nagle's
    // algorithm is switched off: every command line leaves at once.
    void connect(const std::string& host, int port, const std::string& localAddress, int timeoutMs);
    bool connected() const { return fd_ >= 0 && !peerClosed_; }
    // Closes the socket; errors are ignored. The connection can be connected again.
    void disconnect();

    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }

    // Sends text followed by CR LF.
    void writeLine(const std::string& text);
    // One line without its CR LF, exactly as it arrived.
    std::string readLine();
    // One reply: lines that are empty or blank are skipped, the others trimmed, until a line
    // that is shorter than four characters or whose fourth character is a space. Returns the
    // reply code; a code that is not a number is a protocol failure.
    int readReply();
    // Exactly n bytes, handed to sink in pieces as they arrive.
    void readBytes(uint64_t n, const std::function<void(const char*, size_t)>& sink);

    // Wakes any blocking call in another thread; it and every later call fail. Thread-safe.
    void interrupt();
    bool interrupted() const { return interrupted_.load(); }

  private:
    // Waits until the socket is readable (or writable); throws on time-out or interruption.
    void waitFor(bool write, int timeoutMs);
    void fill();

    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> interrupted_{false};
    bool peerClosed_ = false;
    int readTimeoutMs_ = 30000;
    std::string buf_;
    size_t pos_ = 0;
};

}  // namespace vx
