#include "sender/TCPClientThread.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "protocol/CommandFormat.h"
#include "protocol/Replies.h"
#include "protocol/TextCodec.h"
#include "protocol/Version.h"

namespace vx {

namespace {
// A data line as an integer, 0 when it is not one.
int NumberOrZero(const std::string& line) {
    const std::string t = protocol::trimBlanks(line);
    if (t.empty() || t.size() > 11)
        return 0;
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return 0;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return 0;
        v = v * 10 + (t[i] - '0');
    }
    if (t[0] == '-')
        v = -v;
    return (v < INT32_MIN || v > INT32_MAX) ? 0 : static_cast<int>(v);
}
}  // namespace

TTCPClientThread::TTCPClientThread(MessageTarget* owner, TcpClientConfig config,
                                   CommandChannel& channel)
    : owner_(owner), cfg_(std::move(config)), channel_(channel) {
    conn_.setReadTimeout(cfg_.timings.readTimeoutMs);
    thread_ = std::thread([this] { Execute(); });
}

TTCPClientThread::~TTCPClientThread() {
    Terminate();
    WaitFor();
}

void TTCPClientThread::Terminate() {
    terminated_ = true;
    conn_.interrupt();
    channel_.tcpEvent.wakeWaiters();
    channel_.msgEvent.wakeWaiters();
    std::shared_ptr<SyncReply> reply;
    {
        std::lock_guard lock(m_);
        reply = pendingReply_;
    }
    if (reply)
        reply->cancel();
    stopCv_.notify_all();
}

void TTCPClientThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

std::string TTCPClientThread::NewName() const {
    std::lock_guard lock(m_);
    return fNewName;
}

void TTCPClientThread::Log(const std::string& text) {
    if (cfg_.log)
        cfg_.log(text);
}

void TTCPClientThread::NotifyOwner(uint32_t msg, intptr_t w, intptr_t l) {
    owner_->postMessage(Message{msg, w, l, nullptr});
}

intptr_t TTCPClientThread::SendToOwner(uint32_t msg, std::shared_ptr<SyncReply> reply) {
    {
        std::lock_guard lock(m_);
        pendingReply_ = reply;
    }
    if (terminated_ || !owner_->postMessage(Message{msg, 0, 0, reply}))
        reply->cancel();
    intptr_t result = reply->wait();
    std::lock_guard lock(m_);
    pendingReply_.reset();
    return result;
}

void TTCPClientThread::Pause(int ms) {
    std::unique_lock lock(m_);
    stopCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return terminated_.load(); });
}

int TTCPClientThread::SendCmd(const std::string& line) {
    conn_.writeLine(line);
    return conn_.readReply();
}

void TTCPClientThread::Execute() {
    bool GetInstaller = false;
    while (!terminated_) {
        try {
            RunCycle(GetInstaller);
        } catch (const std::exception& e) {
            Log(std::string("TCP: connection cycle ended: ") + e.what());
        }
        // End of the cycle: always runs.
        conn_.disconnect();
        NotifyOwner(MSG_TCP_CONNECTION_ENDED, 0, 0);
        if (!terminated_)
            Pause(cfg_.timings.failPauseMs);
    }
    finished_ = true;
}

void TTCPClientThread::RunCycle(bool& GetInstaller) {
    const TcpClientTimings& t = cfg_.timings;
    conn_.connect(cfg_.server, cfg_.port, cfg_.localAddress, t.connectTimeoutMs);
    int greeting = conn_.readReply();
    if (greeting != 204) {
        Log("TCP: unexpected greeting " + std::to_string(greeting));
        return;
    }

    // Version exchange.
    int C = SendCmd(protocol::formatVersion(cfg_.versionText));
    if (C == 201 || C == 209) {
        std::string line = conn_.readLine();
        int receiverVersion = protocol::versionTextToInt(protocol::trimBlanks(line), 3);
        if (receiverVersion < protocol::kMinCompatibleVersion) {
            NotifyOwner(MSG_TCP_VERSION_RESULT, 1, kVersionReceiverTooOld);
            Pause(t.versionPauseMs);
            return;
        }
        NotifyOwner(MSG_TCP_VERSION_RESULT, 0, 0);
    } else if (C == 202) {
        NotifyOwner(MSG_TCP_VERSION_RESULT, 1, kVersionSenderUpdateOffered);
    } else if (C == 210) {
        NotifyOwner(MSG_TCP_VERSION_RESULT, 1, kVersionNoSenderUpdate);
    }

    // Update offer.
    if (C == 202 || C == 209) {
        if (!GetInstaller) {
            channel_.msgEvent.reset();
            NotifyOwner(MSG_TCP_UPDATE_QUESTION, 0, 0);
            if (channel_.msgEvent.wait(-1, &terminated_) == ManualResetEvent::WaitResult::Signaled)
                GetInstaller =
                    SendToOwner(MSG_TCP_CONSENT_QUERY, std::make_shared<SyncReply>()) != 0;
        }
        if (GetInstaller) {
            int R = SendCmd("GETUPDATE");
            if (R != 200) {
                NotifyOwner(MSG_TCP_SETUP_RESULT, 0, 0);
                Pause(t.failPauseMs);
                return;
            }
            NotifyOwner(MSG_TCP_SETUP_DOWNLOAD, 0, 0);
            ReceiveSetupFile();
        } else if (C == 202) {
            Pause(t.versionPauseMs);
            return;
        }
    }
    if (C == 210) {
        Pause(t.versionPauseMs);
        return;
    }

    // Registration.
    if (SendCmd("REGISTER") != 200) {
        Pause(t.failPauseMs);
        return;
    }
    NotifyOwner(MSG_TCP_REGISTRATION_OK, 1, 0);
    if (!terminated_)
        NotifyOwner(MSG_TCP_REGISTERED, 0, 0);
    CommandLoop();
}

void TTCPClientThread::ReceiveSetupFile() {
    namespace fs = std::filesystem;
    // The file is written under a temporary name and moved into place once complete, so a failed
    // download never leaves a truncated setup file (nor destroys a complete older one).
    fs::path dir(cfg_.tempDir);
    fs::path target = dir / kSetupFileName;
    fs::path part = dir / (std::string(kSetupFileName) + ".part");
    bool ok = false;
    try {
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::ofstream Stream(part, std::ios::binary | std::ios::trunc);
        if (!Stream)
            throw std::runtime_error("cannot create " + part.string());
        unsigned char len[4];
        size_t got = 0;
        conn_.readBytes(4, [&](const char* p, size_t n) {
            for (size_t i = 0; i < n; ++i)
                len[got++] = static_cast<unsigned char>(p[i]);
        });
        uint64_t size = (uint64_t{len[0]} << 24) | (uint64_t{len[1]} << 16) |
                        (uint64_t{len[2]} << 8) | uint64_t{len[3]};
        bool writeFailed = false;
        conn_.readBytes(size, [&](const char* p, size_t n) {
            if (!writeFailed && !Stream.write(p, static_cast<std::streamsize>(n)))
                writeFailed = true;
        });
        Stream.close();
        if (writeFailed || !Stream)
            throw std::runtime_error("cannot write " + part.string());
        fs::rename(part, target);
        ok = true;
    } catch (const TcpError&) {
        std::error_code ec;
        fs::remove(part, ec);
        NotifyOwner(MSG_TCP_SETUP_RESULT, 0, 0);
        // The connection is no longer in step with the receiver: end the cycle.
        throw;
    } catch (const std::exception& e) {
        Log(std::string("TCP: setup file not stored: ") + e.what());
        std::error_code ec;
        fs::remove(part, ec);
    }
    NotifyOwner(MSG_TCP_SETUP_RESULT, ok ? 1 : 0, 0);
}

void TTCPClientThread::CommandLoop() {
    const TcpClientTimings& t = cfg_.timings;
    int PendingExitIndex = -1;
    while (!terminated_ && conn_.connected()) {
        int R = SendCmd("CANSHOWCURSOR");
        if (R == 202 || R == 201) {
            NotifyOwner(MSG_TCP_CURSOR_REFUSED, R == 202 ? 1 : 0, 0);
        } else {
            Pause(t.failPauseMs);
            continue;
        }
        R = SendCmd("CANCHANGECURSOR");
        if (R == 202 || R == 201) {
            NotifyOwner(MSG_TCP_LABEL_REFUSED, R == 202 ? 1 : 0, 0);
        } else {
            Pause(t.failPauseMs);
            continue;
        }
        if (SendCmd("GETCURSORNAME") == 201) {
            auto payload = std::make_shared<NewLabelPayload>();
            // Received text is ASCII; any other byte stands for a character this side cannot know.
            payload->name = protocol::asciiFromBytes(conn_.readLine());
            {
                std::lock_guard lock(m_);
                fNewName = payload->name;
            }
            SendToOwner(MSG_TCP_NEW_LABEL, payload);
        }
        if (PendingExitIndex >= 0) {
            R = SendCmd(protocol::formatCheckMouseExit(PendingExitIndex));
            if (R == 205) {
                int percentage = NumberOrZero(conn_.readLine());
                int side = NumberOrZero(conn_.readLine());
                PendingExitIndex = -1;
                NotifyOwner(MSG_TCP_POINTER_LEFT, side, percentage);
            } else if (R == 402) {
                PendingExitIndex = -1;
            } else if (R != 200) {
                PendingExitIndex = -1;
                Pause(t.failPauseMs);
                continue;
            }
        }
        R = SendCmd("FORCECURSOR");
        if (R == 202 || R == 201) {
            NotifyOwner(MSG_TCP_FORCED_CURSOR, R == 201 ? 1 : 0, 0);
        } else {
            Pause(t.failPauseMs);
            continue;
        }

        std::string ExecCommand;
        switch (channel_.tcpEvent.wait(t.commandWaitMs, &terminated_)) {
            case ManualResetEvent::WaitResult::Signaled:
                ExecCommand = channel_.TakePendingCommands();
                break;
            case ManualResetEvent::WaitResult::Timeout:
                break;
            case ManualResetEvent::WaitResult::Aborted:
                return;
        }
        SendBatch(std::move(ExecCommand), PendingExitIndex);
    }
}

void TTCPClientThread::SendBatch(std::string ExecCommand, int& PendingExitIndex) {
    size_t start = 0;
    for (;;) {
        size_t semi = ExecCommand.find(';', start);
        if (semi == std::string::npos)
            break;
        std::string line = ExecCommand.substr(start, semi - start);
        start = semi + 1;
        int R = SendCmd(line);
        if (R >= 901) {
            NotifyOwner(MSG_TCP_CURSOR_INDEX, R - 901, 0);
            PendingExitIndex = R - 901;
        } else if (R == 206 || R == 207) {
            NotifyOwner(MSG_TCP_CURSOR_REMOVED, R == 206 ? 1 : 0, 0);
        } else if (R == 402) {
            NotifyOwner(MSG_TCP_CURSOR_REFUSED, 1, 0);
        }
    }
}

}  // namespace vx
