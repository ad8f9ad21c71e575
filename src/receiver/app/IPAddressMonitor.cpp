#include "receiver/app/IPAddressMonitor.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>

namespace vx {

IPAddressMonitor::IPAddressMonitor(Clock& clock, Source source, int intervalMs)
    : source_(source ? std::move(source) : Source(&SystemAddresses)) {
    addresses_ = source_();
    timer_ = clock.createTimer();
    timer_->setInterval(intervalMs);
    timer_->setCallback([this] { Poll(); });
    timer_->start();
}

IPAddressMonitor::~IPAddressMonitor() {
    timer_->stop();
}

bool IPAddressMonitor::Poll() {
    std::vector<std::string> now = source_();
    if (now == addresses_)
        return false;
    addresses_ = std::move(now);
    if (OnStatusChanged)
        OnStatusChanged();
    return true;
}

std::vector<std::string> IPAddressMonitor::SystemAddresses() {
    std::vector<std::string> list;
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                list.push_back(a.toString().toStdString());
        }
    }
    return list;
}

}  // namespace vx
