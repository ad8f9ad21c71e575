#include "receiver/app/DiscoveryResponder.h"

#include <charconv>

namespace vx {

namespace {

// A decimal integer that is the whole text (as the system's integer conversion reads it).
bool parseInt(const std::string& s, int& out) {
    if (s.empty())
        return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+')
        ++first;
    auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && p == last && first != last;
}

std::vector<std::string> splitItems(const std::string& list) {
    // The items between the "," separators; an empty list yields one empty item.
    std::vector<std::string> items;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

}  // namespace

std::string ReceiverReplyText(const std::vector<std::string>& ownAddresses, int tcpPort) {
    std::string text = kDiscoveryReply;
    for (size_t i = 0; i < ownAddresses.size(); ++i) {
        if (i > 0)
            text += ',';
        text += ownAddresses[i];
    }
    return text + ":" + std::to_string(tcpPort);
}

DiscoveryResponder::DiscoveryResponder(DatagramSender& out, Log log, Notice notice)
    : out_(out), log_(std::move(log)), notice_(std::move(notice)) {}

bool DiscoveryResponder::IsOwnAddress(const std::string& address, const DiscoveryContext& ctx) {
    if (ctx.loopbackIsOwn && address.rfind("127.", 0) == 0)
        return true;
    for (const std::string& own : ctx.ownAddresses)
        if (own == address)
            return true;
    return false;
}

DiscoveryResponder::Kind DiscoveryResponder::OnDatagram(const std::string& text,
                                                        const std::string& sourceAddress,
                                                        int sourcePort,
                                                        const DiscoveryContext& ctx) {
    // Keywords are matched case-sensitively anywhere in the text, in this order.
    if (text.find(kDiscoveryRequest) != std::string::npos) {
        answerRequest(text, ctx);
        return Kind::Request;
    }
    if (text.find(kDiscoveryAnnouncement) != std::string::npos) {
        // Our own broadcast coming back is not another receiver.
        if (!IsOwnAddress(sourceAddress, ctx)) {
            out_.SendDatagram(sourceAddress, sourcePort, kDiscoveryAnswer);
            if (ctx.showMultRec && notice_)
                notice_(sourceAddress);
        }
        return Kind::Announcement;
    }
    if (text.find(kDiscoveryAnswer) != std::string::npos) {
        if (!IsOwnAddress(sourceAddress, ctx) && ctx.showMultRec && notice_)
            notice_(sourceAddress);
        return Kind::Answer;
    }
    return Kind::Ignored;
}

void DiscoveryResponder::answerRequest(const std::string& text, const DiscoveryContext& ctx) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string::npos)
        return;
    const std::string rest = text.substr(semicolon + 1);
    int port = kDiscoverySenderPort;
    std::string list = rest;
    if (const size_t colon = rest.find(':'); colon != std::string::npos) {
        list = rest.substr(0, colon);
        if (!parseInt(rest.substr(colon + 1), port))
            port = kDiscoverySenderPort;
    }
    const std::string reply = ReceiverReplyText(ctx.ownAddresses, ctx.tcpPort);
    for (const std::string& item : splitItems(list)) {
        // A reply that cannot be sent (an unusable address or port) is skipped silently.
        if (out_.SendDatagram(item, port, reply) && log_)
            log_("Sent address to: " + item + ":" + std::to_string(port));
    }
}

}  // namespace vx
