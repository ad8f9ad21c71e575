#include "receiver/ReceiverSettings.h"

namespace vx {

namespace {

constexpr int kDefaultLocalColor = 12639424;  // 0xC0DCC0
constexpr auto kUpdateDelay = std::chrono::hours(48);

}  // namespace

void ReceiverSettingsFile::LoadSettings(SettingsFile& file, DataFolders& folders,
                                        const LoadContext& ctx) {
    loaded_ = true;
    const IniFile ini = file.Load(folders);

    setServerDisabled(!ini.ReadBool("General", "AllowRemoteCursors", true));
    setBlockSettings(ini.ReadBool("General", "BlockSettings", false));
    setCanClick(ini.ReadBool("General", "AllowRemoteClick", true));
    setCanKeys(ini.ReadBool("General", "AllowRemoteKeys", true));
    setExclusive(ini.ReadBool("General", "Exclusive", false));

    setOverrideFontSize(ini.ReadBool("Mouse", "MasterFont", true));
    setFontSize(ini.ReadInteger("Mouse", "FontSize", 8));
    setLocalName(ini.ReadString("Mouse", "Name", "%USERNAME%"));
    setLocalColor(ini.ReadInteger("Mouse", "Color", kDefaultLocalColor));

    setTCPPort(ini.ReadInteger("Network", "TCPPort", 2048));
    setUDPPort(ini.ReadInteger("Network", "UDPPort", 1281));

    setUpdateMode(ini.ReadInteger("Updates", "Mode", 1));
    const auto next = ParseSettingsDateTime(ini.ReadString("Updates", "NextUpdate", ""));
    setNextUpdate(next ? *next : ctx.now + kUpdateDelay);
    setMaxSenderVersion(ini.ReadInteger("Updates", "MaxSenderVersion", 0));
    setInstallSenderVersion(ini.ReadInteger("Updates", "InstallSenderVersion", 0));
    setDoProxy(ini.ReadBool("Updates", "DoProxy", false));
    setProxyAddr(ini.ReadString("Updates", "ProxyServer", ""));
    setProxyPort(ini.ReadInteger("Updates", "ProxyPort", 80));
    setProxyUsr(ini.ReadString("Updates", "ProxyUsername", ""));
    // The password lives in the secret store; a clear value in the file (older files hold
    // one) is used only when the store has none, and moves there at the next save. The store
    // is asked only when a proxy server is set: asking may make the desktop prompt for the
    // keyring, which a receiver without proxy has no reason to do.
    std::optional<std::string> pass;
    storeHolds_.reset();
    if (secrets_ && !ProxyAddr().empty()) {
        pass = secrets_->Load(kProxyPasswordKey);
        storeHolds_ = pass.value_or("");
    }
    if (!pass) {
        if (auto clear = ini.Value("Updates", "ProxyPassword"); clear && !clear->empty())
            pass = *clear;
    }
    setProxyPass(pass.value_or(""));

    setMultiKeys(ini.ReadBool("Expert", "MultiKeys", true));
    setBlockedApps(ini.ReadString("Expert", "BlockedApps", ""));
    setAllowedApps(ini.ReadString("Expert", "AllowedApps", ""));

    setShowPortInfo(ini.ReadBool("Dialogs", "ShowPortInfo", true));
    setShowUpdateDlg(ini.ReadBool("Dialogs", "ShowUpdateDlg", true));
    setShowVMWarn(ini.ReadBool("Dialogs", "ShowVMWarn", true));
    setShowMultRec(ini.ReadBool("Dialogs", "ShowMultRec", true));
    setInterfaceLanguage(ini.ReadInteger("Dialogs", "Language", ctx.defaultLanguage));
    // The default left edge uses the width just read.
    setCtrlPanelWidth(ini.ReadInteger("Dialogs", "CtrlPanelWidth", 216));
    setCtrlPanelHeight(ini.ReadInteger("Dialogs", "CtrlPanelHeight", 274));
    setCtrlPanelLeft(
        ini.ReadInteger("Dialogs", "CtrlPanelLeft", ctx.desktopRight - CtrlPanelWidth()));
    setCtrlPanelTop(ini.ReadInteger("Dialogs", "CtrlPanelTop", ctx.desktopTop));
    setCtrlPanelVisible(ini.ReadBool("Dialogs", "CtrlPanelVisible", false));
    setCtrlPanelExpanded(ini.ReadBool("Dialogs", "CtrlPanelExpanded", true));
}

bool ReceiverSettingsFile::SaveSettings(SettingsFile& file) {
    if (!loaded_)
        return true;

    // The password goes to the secret store before the file is written, so that the file's
    // clear copy is only dropped once the store holds it. The store is written only when the
    // password differs from what it holds.
    bool passStored = false;
    if (secrets_) {
        if (storeHolds_ && *storeHolds_ == v_.proxyPass) {
            passStored = true;
        } else if (v_.proxyPass.empty()) {
            if (storeHolds_ && secrets_->Remove(kProxyPasswordKey))
                storeHolds_ = "";
        } else {
            std::string err;
            if (secrets_->Store(kProxyPasswordKey, "Vellox Receiver proxy password", v_.proxyPass,
                                err)) {
                storeHolds_ = v_.proxyPass;
                passStored = true;
            }
        }
    }

    std::string error;
    const bool ok = file.Save(
        [&](IniFile& ini) {
            ini.WriteBool("General", "AllowRemoteCursors", !v_.serverDisabled);
            ini.WriteBool("General", "BlockSettings", v_.blockSettings);
            ini.WriteBool("General", "AllowRemoteClick", v_.canClick);
            ini.WriteBool("General", "AllowRemoteKeys", v_.canKeys);
            ini.WriteBool("General", "Exclusive", v_.exclusive);

            ini.WriteInteger("Network", "TCPPort", v_.tcpPort);
            ini.WriteInteger("Network", "UDPPort", v_.udpPort);

            ini.WriteInteger("Updates", "Mode", v_.updateMode);
            ini.WriteString("Updates", "NextUpdate", FormatSettingsDateTime(v_.nextUpdate));
            ini.WriteInteger("Updates", "MaxSenderVersion", v_.maxSenderVersion);
            ini.WriteInteger("Updates", "InstallSenderVersion", v_.installSenderVersion);
            ini.WriteBool("Updates", "DoProxy", v_.doProxy);
            ini.WriteString("Updates", "ProxyServer", v_.proxyAddr);
            ini.WriteInteger("Updates", "ProxyPort", v_.proxyPort);
            ini.WriteString("Updates", "ProxyUsername", v_.proxyUsr);
            // Never written in the clear. A clear value in the file goes once the store
            // holds the password, when the password was cleared, or when it is stale (the
            // user changed the password and the store could not take the new one).
            if (auto clear = ini.Value("Updates", "ProxyPassword")) {
                if (passStored || v_.proxyPass.empty() || *clear != v_.proxyPass)
                    ini.DeleteKey("Updates", "ProxyPassword");
            }

            ini.WriteBool("Mouse", "MasterFont", v_.overrideFontSize);
            ini.WriteInteger("Mouse", "FontSize", v_.fontSize);
            ini.WriteString("Mouse", "Name", v_.localName);
            ini.WriteInteger("Mouse", "Color", v_.localColor);
            ini.WriteBool("Expert", "MultiKeys", v_.multiKeys);
            // BlockedApps and AllowedApps are edited by hand only: never written, so the
            // file keeps whatever it holds for them.

            ini.WriteBool("Dialogs", "ShowPortInfo", v_.showPortInfo);
            ini.WriteBool("Dialogs", "ShowUpdateDlg", v_.showUpdateDlg);
            ini.WriteBool("Dialogs", "ShowVMWarn", v_.showVMWarn);
            ini.WriteBool("Dialogs", "ShowMultRec", v_.showMultRec);
            ini.WriteInteger("Dialogs", "Language", v_.interfaceLanguage);
            ini.WriteInteger("Dialogs", "CtrlPanelLeft", v_.ctrlPanelLeft);
            ini.WriteInteger("Dialogs", "CtrlPanelTop", v_.ctrlPanelTop);
            ini.WriteInteger("Dialogs", "CtrlPanelWidth", v_.ctrlPanelWidth);
            ini.WriteInteger("Dialogs", "CtrlPanelHeight", v_.ctrlPanelHeight);
            ini.WriteBool("Dialogs", "CtrlPanelVisible", v_.ctrlPanelVisible);
            ini.WriteBool("Dialogs", "CtrlPanelExpanded", v_.ctrlPanelExpanded);
        },
        error);
    if (!ok) {
        if (onSaveError_)
            onSaveError_(error);
        return false;
    }
    return true;
}

void ReceiverSettingsFile::ShowAllDialogs() {
    setShowPortInfo(true);
    setShowUpdateDlg(true);
    setShowVMWarn(true);
    setShowMultRec(true);
}

}  // namespace vx
