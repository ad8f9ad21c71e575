#include "platform/posix/HandOver.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <algorithm>

namespace vx {

namespace {
constexpr quint32 kMagic = 0x5658484F;  // "VXHO"
constexpr qint64 kHeaderSize = 16;

QByteArray encode(const HandOverRequest& r) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << kMagic << static_cast<quint32>(r.kind) << static_cast<quint32>(r.number)
      << static_cast<quint32>(r.text.size());
    out.append(r.text.data(), static_cast<qsizetype>(r.text.size()));
    return out;
}
}  // namespace

std::string handOverPath(const std::string& name, const std::string& dir) {
    return dir.empty() ? std::string() : dir + "/" + name + ".sock";
}

HandOverServer::HandOverServer(std::string name, std::string dir, QObject* parent)
    : QObject(parent), path_(handOverPath(name, dir)), server_(new QLocalServer(this)) {
    // Only this user may connect (the folder is private too).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::onConnection);
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen() {
    if (path_.empty())
        return false;
    const QString path = QString::fromStdString(path_);
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

QString HandOverServer::errorString() const {
    return path_.empty() ? QStringLiteral("no private runtime folder") : server_->errorString();
}

void HandOverServer::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            onReadable(socket);
    }
}

void HandOverServer::onReadable(QLocalSocket* socket) {
    if (socket->property("vxDone").toBool())
        return;
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    const QByteArray header = socket->peek(kHeaderSize);
    QDataStream hs(header);
    quint32 magic = 0, kind = 0, number = 0, length = 0;
    hs >> magic >> kind >> number >> length;
    if (magic != kMagic || (kind != HandOverRequest::Data && kind != HandOverRequest::Close) ||
        length > kHandOverMaxText) {
        // Not one of ours, or too long: drop the connection without an answer.
        socket->setProperty("vxDone", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + length)
        return;
    socket->read(kHeaderSize);
    const QByteArray text = socket->read(length);
    socket->setProperty("vxDone", true);
    HandOverRequest r;
    r.kind = static_cast<HandOverRequest::Kind>(kind);
    r.number = number;
    r.text.assign(text.constData(), static_cast<size_t>(text.size()));
    const int32_t result = handler_ ? handler_(r) : 0;
    QByteArray reply;
    QDataStream rs(&reply, QIODevice::WriteOnly);
    rs << static_cast<qint32>(result);
    socket->write(reply);
    socket->flush();
    socket->disconnectFromServer();
}

std::optional<int32_t> sendHandOver(const std::string& name, const HandOverRequest& request,
                                    int timeoutMs, const std::string& dir) {
    const std::string path = handOverPath(name, dir);
    if (path.empty() || request.text.size() > kHandOverMaxText)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    auto left = [&] { return std::max<qint64>(1, timeoutMs - timer.elapsed()); };
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(static_cast<int>(left())))
        return std::nullopt;
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(static_cast<int>(left())))
        return std::nullopt;
    while (socket.bytesAvailable() < 4) {
        if (timer.elapsed() >= timeoutMs || !socket.waitForReadyRead(static_cast<int>(left())))
            return std::nullopt;
    }
    QDataStream s(socket.read(4));
    qint32 result = 0;
    s >> result;
    return result;
}

}  // namespace vx
