#include "receiver/app/RecvCommandLine.h"

namespace vx {

namespace {

constexpr const char* kLabelSwitch = "-label=";
constexpr size_t kLabelSwitchLength = 7;  // the label starts at the 8th character

bool isLabelSwitch(const std::string& lower) {
    return lower.compare(0, kLabelSwitchLength, kLabelSwitch) == 0;
}

}  // namespace

std::string AsciiLower(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

RecvCommandLine ParseRecvCommandLine(const std::vector<std::string>& args) {
    RecvCommandLine cl;
    for (const std::string& arg : args) {
        const std::string lower = AsciiLower(arg);
        if (lower == "-debug")
            cl.doDebug = true;
        else if (lower == "-hidden")
            cl.doHidden = true;
        else if (lower == "-allclients")
            cl.doAllClients = true;
        else if (lower == "-portableapps")
            cl.doPortableApps = true;
        else if (lower == "-portable")
            cl.doPortable = true;
        else if (lower == "-ctrlpanel")
            cl.doCtrlPanel = true;
        else if (lower == "-noctrldefopts")
            cl.doNoCtrlDefOpts = true;
        else if (isLabelSwitch(lower))
            cl.NewLabel = arg.substr(kLabelSwitchLength);
    }
    return cl;
}

std::optional<CopyDataRequest> SecondCopyRequest(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const std::string lower = AsciiLower(arg);
        if (lower == "-debug")
            return CopyDataRequest{kCopyDataDebug, ""};
        if (isLabelSwitch(lower)) {
            std::string label = arg.substr(kLabelSwitchLength);
            if (label.empty())
                return std::nullopt;
            return CopyDataRequest{kCopyDataLabel, std::move(label)};
        }
    }
    return std::nullopt;
}

}  // namespace vx
