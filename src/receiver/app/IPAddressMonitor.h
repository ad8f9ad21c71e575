// The computer's IPv4 addresses, read again every 10000 ms (the IP address monitor): the tray
// hint lists them while no sender is connected, and the discovery replies carry
// them. A change of the list calls OnStatusChanged on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/Clock.h"

namespace vx {

class IPAddressMonitor {
  public:
    using Source = std::function<std::vector<std::string>()>;
    static constexpr int kIntervalMs = 10000;

    // source: the addresses now (default: SystemAddresses). Reads them once at once and then
    // every interval on the clock's timer.
    explicit IPAddressMonitor(Clock& clock, Source source = {}, int intervalMs = kIntervalMs);
    ~IPAddressMonitor();

    const std::vector<std::string>& Addresses() const { return addresses_; }
    // Reads the addresses now; true (and OnStatusChanged) when the list changed.
    bool Poll();
    std::function<void()> OnStatusChanged;

    // The IPv4 addresses of the interfaces that are up and not loopback, in the system's
    // order, in dotted decimal.
    static std::vector<std::string> SystemAddresses();

  private:
    Source source_;
    std::vector<std::string> addresses_;
    std::unique_ptr<Timer> timer_;
};

}  // namespace vx
