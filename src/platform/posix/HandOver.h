// The hand-over channel of a running program: a local socket named after the program in the
// user's private runtime folder. A second copy of a program hands its command-line request to
// the running copy (a number and a text, like WM_COPYDATA's dwData and string), and the launcher
// vxinst asks a running copy to close (handled like the tray menu's "Exit").
//
// Wire format (big-endian): request = "VXHO" | kind u32 (1 data, 2 close) | number u32 |
// length u32 | UTF-8 text; reply = result i32. One request per connection.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/posix/InstanceLock.h"

class QLocalServer;
class QLocalSocket;

namespace vx {

struct HandOverRequest {
    enum Kind : uint32_t { Data = 1, Close = 2 };
    Kind kind = Data;
    uint32_t number = 0;  // dwData
    std::string text;     // UTF-8
    bool operator==(const HandOverRequest&) const = default;
};

// Longest text accepted (a command line); longer requests are refused unread.
constexpr uint32_t kHandOverMaxText = 64 * 1024;

// The socket path of a program's channel.
std::string handOverPath(const std::string& name, const std::string& dir = runtimeDir());

class HandOverServer : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<int32_t(const HandOverRequest&)>;
    explicit HandOverServer(std::string name, std::string dir = runtimeDir(),
                            QObject* parent = nullptr);
    ~HandOverServer() override;
    // Starts listening. Call it while holding the program's InstanceLock: a socket file left
    // by a crashed copy is removed first, which is only safe when no copy runs.
    bool listen();
    QString errorString() const;
    // Runs on the server's (main) thread for every well-formed request; its result is the reply.
    void setHandler(Handler h) { handler_ = std::move(h); }

  private:
    void onConnection();
    void onReadable(QLocalSocket* socket);

    std::string path_;
    QLocalServer* server_;
    Handler handler_;
};

// Sends one request to a running program and waits for its reply (blocking, no event loop
// needed). nullopt when no program listens, or on time-out or a malformed reply.
std::optional<int32_t> sendHandOver(const std::string& name, const HandOverRequest& request,
                                    int timeoutMs = 5000, const std::string& dir = runtimeDir());

}  // namespace vx
