// The receiver's decisions on the command protocol, without sockets: one received line of one
// connection in, the reply bytes (with any data that follows) and whether to close out; effects
// that touch cursors or the desktop are posted to the main form as numbered messages. The socket
// layer (CommandServer) and the fuzzer drive it the same way. Called on the network thread only;
// it touches shared state only under the shared-state lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/Commands.h"
#include "receiver/InputRules.h"
#include "receiver/ReceiverMessages.h"
#include "receiver/SharedState.h"
#include "shared/Clock.h"

namespace vx {

struct PeerConnection {
    uint64_t id = 0;      // connection identity (compared only)
    std::string peerIp;   // remote address
    std::string localIp;  // local address of the connection
    bool ownAddress() const { return peerIp == localIp; }
};

struct CommandResult {
    std::string reply;   // bytes to write ("" = no reply)
    bool close = false;  // close the connection after writing
};

class CommandHandler {
  public:
    using Log = std::function<void(const std::string&)>;

    CommandHandler(SharedState& shared, MessageTarget& mainForm, const Clock& clock,
                   const InputRules& rules, Log log = {});

    // The greeting line a new connection gets.
    static std::string greeting();
    // Connection start and end events (ConnectCount, and the disconnect message).
    void connectionOpened(const PeerConnection& c);
    void connectionClosed(const PeerConnection& c);

    // One line as received (without CR LF, bytes as they came).
    CommandResult handleLine(const PeerConnection& c, std::string_view rawLine);

    // Holding posts: messages decided on the calling thread are kept, in order, until
    // flushPosts() on that thread. The socket layer holds them while it answers a batch of lines
    // so that the replies leave before the main thread is woken (its wake-up is then off the
    // senders' round trip). Other threads' posts are never held.
    void setHoldPosts(bool hold);
    void flushPosts();
    size_t heldPosts() const { return held_.size(); }

  private:
    using Params = protocol::Params;
    CommandResult dispatch(const PeerConnection& c, protocol::Command cmd, const Params& p);
    CommandResult addCursor(const PeerConnection& c, const Params& p);
    CommandResult delCursor(const PeerConnection& c, const Params& p);
    CommandResult moveLike(const PeerConnection& c, const Params& p, uint32_t msg);
    CommandResult mouseButton(const PeerConnection& c, const Params& p);
    CommandResult mouseWheel(const PeerConnection& c, const Params& p);
    CommandResult changeCursor(const PeerConnection& c, const Params& p);
    CommandResult keyAct(const PeerConnection& c, const Params& p);
    CommandResult canShowCursor(const PeerConnection& c);
    CommandResult checkMouseExit(const PeerConnection& c, const Params& p);
    CommandResult checkRemoved(const PeerConnection& c);
    CommandResult version(const Params& p);
    CommandResult registerPeer(const PeerConnection& c);
    CommandResult getUpdate(const PeerConnection& c);
    CommandResult canChangeCursor(const PeerConnection& c);
    CommandResult forceCursor(const PeerConnection& c);
    CommandResult getCursorName(const PeerConnection& c);

    // Posts a counted message (MsgWaitCount + 1 before the post).
    void postCounted(Message m);
    void post(Message m);
    bool ownsSlot(int slot, const std::string& ip) const;
    // The checks every slot command of the input family makes first, in their order: the
    // server disabled (402), too few parameters (401), a negative slot (400). Returns the reply
    // for a failed check, or nothing with slot set.
    std::optional<CommandResult> checkSlotCommand(const Params& p, size_t minParams,
                                                  int& slot) const;
    // The peer owns the slot and its client entry grants the right (CanClick or CanKeys).
    bool peerMay(const PeerConnection& c, int slot, bool TClientData::*right) const;
    void touch(const std::string& ip);
    std::string setupFile() const;
    void log(const std::string& s) const {
        if (log_)
            log_(s);
    }

    void send(Message m, bool counted);

    std::atomic<std::thread::id> holder_{};
    std::vector<std::pair<Message, bool>> held_;
    SharedState& shared_;
    MessageTarget& main_;
    const Clock& clock_;
    const InputRules& rules_;
    Log log_;
};

}  // namespace vx
