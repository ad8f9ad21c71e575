#include "platform/x11/X11SessionWatcher.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace vx {

namespace {
const char* kService = "org.freedesktop.login1";
const char* kSessionInterface = "org.freedesktop.login1.Session";
}  // namespace

X11SessionWatcher::X11SessionWatcher(std::function<void(SessionEvent)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusInterface manager(kService, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           bus);
    if (!manager.isValid())
        return;
    QString path;
    const QByteArray sessionId = qgetenv("XDG_SESSION_ID");
    if (!sessionId.isEmpty()) {
        QDBusReply<QDBusObjectPath> r = manager.call("GetSession", QString::fromUtf8(sessionId));
        if (r.isValid())
            path = r.value().path();
    }
    if (path.isEmpty()) {
        QDBusReply<QDBusObjectPath> r =
            manager.call("GetSessionByPID", static_cast<quint32>(getpid()));
        if (r.isValid())
            path = r.value().path();
    }
    if (path.isEmpty())
        return;
    connected_ = bus.connect(kService, path, kSessionInterface, "Lock", this, SLOT(onLock())) &&
                 bus.connect(kService, path, kSessionInterface, "Unlock", this, SLOT(onUnlock()));
    bus.connect(kService, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

void X11SessionWatcher::report(SessionEvent e) {
    if (handler_)
        handler_(e);
}

void X11SessionWatcher::onLock() {
    if (lastLockState_ == 1)
        return;
    lastLockState_ = 1;
    report(SessionEvent::Lock);
}

void X11SessionWatcher::onUnlock() {
    if (lastLockState_ == 0)
        return;
    lastLockState_ = 0;
    report(SessionEvent::Unlock);
}

void X11SessionWatcher::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList&) {
    if (interface != QLatin1String(kSessionInterface))
        return;
    // The locker sets LockedHint when the screen is really locked (a Lock request may be
    // refused); both lead to the same event, reported once.
    if (changed.contains("LockedHint")) {
        if (changed.value("LockedHint").toBool())
            onLock();
        else
            onUnlock();
    }
    if (changed.contains("Active")) {
        const int active = changed.value("Active").toBool() ? 1 : 0;
        if (active != lastActive_) {
            lastActive_ = active;
            report(active ? SessionEvent::ConsoleConnect : SessionEvent::ConsoleDisconnect);
        }
    }
}

}  // namespace vx
