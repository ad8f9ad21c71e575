// Ends the program in order on SIGTERM, SIGINT and SIGHUP (the session ending, a service
// manager, Ctrl+C in a terminal), like the tray menu's "Exit": without it the user's pointers
// would keep the receiver's labels and the settings would not be saved. The signal handler
// only writes to a pipe; the callback runs on the main thread in the Qt event loop.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vx {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // One instance per process; the handlers stay until it is destroyed.
    explicit TerminationSignals(std::function<void(int signal)> onSignal,
                                QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool installed() const { return installed_; }

  private:
    void onReadable();
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

}  // namespace vx
