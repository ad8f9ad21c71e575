// Messages the command server's network thread posts to the receiver's main form, with their
// payloads. "Counted" messages raise MsgWaitCount when posted and lower it when handled, so the
// orderly stop can wait for them.
#pragma once

#include <cstdint>
#include <string>

#include "shared/Messages.h"

namespace vx {

constexpr uint32_t MSG_RECV_ADDCURSOR = 0x0464;      // TMouseAddRec, counted
constexpr uint32_t MSG_RECV_DELCURSOR = 0x0465;      // wParam slot, not counted
constexpr uint32_t MSG_RECV_MOVECURSOR = 0x0466;     // CursorMoveRec, counted
constexpr uint32_t MSG_RECV_CHANGECURSOR = 0x0467;   // TMouseAddRec, counted
constexpr uint32_t MSG_RECV_MOUSEBUTTON = 0x0468;    // CursorButtonRec, counted
constexpr uint32_t MSG_RECV_UPDATELOCAL = 0x0469;    // CursorMoveRec, counted
constexpr uint32_t MSG_RECV_KEYACT = 0x046A;         // CursorKeyRec, counted
constexpr uint32_t MSG_RECV_MOVECURSORREL = 0x046B;  // CursorMoveRec, counted
constexpr uint32_t MSG_RECV_DISCONNECTED = 0x046C;   // PeerEndRec, lParam connection, counted
constexpr uint32_t MSG_RECV_MOUSEWHEEL = 0x046D;     // CursorWheelRec, counted
// A peer's client entry was (re-)registered on the network thread; the main form refreshes the
// status, the tray hint and the entry's control-panel row. wParam = entry index, counted.
constexpr uint32_t MSG_RECV_CLIENT_REGISTERED = 0x046E;

// Local pointer-hook messages the receiver ignores.
constexpr uint32_t MSG_HOOK_IGNORED = 0x0408;

// ADDCURSOR and CHANGECURSOR data.
struct TMouseAddRec : MessagePayload {
    std::string IP;
    std::string AName;
    std::string AUsrName;
    std::string ACompName;
    int AColor = 0;
    int AFontSize = 8;
    int Index = -1;
    int X = 0;
    int Y = 0;
    int DesktopWidth = 0;
    int DesktopHeight = 0;
    int MonSide = 0;
    int SwitchSpeed = 3;
    int SwitchTime = 100;
    int SwitchDistance = 0;
    bool Local = false;
    int AData = 0;  // the sender's LastSide
};

struct CursorMoveRec : MessagePayload {
    int Index = -1;
    int X = 0;
    int Y = 0;
};

struct CursorButtonRec : MessagePayload {
    int Index = -1;
    uint16_t Button = 0;
    bool Down = false;
};

struct CursorWheelRec : MessagePayload {
    int Index = -1;
    int Flags = 0;
    int Delta = 0;
};

struct CursorKeyRec : MessagePayload {
    int Index = -1;
    uint16_t VKey = 0;
    uint16_t ScanCode = 0;
    bool KeyDown = false;
    bool Extended = false;
};

struct PeerEndRec : MessagePayload {
    std::string IP;
};

}  // namespace vx
