// The receiver's UDP discovery server: one IPv4 UDP socket bound to the receiver's
// UDP port, whose datagrams go to the DiscoveryResponder; it also sends the responder's
// replies and the start-up announcement (a broadcast to 255.255.255.255). Lives on the main
// thread; datagrams are handled in the Qt event loop.
#pragma once

#include <QHostAddress>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "receiver/app/DiscoveryResponder.h"

class QUdpSocket;

namespace vx {

class UdpDiscoveryServer : public QObject, public DatagramSender {
    Q_OBJECT
  public:
    using ContextSource = std::function<DiscoveryContext()>;

    UdpDiscoveryServer(ContextSource context, DiscoveryResponder::Log log,
                       DiscoveryResponder::Notice notice, QObject* parent = nullptr);
    ~UdpDiscoveryServer() override;

    // Binds the port (not shared with other sockets) on every IPv4 interface. False with the
    // reason when it is taken or invalid; the server is then inactive.
    bool Activate(int port, QString* error = nullptr);
    void Deactivate();
    bool Active() const;
    // The port it is bound to (0 when inactive).
    int Port() const;

    // Sends text as one datagram to the IPv4 broadcast address at port, from the server's
    // socket. False when inactive or when the system refuses it.
    bool Broadcast(const std::string& text, int port);
    // 255.255.255.255, unless the environment variable VELLOX_BROADCAST_ADDRESS names another
    // IPv4 address.
    static QHostAddress BroadcastAddress();
    // DatagramSender: one datagram to an IPv4 address in dotted decimal.
    bool SendDatagram(const std::string& address, int port, const std::string& text) override;

    // Every datagram handled, for tests: its text and the responder's decision.
    std::function<void(const std::string&, DiscoveryResponder::Kind)> OnHandled;

  private:
    void onReadyRead();

    ContextSource context_;
    DiscoveryResponder responder_;
    std::unique_ptr<QUdpSocket> socket_;
};

}  // namespace vx
