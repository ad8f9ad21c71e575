// The state the network thread and the main thread share, and the one lock (the shared-state
// lock) that serialises the network thread's reads with the main thread's changes: the client
// table, a published view of the cursor slots, the application lists, the foreground facts and
// the settings the command handlers read. Counters and status inputs are atomics.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "receiver/ClientTable.h"

namespace vx {

// What the network thread may know of one cursor slot. The registry publishes it.
struct SlotInfo {
    bool occupied = false;
    bool reserved = false;  // handed out by ADDCURSOR, not yet filled
    std::string ip;         // CursorIP ("" for the local cursor)
    bool hidePending = false;
    int sideRelation = 0;
    int monitorSide = 0;
};

// Program file names compared without regard to case.
class AppList {
  public:
    AppList() = default;
    // "|"-separated names; empty parts are skipped.
    static AppList parse(const std::string& text);
    bool contains(const std::string& name) const;
    bool empty() const { return names_.empty(); }
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;  // lower case, sorted
};

// Settings the receiver's core reads (loaded and saved by the program shell).
struct ReceiverSettings {
    int TCPPort = 2048;
    int MaxSenderVersion = 0;
    int InstallSenderVersion = 0;
    bool doForce = false;
    bool doBlockSettings = false;
    bool doCanClick = true;
    bool doCanKeys = true;
    bool MultiKeys = true;
    bool MasterFont = true;
    int FontSize = 8;
    std::string BlockedApps;  // "|"-separated program file names
    std::string AllowedApps;
    std::string TempDir;     // holds the sender setup file "VXSetup.exe"
    std::string OwnVersion;  // this program's version (major.minor.release); default: the build's

    ClientDefaults defaults() const { return {doForce, doBlockSettings, doCanClick, doCanKeys}; }
    std::string setupFilePath() const;
};

constexpr const char* kSenderSetupFileName = "VXSetup.exe";

// Receiver status (TServerStatus).
enum TServerStatus : int {
    ssListening = 0,
    ssRegistered = 1,
    ssCursorsShown = 2,
    ssDisabled = 3,
};

class SharedState {
  public:
    mutable std::mutex mutex;  // the shared-state lock

    // ---- guarded by mutex ----
    ClientTable clients;
    std::vector<SlotInfo> slots;
    std::set<WindowId> cursorWindows;
    AppList blockedApps;
    AppList allowedApps;
    std::string activeAppName;
    WindowInfo foreground;
    bool trayPopupVisible = false;
    ReceiverSettings settings;

    // ---- atomics ----
    std::atomic<int> Status{ssListening};
    std::atomic<bool> TmpDisabled{false};
    std::atomic<bool> ScrDisabled{false};
    std::atomic<bool> AppDisabled{false};
    std::atomic<int> ConnectCount{0};
    std::atomic<int> ClientsCount{0};
    std::atomic<int> MsgWaitCount{0};

    bool serverDisabled() const { return Status.load() == ssDisabled; }
    // Status 3 or any of the three temporary switches.
    bool IsDiabled() const {
        return serverDisabled() || TmpDisabled.load() || ScrDisabled.load() || AppDisabled.load();
    }

    // ---- the caller holds mutex ----
    // The slot the next cursor takes (the first neither occupied nor handed out, else a new
    // one), marked as handed out to this peer; -1 when it would be above maxSlot.
    int reserveSlotLocked(int maxSlot, const std::string& ip);
    // The slot holds a cursor of this peer, or is handed out to it and its cursor is on the way
    // (commands sent right after the ADDCURSOR reply reach the main thread after the cursor's
    // creation). Slot 0, the local cursor, never belongs to a peer.
    bool ownsSlotLocked(int slot, const std::string& ip) const;
    SlotInfo& slotLocked(int slot);
};

}  // namespace vx
