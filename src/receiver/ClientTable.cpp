#include "receiver/ClientTable.h"

namespace vx {

int ClientTable::FindClientByIP(const std::string& ip) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].IP == ip)
            return static_cast<int>(i);
    return -1;
}

TClientData* ClientTable::find(const std::string& ip) {
    const int i = FindClientByIP(ip);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

const TClientData* ClientTable::find(const std::string& ip) const {
    const int i = FindClientByIP(ip);
    return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

int ClientTable::RegisterClient(const std::string& ip, uint64_t connection, int64_t now,
                                const ClientDefaults& d, const Log& log) {
    int i = FindClientByIP(ip);
    if (i < 0) {
        TClientData e;
        e.LastPos = {50, 50};
        e.CanActivate = true;
        e.CanClick = d.doCanClick;
        e.CanKeys = d.doCanKeys;
        e.CanChange = !d.doBlockSettings;
        e.ForceActive = d.doForce;
        e.Visible = false;
        entries_.push_back(e);
        i = static_cast<int>(entries_.size() - 1);
        if (log)
            log("Client added IP: " + ip + ", Context: " + std::to_string(connection));
    }
    TClientData& e = entries_[static_cast<size_t>(i)];
    e.Index = i;
    e.Context = connection;
    e.IP = ip;
    e.LastUpdate = now;
    e.Connected = true;
    e.Active = false;
    e.NewName = false;
    return i;
}

int ClientTable::MarkClientDisconnected(const std::string& ip, uint64_t connection, int64_t now,
                                        const Log& log) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        TClientData& e = entries_[i];
        if (e.IP != ip)
            continue;
        if (e.Context == connection) {
            e.LastUpdate = now;
            e.Connected = false;
            return static_cast<int>(i);
        }
        if (log)
            log("Client not removed Name: " + e.Name + " IP: " + ip +
                ", Context: " + std::to_string(connection));
    }
    return -1;
}

void ClientTable::TouchClient(const std::string& ip, int64_t now) {
    if (TClientData* e = find(ip))
        e->LastUpdate = now;
}

int ClientTable::SetClientNames(const std::string& ip, const std::string& name,
                                const std::string& usrName, const std::string& compName) {
    const int i = FindClientByIP(ip);
    if (i < 0)
        return -1;
    TClientData& e = entries_[static_cast<size_t>(i)];
    e.Name = name;
    e.UsrName = usrName;
    e.CompName = compName;
    return i;
}

std::vector<std::string> ClientTable::timedOut(int64_t now, int64_t timeoutMs) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.Connected && now - e.LastUpdate > timeoutMs)
            out.push_back(e.IP);
    return out;
}

}  // namespace vx
