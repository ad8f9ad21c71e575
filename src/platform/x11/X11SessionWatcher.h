// Follows the login manager's view of this session over D-Bus (logind on the system bus): the
// Lock/Unlock requests, the LockedHint the screen locker sets and the Active flag (another seat
// user or a remote connection took the console). Where no system bus or no logind runs, it
// reports nothing. Lives on the main thread; the callback runs there.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "platform/Platform.h"

namespace vx {

class X11SessionWatcher : public QObject {
    Q_OBJECT
  public:
    explicit X11SessionWatcher(std::function<void(SessionEvent)> handler,
                               QObject* parent = nullptr);
    // Whether the watcher found logind and our session's object.
    bool connected() const { return connected_; }

  private slots:
    void onLock();
    void onUnlock();
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

  private:
    void report(SessionEvent e);
    std::function<void(SessionEvent)> handler_;
    bool connected_ = false;
    int lastLockState_ = -1;  // -1 unknown, 0 unlocked, 1 locked
    int lastActive_ = -1;
};

}  // namespace vx
