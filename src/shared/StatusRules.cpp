#include "shared/StatusRules.h"

namespace vx {

namespace {

// Status values of the two programs (the cores name them; the rules only need the numbers).
constexpr int kServerListening = 0;
constexpr int kServerClients = 1;
constexpr int kServerMultiCursor = 2;
constexpr int kServerDisabled = 3;
constexpr int kClientNotConnected = 0;
constexpr int kClientConnected = 1;
constexpr int kClientRemote = 2;
constexpr int kClientDisabledIcon = 3;
constexpr int kClientRefused = 4;

}  // namespace

std::string FormatText(const std::string& format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() &&
               (format[j] == '-' || format[j] == '.' || (format[j] >= '0' && format[j] <= '9')))
            ++j;
        if (j < format.size() &&
            (format[j] == 's' || format[j] == 'd' || format[j] == 'u' || format[j] == 'x')) {
            if (next < args.size())
                out += args[next];
            ++next;
            i = j;
        } else {
            out += format[i];
        }
    }
    return out;
}

int NextAnimIndex(int animIndex) {
    return animIndex >= 2 || animIndex < 0 ? 0 : animIndex + 1;
}

int RefreshServerStatus(int status, int cursorCount, int clientsCount) {
    if (status == kServerDisabled)
        return status;
    if (cursorCount >= 2)
        return kServerMultiCursor;
    return clientsCount > 0 ? kServerClients : kServerListening;
}

int ServerStatusAfterDisable(bool disabled, int clientsCount) {
    if (disabled)
        return kServerDisabled;
    return clientsCount > 0 ? kServerClients : kServerListening;
}

bool ReceiverIsDisabled(int status, bool tmpDisabled, bool scrDisabled, bool appDisabled) {
    return status == kServerDisabled || tmpDisabled || scrDisabled || appDisabled;
}

bool ReceiverManuallyDisabled(int status, bool appDisabled) {
    return status == kServerDisabled || appDisabled;
}

StatusIcon ReceiverStatusIcon(int status, bool isDisabled) {
    if (status == kServerMultiCursor)
        return {"VXR_0", true};
    if (isDisabled)
        return {"VXR_3", false};
    return {"VXR_" + std::to_string(status), false};
}

std::string ReceiverAnimIcon(int animIndex) {
    return "VXR_" + std::to_string(animIndex);
}

std::string ReceiverStatusText(const ReceiverHintInput& in, const TextByNumber& text) {
    auto clientsText = [&] { return FormatText(text(601), {std::to_string(in.clientsCount)}); };
    switch (in.status) {
        case kServerListening: {
            std::string addresses;
            for (const std::string& a : in.localAddresses)
                addresses += (addresses.empty() ? "" : ", ") + a;
            return FormatText(text(602), {addresses, std::to_string(in.tcpPort)});
        }
        case kServerClients:
            return clientsText();
        case kServerMultiCursor:
            return clientsText() + " " +
                   FormatText(text(603), {std::to_string(in.cursorCount - 1)});
        case kServerDisabled:
            return text(604);
        default:
            return {};
    }
}

StatusIcon SenderStatusIcon(int status, bool notCompatible, bool clientDisabled) {
    if (notCompatible)
        return {"VXC_4", false};
    if (status == kClientRemote)
        return {clientDisabled ? "VXC_3" : "VXC_2", true};
    return {"VXC_" + std::to_string(clientDisabled ? kClientDisabledIcon : status), false};
}

std::string SenderAnimIcon(int animIndex) {
    return "VXC_" + std::to_string(animIndex);
}

std::string SenderStatusText(const SenderHintInput& in, const TextByNumber& text) {
    if (in.clientDisabled)
        return in.notCompatible ? text(600) : text(600) + "\r" + text(601);
    switch (in.status) {
        case kClientNotConnected:
            return in.autoConnect
                       ? text(602)
                       : FormatText(text(603), {in.serverIP, std::to_string(in.tcpPort)});
        case kClientConnected: {
            std::string s = FormatText(text(604), {in.lastIP, std::to_string(in.lastPort)});
            if (!in.hotkeyName.empty())
                s += "\r" + FormatText(text(605), {in.hotkeyName});
            return s;
        }
        case kClientRemote: {
            std::string s = text(606);
            if (!in.hotkeyName.empty())
                s += "\r" + FormatText(text(607), {in.hotkeyName});
            return s;
        }
        case kClientRefused:
            return FormatText(text(608), {in.lastIP, std::to_string(in.lastPort)});
        default:
            return {};
    }
}

std::string ReceiverTrayHint(const std::string& titleWithVersion, const std::string& statusText) {
    return titleWithVersion + "\r" + statusText;
}

std::string SenderTrayHint(const std::string& titleWithVersion, const SenderHintInput& in,
                           const TextByNumber& text) {
    std::string hint = titleWithVersion + "\r" + SenderStatusText(in, text);
    if (in.notCompatible)
        hint += "\r" + text(609);
    return hint;
}

}  // namespace vx
