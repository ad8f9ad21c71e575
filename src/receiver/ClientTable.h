// The receiver's client table: one entry per sender address with the rights the operator grants.
// Entries are appended and never removed; an entry's position is its number (the control
// panel's row key). The table itself does no locking: its owner (SharedState) guards it with the
// shared-state lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace vx {

struct TClientData {
    uint64_t Context = 0;  // connection that last registered this entry
    std::string IP;
    Point LastPos{50, 50};
    int64_t LastUpdate = 0;  // monotonic milliseconds of the last sign of life
    bool Connected = false;
    bool Active = false;
    bool CanActivate = true;
    bool ForceActive = false;
    bool CanChange = true;
    bool CanClick = true;
    bool CanKeys = true;
    bool Visible = false;
    bool NewName = false;
    int Index = 0;
    std::string Name;
    std::string UsrName;
    std::string CompName;
};

// Rights of new entries (settings doForce, doBlockSettings, doCanClick, doCanKeys).
struct ClientDefaults {
    bool doForce = false;
    bool doBlockSettings = false;
    bool doCanClick = true;
    bool doCanKeys = true;
};

class ClientTable {
  public:
    using Log = std::function<void(const std::string&)>;

    // Index of the first entry with this address, -1 when none.
    int FindClientByIP(const std::string& ip) const;
    TClientData* find(const std::string& ip);
    const TClientData* find(const std::string& ip) const;
    // Creates or reuses the entry of an address for a connection; returns its index.
    int RegisterClient(const std::string& ip, uint64_t connection, int64_t now,
                       const ClientDefaults& defaults, const Log& log);
    // Marks the entry of this address and connection disconnected; returns its index, -1 when no
    // entry was marked.
    int MarkClientDisconnected(const std::string& ip, uint64_t connection, int64_t now,
                               const Log& log);
    void TouchClient(const std::string& ip, int64_t now);
    // Returns the index of the entry that took the names, -1 when none.
    int SetClientNames(const std::string& ip, const std::string& name, const std::string& usrName,
                       const std::string& compName);
    // Addresses of connected entries silent for more than `timeoutMs`.
    std::vector<std::string> timedOut(int64_t now, int64_t timeoutMs) const;

    size_t size() const { return entries_.size(); }
    TClientData& operator[](size_t i) { return entries_[i]; }
    const TClientData& operator[](size_t i) const { return entries_[i]; }
    const std::vector<TClientData>& entries() const { return entries_; }

  private:
    std::vector<TClientData> entries_;
};

}  // namespace vx
