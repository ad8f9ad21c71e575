#include "receiver/app/RecvStatusView.h"

#include "shared/StatusRules.h"

namespace vx {

RecvStatusIcon RecvIconForStatus(int status, bool isDisabled) {
    const StatusIcon icon = ReceiverStatusIcon(status, isDisabled);
    return {icon.name, icon.animate};
}

int RecvNextAnimIndex(int animIndex) {
    return NextAnimIndex(animIndex);
}

std::string RecvAnimIconName(int animIndex) {
    return ReceiverAnimIcon(animIndex);
}

std::string RecvTrayHint(const RecvHintFacts& facts,
                         const std::function<std::string(int)>& textByNumber) {
    ReceiverHintInput in;
    in.status = facts.status;
    in.localAddresses = facts.localAddresses;
    in.tcpPort = facts.tcpPort;
    in.clientsCount = facts.clientsCount;
    in.cursorCount = facts.cursorCount;
    return ReceiverTrayHint(facts.titleWithVersion, ReceiverStatusText(in, textByNumber));
}

std::string RecvFormatText(const std::string& format, const std::vector<std::string>& args) {
    return FormatText(format, args);
}

}  // namespace vx
