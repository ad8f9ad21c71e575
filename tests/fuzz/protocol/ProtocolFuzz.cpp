// Arbitrary bytes from a peer through the line reader, the command decisions and the main-form
// handlers of the receiver, and the same bytes through the sender's reply reader. Nothing may
// crash, leak or grow without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sim/SimPlatform.h"
#include "protocol/Commands.h"
#include "protocol/LineReader.h"
#include "protocol/Replies.h"
#include "protocol/Version.h"
#include "receiver/ReceiverCore.h"
#include "receiver/SimCursorWindow.h"

namespace {

struct Env {
    vx::SimPlatform sim;
    vx::SimInputCapture capture;
    vx::SimCursorWindowFactory factory{sim, &sim};
    vx::RecordingPointerImages images;
    vx::ManualClock clock;
    std::unique_ptr<vx::ReceiverCore> core;
    uint64_t nextConnection = 100;

    Env() {
        vx::ReceiverSettings s;
        s.TempDir = "/nonexistent-vellox-fuzz";
        core = std::make_unique<vx::ReceiverCore>(
            vx::ReceiverCore::Deps{sim, capture, factory, images, clock, nullptr, {}}, s);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    if (size == 0)
        return 0;
    // The first byte picks the peer: a foreign sender, a second one, or the receiver's own address.
    static const char* const peers[] = {"10.0.0.2", "10.0.0.3", "127.0.0.1"};
    vx::PeerConnection peer{++env.nextConnection, peers[data[0] % 3],
                            data[0] % 3 == 2 ? "127.0.0.1" : "10.0.0.1"};
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    env.core->Handler().connectionOpened(peer);
    vx::protocol::LineReader reader;
    vx::protocol::ReplyReader replies;
    // Fed in pieces, as a socket would deliver them.
    size_t chunk = 1 + data[0] % 97;
    for (size_t off = 0; off < bytes.size(); off += chunk) {
        reader.feed(bytes.substr(off, chunk));
        std::string line;
        for (;;) {
            const auto st = reader.next(line);
            if (st != vx::protocol::LineReader::Status::Line)
                break;
            const vx::CommandResult r = env.core->Handler().handleLine(peer, line);
            if (r.reply.size() > 16 * 1024 * 1024)
                __builtin_trap();
            if (replies.addLine(line))
                replies.reset();
            (void)vx::protocol::versionTextToInt(line);
            if (r.close)
                break;
        }
        env.core->queue().processPending();
        if (reader.overflowed())
            break;
    }
    // Every other input ends its connection, so cursors come and go.
    if (data[0] & 1)
        env.core->Handler().connectionClosed(peer);
    env.core->queue().processPending();
    env.clock.advance(1000);
    return 0;
}
