#include "receiver/CommandHandler.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "protocol/Replies.h"
#include "protocol/TextCodec.h"
#include "protocol/Version.h"
#include "shared/VersionInfo.h"

namespace vx {

using protocol::Command;
using protocol::replyLine;

namespace {
CommandResult reply(int code, bool close = false) {
    return {replyLine(code), close};
}

bool fileExists(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

CommandHandler::CommandHandler(SharedState& shared, MessageTarget& mainForm, const Clock& clock,
                               const InputRules& rules, Log log)
    : shared_(shared), main_(mainForm), clock_(clock), rules_(rules), log_(std::move(log)) {}

std::string CommandHandler::greeting() {
    return replyLine(protocol::rcGreeting);
}

void CommandHandler::connectionOpened(const PeerConnection&) {
    shared_.ConnectCount.fetch_add(1);
}

void CommandHandler::connectionClosed(const PeerConnection& c) {
    shared_.ConnectCount.fetch_sub(1);
    auto rec = std::make_shared<PeerEndRec>();
    rec->IP = c.peerIp;
    postCounted({MSG_RECV_DISCONNECTED, 0, static_cast<intptr_t>(c.id), rec});
}

void CommandHandler::postCounted(Message m) {
    shared_.MsgWaitCount.fetch_add(1);
    send(std::move(m), true);
}

void CommandHandler::post(Message m) {
    send(std::move(m), false);
}

void CommandHandler::setHoldPosts(bool hold) {
    holder_.store(hold ? std::this_thread::get_id() : std::thread::id{});
}

void CommandHandler::send(Message m, bool counted) {
    if (holder_.load() == std::this_thread::get_id()) {
        held_.emplace_back(std::move(m), counted);
        return;
    }
    if (!main_.postMessage(std::move(m)) && counted)
        shared_.MsgWaitCount.fetch_sub(1);
}

void CommandHandler::flushPosts() {
    for (auto& [m, counted] : held_)
        if (!main_.postMessage(std::move(m)) && counted)
            shared_.MsgWaitCount.fetch_sub(1);
    held_.clear();
}

bool CommandHandler::ownsSlot(int slot, const std::string& ip) const {
    std::lock_guard lock(shared_.mutex);
    return shared_.ownsSlotLocked(slot, ip);
}

void CommandHandler::touch(const std::string& ip) {
    const int64_t now = clock_.nowMs();
    std::lock_guard lock(shared_.mutex);
    shared_.clients.TouchClient(ip, now);
}

std::string CommandHandler::setupFile() const {
    std::lock_guard lock(shared_.mutex);
    return shared_.settings.setupFilePath();
}

CommandResult CommandHandler::handleLine(const PeerConnection& c, std::string_view rawLine) {
    if (rawLine.empty())
        return {};
    // Lines are plain ASCII nearly always: decode (a copy) only when they are not.
    std::string decoded;
    std::string_view line = rawLine;
    for (char ch : rawLine) {
        if (static_cast<unsigned char>(ch) > 127) {
            decoded = protocol::asciiFromBytes(rawLine);
            line = decoded;
            break;
        }
    }
    auto parsed = protocol::parseCommandLine(line);
    if (!parsed)
        return {protocol::unknownCommandReply(line), false};
    try {
        return dispatch(c, parsed->command, parsed->params);
    } catch (const std::exception& e) {
        // A handler that reads a parameter that is not there fails as a whole.
        return {protocol::failureReply(e.what()), false};
    }
}

CommandResult CommandHandler::dispatch(const PeerConnection& c, Command cmd, const Params& p) {
    switch (cmd) {
        case Command::AddCursor:
            return addCursor(c, p);
        case Command::DelCursor:
            return delCursor(c, p);
        case Command::MoveCursor:
            return moveLike(c, p, MSG_RECV_MOVECURSOR);
        case Command::MoveCursorRel:
            return moveLike(c, p, MSG_RECV_MOVECURSORREL);
        case Command::UpdateLocal:
            return moveLike(c, p, MSG_RECV_UPDATELOCAL);
        case Command::MouseButton:
            return mouseButton(c, p);
        case Command::MouseWheel:
            return mouseWheel(c, p);
        case Command::ChangeCursor:
            return changeCursor(c, p);
        case Command::KeyAct:
            return keyAct(c, p);
        case Command::CanShowCursor:
            return canShowCursor(c);
        case Command::CheckMouseExit:
            return checkMouseExit(c, p);
        case Command::CheckRemoved:
            return checkRemoved(c);
        case Command::Version:
            return version(p);
        case Command::Register:
            return registerPeer(c);
        case Command::GetUpdate:
            return getUpdate(c);
        case Command::CanChangeCursor:
            return canChangeCursor(c);
        case Command::ForceCursor:
            return forceCursor(c);
        case Command::GetCursorName:
            return getCursorName(c);
    }
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::addCursor(const PeerConnection& c, const Params& p) {
    if (c.ownAddress())
        return reply(protocol::rcNotAllowed, true);
    if (shared_.serverDisabled())
        return reply(protocol::rcNotAllowed);
    if (p.size() < static_cast<size_t>(protocol::AddCursorParams::kMinParams))
        return reply(protocol::rcTooFewParams);
    const protocol::AddCursorParams a = protocol::parseAddCursor(p);
    int slot;
    {
        std::lock_guard lock(shared_.mutex);
        slot = shared_.reserveSlotLocked(protocol::kMaxCursorSlot, c.peerIp);
    }
    if (slot < 0)
        return {protocol::failureReply("No free cursor slot"), false};
    auto rec = std::make_shared<TMouseAddRec>();
    rec->IP = c.peerIp;
    rec->AName = a.AName;
    rec->AColor = a.AColor;
    rec->AFontSize = a.AFontSize;
    rec->Index = slot;
    rec->X = a.X;
    rec->Y = a.Y;
    rec->DesktopWidth = a.DesktopWidth;
    rec->DesktopHeight = a.DesktopHeight;
    rec->MonSide = a.MonSide;
    rec->SwitchSpeed = a.SwitchSpeed;
    rec->SwitchTime = a.SwitchTime;
    rec->SwitchDistance = a.SwitchDistance;
    rec->Local = false;
    rec->AData = a.LastSide;
    postCounted({MSG_RECV_ADDCURSOR, 0, 0, rec});
    return reply(protocol::rcAddCursorBase + slot);
}

CommandResult CommandHandler::delCursor(const PeerConnection& c, const Params& p) {
    const int slot = p.intAt(0, -1);
    if (slot < 0)
        return reply(protocol::rcUnknown);
    if (slot != 0 && ownsSlot(slot, c.peerIp))
        post({MSG_RECV_DELCURSOR, slot, 0, nullptr});
    return reply(protocol::rcOk);
}

std::optional<CommandResult> CommandHandler::checkSlotCommand(const Params& p, size_t minParams,
                                                              int& slot) const {
    if (shared_.serverDisabled())
        return reply(protocol::rcNotAllowed);
    if (p.size() < minParams)
        return reply(protocol::rcTooFewParams);
    slot = p.intAt(0, -1);
    if (slot < 0)
        return reply(protocol::rcUnknown);
    return std::nullopt;
}

bool CommandHandler::peerMay(const PeerConnection& c, int slot, bool TClientData::*right) const {
    std::lock_guard lock(shared_.mutex);
    const TClientData* e = shared_.clients.find(c.peerIp);
    return shared_.ownsSlotLocked(slot, c.peerIp) && e && e->*right;
}

CommandResult CommandHandler::moveLike(const PeerConnection& c, const Params& p, uint32_t msg) {
    int slot = -1;
    if (auto failed = checkSlotCommand(p, 3, slot))
        return *failed;
    if (ownsSlot(slot, c.peerIp)) {
        auto rec = std::make_shared<CursorMoveRec>();
        rec->Index = slot;
        rec->X = p.intAt(1, 0);
        rec->Y = p.intAt(2, 0);
        postCounted({msg, 0, 0, rec});
    }
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::mouseButton(const PeerConnection& c, const Params& p) {
    int slot = -1;
    if (auto failed = checkSlotCommand(p, 3, slot))
        return *failed;
    auto rec = std::make_shared<CursorButtonRec>();
    rec->Index = slot;
    // Buttons are 1..4; any other number (not cut to 16 bits into a valid one) is ignored.
    const int button = p.intAt(1, 0);
    rec->Button = static_cast<uint16_t>(button >= 1 && button <= 4 ? button : 0);
    rec->Down = protocol::parseMouseDown(p.at(2));
    const bool allowed = peerMay(c, slot, &TClientData::CanClick);
    if (allowed)
        postCounted({MSG_RECV_MOUSEBUTTON, 0, 0, rec});
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::mouseWheel(const PeerConnection& c, const Params& p) {
    int slot = -1;
    if (auto failed = checkSlotCommand(p, 3, slot))
        return *failed;
    auto rec = std::make_shared<CursorWheelRec>();
    rec->Index = slot;
    rec->Flags = p.intAt(1, 2048);
    rec->Delta = p.intAt(2, 0);
    const bool allowed = peerMay(c, slot, &TClientData::CanClick);
    if (allowed && rules_.ForegroundInputAllowed())
        postCounted({MSG_RECV_MOUSEWHEEL, 0, 0, rec});
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::keyAct(const PeerConnection& c, const Params& p) {
    int slot = -1;
    if (auto failed = checkSlotCommand(p, 5, slot))
        return *failed;
    auto rec = std::make_shared<CursorKeyRec>();
    rec->Index = slot;
    // Virtual keys are 1..255: anything else names no key and is not carried out.
    const int vKey = p.intAt(1, 0);
    rec->VKey = static_cast<uint16_t>(vKey);
    rec->ScanCode = static_cast<uint16_t>(p.intAt(2, 0));
    rec->KeyDown = protocol::parseKeyActFlag(p.at(3));
    rec->Extended = protocol::parseKeyActFlag(p.at(4));
    const bool allowed = peerMay(c, slot, &TClientData::CanKeys);
    if (allowed && vKey >= 1 && vKey <= 255 && rules_.ForegroundInputAllowed())
        postCounted({MSG_RECV_KEYACT, 0, 0, rec});
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::changeCursor(const PeerConnection& c, const Params& p) {
    // (Re-)registration of the peer: its client entry, which its rights and time-out rest on.
    {
        const int64_t now = clock_.nowMs();
        int index = -1;
        {
            std::lock_guard lock(shared_.mutex);
            const TClientData* e = shared_.clients.find(c.peerIp);
            if (!e || !e->Connected) {
                shared_.ClientsCount.fetch_add(1);
                index = shared_.clients.RegisterClient(c.peerIp, c.id, now,
                                                       shared_.settings.defaults(), log_);
            }
        }
        if (index >= 0)
            postCounted({MSG_RECV_CLIENT_REGISTERED, index, 0, nullptr});
    }
    if (shared_.serverDisabled())
        return reply(protocol::rcNotAllowed);
    if (p.size() < 4)
        return reply(protocol::rcTooFewParams);
    auto rec = std::make_shared<TMouseAddRec>();
    rec->Index = p.intAt(0, -1);
    rec->IP = c.peerIp;
    rec->AColor = p.intAt(1, 0);
    rec->AName = protocol::decodeLabel(p.at(2));
    rec->AUsrName = protocol::decodeName(p.at(3));
    rec->ACompName = protocol::decodeName(p.at(4));
    rec->AFontSize = p.intAt(5, 8);
    if (rec->Index < 0) {
        // Only the names are stored (the main form does it, it also updates the panel row).
        rec->Index = -1;
        postCounted({MSG_RECV_CHANGECURSOR, 0, 0, rec});
        return reply(protocol::rcUnknown);
    }
    if (ownsSlot(rec->Index, c.peerIp))
        postCounted({MSG_RECV_CHANGECURSOR, 0, 0, rec});
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::canShowCursor(const PeerConnection& c) {
    touch(c.peerIp);
    if (shared_.IsDiabled())
        return reply(protocol::rcNo);
    std::lock_guard lock(shared_.mutex);
    const TClientData* e = shared_.clients.find(c.peerIp);
    if (e && !e->CanActivate)
        return reply(protocol::rcNo);
    return reply(protocol::rcYes);
}

CommandResult CommandHandler::checkMouseExit(const PeerConnection& c, const Params& p) {
    if (shared_.serverDisabled())
        return reply(protocol::rcNotAllowed);
    if (p.size() < 1)
        return reply(protocol::rcTooFewParams);
    const int slot = p.intAt(0, -1);
    if (slot < 0)
        return reply(protocol::rcNotAllowed);
    const int64_t now = clock_.nowMs();
    std::lock_guard lock(shared_.mutex);
    if (!shared_.ownsSlotLocked(slot, c.peerIp))
        return reply(protocol::rcOk);
    shared_.clients.TouchClient(c.peerIp, now);
    SlotInfo& s = shared_.slotLocked(slot);
    if (!s.hidePending)
        return reply(protocol::rcOk);
    // Reported once: the removal runs on the main thread, a second poll must not see it again.
    s.hidePending = false;
    CommandResult r = reply(protocol::rcMouseExit);
    r.reply += protocol::dataLine(std::to_string(s.sideRelation));
    r.reply += protocol::dataLine(std::to_string(s.monitorSide));
    post({MSG_RECV_DELCURSOR, slot, 0, nullptr});
    return r;
}

CommandResult CommandHandler::checkRemoved(const PeerConnection& c) {
    std::lock_guard lock(shared_.mutex);
    for (size_t i = 1; i < shared_.slots.size(); ++i) {
        const SlotInfo& s = shared_.slots[i];
        if ((s.occupied || s.reserved) && s.ip == c.peerIp)
            return reply(protocol::rcNotRemoved);
    }
    return reply(protocol::rcRemoved);
}

CommandResult CommandHandler::version(const Params& p) {
    if (p.size() < 1)
        return reply(protocol::rcNo);
    const int v = protocol::versionTextToInt(p.at(0));
    int install;
    std::string own, setup;
    {
        std::lock_guard lock(shared_.mutex);
        ReceiverSettings& s = shared_.settings;
        if (v > s.MaxSenderVersion)
            s.MaxSenderVersion = v;
        install = s.InstallSenderVersion;
        own = s.OwnVersion.empty() ? std::string(VX_VERSION_TEXT) : s.OwnVersion;
        setup = s.setupFilePath();
    }
    const bool haveSetup = fileExists(setup);
    if (v < protocol::kMinCompatibleVersion)
        return reply(haveSetup ? protocol::rcNo : protocol::rcTooOldNoUpdate);
    CommandResult r =
        reply(v < install && haveSetup ? protocol::rcUpdateAvailable : protocol::rcYes);
    r.reply += protocol::dataLine(own);
    return r;
}

CommandResult CommandHandler::registerPeer(const PeerConnection& c) {
    if (c.ownAddress())
        return reply(protocol::rcNotAllowed, true);
    return reply(protocol::rcOk);
}

CommandResult CommandHandler::getUpdate(const PeerConnection& c) {
    touch(c.peerIp);
    const std::string path = setupFile();
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in || !fileExists(path))
        return reply(protocol::rcNo, true);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || data.size() > UINT32_MAX)
        return reply(protocol::rcNo, true);
    CommandResult r = reply(protocol::rcOk);
    r.reply += protocol::lengthPrefix(static_cast<uint32_t>(data.size()));
    r.reply += data;
    return r;
}

CommandResult CommandHandler::canChangeCursor(const PeerConnection& c) {
    std::lock_guard lock(shared_.mutex);
    if (const TClientData* e = shared_.clients.find(c.peerIp))
        return reply(e->CanChange ? protocol::rcYes : protocol::rcNo);
    return reply(shared_.settings.doBlockSettings ? protocol::rcNo : protocol::rcYes);
}

CommandResult CommandHandler::forceCursor(const PeerConnection& c) {
    std::lock_guard lock(shared_.mutex);
    const TClientData* e = shared_.clients.find(c.peerIp);
    return reply(e && e->ForceActive ? protocol::rcYes : protocol::rcNo);
}

CommandResult CommandHandler::getCursorName(const PeerConnection& c) {
    std::lock_guard lock(shared_.mutex);
    TClientData* e = shared_.clients.find(c.peerIp);
    if (!e || !e->NewName)
        return reply(protocol::rcNo);
    e->NewName = false;
    CommandResult r = reply(protocol::rcYes);
    r.reply += protocol::dataLine(protocol::asciiFromUtf8(e->Name));
    return r;
}

}  // namespace vx
