// The sender's one TCP connection, owned by a worker thread: it connects, checks the greeting,
// exchanges versions (and fetches a newer sender setup file when the user agrees), registers,
// then polls the receiver and sends the command lines the main form has queued. Every result
// reaches the main form as a posted message (SenderMessages.h); two steps wait for the main
// form's answer. When a connection ends for any reason the thread waits and connects again,
// until it is told to stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sender/CommandChannel.h"
#include "sender/SenderMessages.h"
#include "sender/TcpLineConnection.h"

namespace vx {

struct TcpClientTimings {
    int connectTimeoutMs = 1000;
    int readTimeoutMs = 30000;
    int commandWaitMs = 1500;   // longest wait for queued lines in one pass
    int failPauseMs = 2000;     // after a failed step and at the end of every cycle
    int versionPauseMs = 5000;  // after a version answer that does not allow the command loop
};

struct TcpClientConfig {
    std::string server;  // host name or address of the receiver
    int port = 2048;
    std::string localAddress;  // local address to connect from; empty = the system's choice
    std::string versionText;   // this sender's version (major.minor.release)
    std::string tempDir;       // where a received sender setup file is stored
    TcpClientTimings timings;
    std::function<void(const std::string&)> log;  // diagnostic lines (may be empty)
};

// Name of the sender setup file in the temporary folder.
constexpr const char* kSetupFileName = "VXSetup.exe";

class TTCPClientThread {
  public:
    // Starts the thread at once. owner and channel must outlive the thread object.
    TTCPClientThread(MessageTarget* owner, TcpClientConfig config, CommandChannel& channel);
    // Terminates and waits for the thread.
    ~TTCPClientThread();
    TTCPClientThread(const TTCPClientThread&) = delete;
    TTCPClientThread& operator=(const TTCPClientThread&) = delete;

    // Asks the thread to stop: every blocking wait (connect, reply, pause, the update question,
    // an answer of the main form) ends early.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    void WaitFor();

    const std::string& Server() const { return cfg_.server; }
    int Port() const { return cfg_.port; }
    std::string NewName() const;

  private:
    void Execute();
    // One connection cycle up to (not including) its end step.
    void RunCycle(bool& GetInstaller);
    void CommandLoop();
    void ReceiveSetupFile();
    void SendBatch(std::string ExecCommand, int& PendingExitIndex);

    void NotifyOwner(uint32_t msg, intptr_t w, intptr_t l);
    // Posts a message and waits for the main form's answer (0 when the thread is stopped first).
    intptr_t SendToOwner(uint32_t msg, std::shared_ptr<SyncReply> reply);
    int SendCmd(const std::string& line);
    // Waits ms unless the thread is stopped first.
    void Pause(int ms);
    void Log(const std::string& text);

    MessageTarget* owner_;
    TcpClientConfig cfg_;
    CommandChannel& channel_;
    TcpLineConnection conn_;

    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex m_;  // guards stopCv_ waits, pendingReply_ and fNewName
    std::condition_variable stopCv_;
    std::shared_ptr<SyncReply> pendingReply_;
    std::string fNewName;
    std::thread thread_;
};

}  // namespace vx
