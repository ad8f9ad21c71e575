#include "sender/app/SenderCommandLine.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "sender/SenderSettings.h"

namespace vx {

namespace {

std::string Lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Trim(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    size_t b = 0;
    size_t e = s.size();
    while (b < e && blank(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && blank(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

enum class Sw {
    Debug,
    DisableCursor,
    EnableCursor,
    DisableKeyboard,
    EnableKeyboard,
    NoTray,
    NoSettings,
    NoLabelChange,
    Portable,
    Port,
    IP,
    Label,
    Bind,
};

struct PlainSwitch {
    const char* name;
    Sw id;
};
struct ValueSwitch {
    const char* prefix;
    Sw id;
};

// In table order: the first match wins.
constexpr PlainSwitch kPlain[] = {
    {"-debug", Sw::Debug},
    {"-disableremotecursor", Sw::DisableCursor},
    {"-enableremotecursor", Sw::EnableCursor},
    {"-disableremotekeyboard", Sw::DisableKeyboard},
    {"-enableremotekeyboard", Sw::EnableKeyboard},
    {"-notrayicon", Sw::NoTray},
    {"-nosettings", Sw::NoSettings},
    {"-nocursorlabelchange", Sw::NoLabelChange},
    {"-portable", Sw::Portable},
};
constexpr ValueSwitch kValue[] = {
    {"-port=", Sw::Port},
    {"-ip=", Sw::IP},
    {"-label=", Sw::Label},
    {"-bind=", Sw::Bind},
};

struct HandOverPlain {
    const char* name;
    uint32_t number;
};
constexpr HandOverPlain kHandOverPlain[] = {
    {"-debug", hoDebug},
    {"-disableremotecursor", hoDisableRemoteCursor},
    {"-enableremotecursor", hoEnableRemoteCursor},
    {"-disableremotekeyboard", hoDisableRemoteKeyboard},
    {"-enableremotekeyboard", hoEnableRemoteKeyboard},
    {"-notrayicon", hoNoTrayIcon},
    {"-showtrayicon", hoShowTrayIcon},
    {"-nosettings", hoNoSettings},
};
struct HandOverValue {
    const char* prefix;
    uint32_t number;
};
constexpr HandOverValue kHandOverValue[] = {
    {"-port=", hoPort},
    {"-ip=", hoIP},
    {"-label=", hoLabel},
};

constexpr int kDefaultTcpPort = 2048;

}  // namespace

std::optional<int> ParseDecimal(const std::string& text, bool trim) {
    const std::string s = trim ? Trim(text) : text;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size())
        return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return std::nullopt;
    return static_cast<int>(value);
}

SenderCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    SenderCommandLine cl;
    for (const std::string& arg : args) {
        const std::string lower = Lower(arg);
        std::optional<Sw> hit;
        std::string value;
        for (const PlainSwitch& p : kPlain) {
            if (lower == p.name) {
                hit = p.id;
                break;
            }
        }
        if (!hit) {
            for (const ValueSwitch& v : kValue) {
                if (StartsWith(lower, v.prefix)) {
                    hit = v.id;
                    value = arg.substr(std::string(v.prefix).size());
                    break;
                }
            }
        }
        if (!hit)
            continue;
        switch (*hit) {
            case Sw::Debug:
                cl.doDebug = true;
                break;
            case Sw::DisableCursor:
                cl.ClientDisabled = true;
                break;
            case Sw::EnableCursor:
                cl.ClientDisabled = false;
                break;
            case Sw::DisableKeyboard:
                cl.KeysDisabled = true;
                break;
            case Sw::EnableKeyboard:
                cl.KeysDisabled = false;
                break;
            case Sw::NoTray:
                cl.doNoTray = true;
                break;
            case Sw::NoSettings:
                cl.doNoOpts = true;
                break;
            case Sw::NoLabelChange:
                cl.doNoChangeLabel = true;
                break;
            case Sw::Portable:
                cl.doPortable = true;
                break;
            case Sw::Port:
                cl.NewPort = ParseDecimal(value, true).value_or(0);
                break;
            case Sw::IP:
                cl.NewIP = Trim(value);
                break;
            case Sw::Label:
                cl.NewLabel = value;
                break;
            case Sw::Bind:
                cl.BindAddress = Trim(value);
                break;
        }
    }
    return cl;
}

void ApplyCommandLineOverrides(const SenderCommandLine& cl, SenderSettings& settings) {
    if (!cl.NewIP.empty())
        settings.setServerIP(cl.NewIP);
    if (cl.NewPort > 0)
        settings.setTCPPort(cl.NewPort);
    if (!cl.NewLabel.empty())
        settings.setCursorName(cl.NewLabel);
}

std::optional<HandOverData> ChooseHandOverRequest(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const std::string lower = Lower(arg);
        for (const HandOverPlain& p : kHandOverPlain) {
            if (lower == p.name)
                return HandOverData{p.number, {}};
        }
        for (const HandOverValue& v : kHandOverValue) {
            if (StartsWith(lower, v.prefix)) {
                const std::string value = arg.substr(std::string(v.prefix).size());
                if (value.empty())
                    return std::nullopt;
                return HandOverData{v.number, value};
            }
        }
    }
    return std::nullopt;
}

HandOverAction DecideHandOver(uint32_t number, const std::string& text) {
    HandOverAction a;
    switch (number) {
        case hoDebug:
            a.kind = HandOverKind::Debug;
            break;
        case hoDisableRemoteCursor:
        case hoEnableRemoteCursor:
            a.kind = HandOverKind::ClientDisabled;
            a.flag = number == hoDisableRemoteCursor;
            break;
        case hoDisableRemoteKeyboard:
        case hoEnableRemoteKeyboard:
            a.kind = HandOverKind::KeysDisabled;
            a.flag = number == hoDisableRemoteKeyboard;
            break;
        case hoNoTrayIcon:
        case hoShowTrayIcon:
            a.kind = HandOverKind::NoTray;
            a.flag = number == hoNoTrayIcon;
            break;
        case hoNoSettings:
            a.kind = HandOverKind::NoOpts;
            a.flag = true;
            break;
        case hoNoCursorLabelChange:
            a.kind = HandOverKind::NoChangeLabel;
            a.flag = true;
            break;
        case hoPort: {
            // A text that is no port number gives the default port rather than a port the
            // connection could never use.
            const std::optional<int> port = ParseDecimal(text, true);
            a.kind = HandOverKind::Port;
            a.port = port && *port >= 1 && *port <= 65535 ? *port : kDefaultTcpPort;
            break;
        }
        case hoIP:
            // Blanks around an address would only make every connection attempt fail.
            a.text = Trim(text);
            if (!a.text.empty())
                a.kind = HandOverKind::IP;
            break;
        case hoLabel:
            a.kind = HandOverKind::Label;
            a.text = text;
            break;
        default:
            break;
    }
    return a;
}

}  // namespace vx
