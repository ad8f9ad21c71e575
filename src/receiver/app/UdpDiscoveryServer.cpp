#include "receiver/app/UdpDiscoveryServer.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace vx {

namespace {
// The longest datagram read: discovery texts are short; a request lists a few addresses.
constexpr qint64 kMaxDatagram = 64 * 1024;

bool validPort(int port) {
    return port > 0 && port <= 65535;
}
}  // namespace

UdpDiscoveryServer::UdpDiscoveryServer(ContextSource context, DiscoveryResponder::Log log,
                                       DiscoveryResponder::Notice notice, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      responder_(*this, std::move(log), std::move(notice)) {}

UdpDiscoveryServer::~UdpDiscoveryServer() {
    Deactivate();
}

bool UdpDiscoveryServer::Activate(int port, QString* error) {
    Deactivate();
    if (port < 0 || port > 65535) {
        if (error)
            *error = QStringLiteral("invalid UDP port %1").arg(port);
        return false;
    }
    auto socket = std::make_unique<QUdpSocket>();
    // Not shared: a second program on the same port would see only part of the datagrams.
    if (!socket->bind(QHostAddress::AnyIPv4, static_cast<quint16>(port),
                      QAbstractSocket::DontShareAddress)) {
        if (error)
            *error = socket->errorString();
        return false;
    }
    connect(socket.get(), &QUdpSocket::readyRead, this, [this] { onReadyRead(); });
    socket_ = std::move(socket);
    return true;
}

void UdpDiscoveryServer::Deactivate() {
    if (!socket_)
        return;
    socket_->disconnect(this);
    socket_->close();
    socket_.reset();
}

bool UdpDiscoveryServer::Active() const {
    return socket_ != nullptr;
}

int UdpDiscoveryServer::Port() const {
    return socket_ ? socket_->localPort() : 0;
}

QHostAddress UdpDiscoveryServer::BroadcastAddress() {
    // VELLOX_BROADCAST_ADDRESS narrows the announcement to another IPv4 broadcast address, e.g.
    // 127.255.255.255 so that tests and demonstrations never send beyond this machine.
    const QByteArray configured = qgetenv("VELLOX_BROADCAST_ADDRESS").trimmed();
    QHostAddress address;
    if (!configured.isEmpty() && address.setAddress(QString::fromLatin1(configured)) &&
        address.protocol() == QAbstractSocket::IPv4Protocol)
        return address;
    return QHostAddress(QHostAddress::Broadcast);
}

bool UdpDiscoveryServer::Broadcast(const std::string& text, int port) {
    if (!socket_ || !validPort(port))
        return false;
    const QByteArray data = QByteArray::fromStdString(text);
    return socket_->writeDatagram(data, BroadcastAddress(), static_cast<quint16>(port)) ==
           data.size();
}

bool UdpDiscoveryServer::SendDatagram(const std::string& address, int port,
                                      const std::string& text) {
    if (!socket_ || !validPort(port))
        return false;
    QHostAddress to;
    if (!to.setAddress(QString::fromStdString(address)) ||
        to.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const QByteArray data = QByteArray::fromStdString(text);
    return socket_->writeDatagram(data, to, static_cast<quint16>(port)) == data.size();
}

void UdpDiscoveryServer::onReadyRead() {
    // The socket may go while a datagram is handled (a port change); check it every round.
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram dg = socket_->receiveDatagram(kMaxDatagram);
        if (!dg.isValid())
            break;
        QHostAddress from = dg.senderAddress();
        bool mapped = false;
        const quint32 v4 = from.toIPv4Address(&mapped);
        if (mapped)
            from = QHostAddress(v4);
        const std::string text = dg.data().toStdString();
        const DiscoveryContext ctx = context_ ? context_() : DiscoveryContext{};
        const auto kind =
            responder_.OnDatagram(text, from.toString().toStdString(), dg.senderPort(), ctx);
        if (OnHandled)
            OnHandled(text, kind);
    }
}

}  // namespace vx
