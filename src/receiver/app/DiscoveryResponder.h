// The receiver's side of the discovery protocol as plain decisions: what to answer
// to each datagram that arrives at the receiver's UDP port, and when to tell the user that a
// second receiver runs on the network. The Qt program feeds it the datagrams of its UDP socket
// (UdpDiscoveryServer) and gives it a sender for the replies; tests give a recorder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vx {

constexpr const char* kDiscoveryRequest = "where_are_you";
constexpr const char* kDiscoveryReply = "i_am_on: ";
constexpr const char* kDiscoveryAnnouncement = "receiver_started";
constexpr const char* kDiscoveryAnswer = "you_found_me";
// The announcement always goes to this port, whatever the receiver's own UDP port is.
constexpr int kDiscoveryAnnouncementPort = 1281;
// A request without a usable port is answered here (the senders' default listen port).
constexpr int kDiscoverySenderPort = 1282;

// "i_am_on: " + addresses joined by "," + ":" + TCP port.
std::string ReceiverReplyText(const std::vector<std::string>& ownAddresses, int tcpPort);

// Where replies go. Returns false when the datagram could not be sent (an unusable address).
class DatagramSender {
  public:
    virtual ~DatagramSender() = default;
    virtual bool SendDatagram(const std::string& address, int port, const std::string& text) = 0;
};

// What the responder needs to know of the receiver at the moment a datagram arrives.
struct DiscoveryContext {
    std::vector<std::string> ownAddresses;  // the IP address monitor's list, in its order
    int tcpPort = 2048;                     // the receiver's TCP command port
    bool showMultRec = true;                // setting ShowMultRec
    // A datagram from 127.0.0.0/8 comes from this computer, so it counts as one of its own.
    bool loopbackIsOwn = true;
};

class DiscoveryResponder {
  public:
    using Log = std::function<void(const std::string&)>;
    // The duplicate-receiver notice, with the other receiver's address.
    using Notice = std::function<void(const std::string& otherAddress)>;

    enum class Kind { Request, Announcement, Answer, Ignored };

    DiscoveryResponder(DatagramSender& out, Log log, Notice notice);

    // One datagram (its bytes as text) from sourceAddress:sourcePort.
    Kind OnDatagram(const std::string& text, const std::string& sourceAddress, int sourcePort,
                    const DiscoveryContext& ctx);

    static bool IsOwnAddress(const std::string& address, const DiscoveryContext& ctx);

  private:
    void answerRequest(const std::string& text, const DiscoveryContext& ctx);

    DatagramSender& out_;
    Log log_;
    Notice notice_;
};

}  // namespace vx
