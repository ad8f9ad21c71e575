// The receiver's settings as the program keeps them: their values, the keys of its
// "config.ini", loading and saving. (The class is ReceiverSettingsFile: the name
// ReceiverSettings belongs to the plain struct the receiver's core reads, which the program
// fills from here.)
// Setters report every accepted write through OnChange, so the program can carry out what a
// setting does (restart a server on a new port, refresh the local cursor, translate the
// interface); this class only keeps and stores the values.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "shared/SecretStore.h"
#include "shared/SettingsFile.h"

namespace vx {

// The plain values, as the receiver's core takes them.
struct ReceiverSettingsValues {
    // General
    bool serverDisabled = false;  // "AllowRemoteCursors" = not serverDisabled
    bool blockSettings = false;
    bool canClick = true;
    bool canKeys = true;
    bool exclusive = false;
    // Mouse
    bool overrideFontSize = false;  // the cursor registry's common-font switch
    int fontSize = 8;               // the registry's common label font size
    std::string localName;          // unexpanded, e.g. "%USERNAME%"
    int localColor = 0;
    int localFontSize = 8;  // not stored in the file
    // Network
    int tcpPort = 0;
    int udpPort = 0;
    // Updates
    int updateMode = 0;
    std::chrono::system_clock::time_point nextUpdate{};
    int maxSenderVersion = 0;
    int installSenderVersion = 0;
    bool doProxy = false;
    std::string proxyAddr;
    int proxyPort = 0;
    std::string proxyUsr;
    std::string proxyPass;
    // Expert
    bool multiKeys = false;
    std::string blockedApps;  // names separated by "|"; read only
    std::string allowedApps;  // names separated by "|"; read only
    // Dialogs
    bool showPortInfo = false;
    bool showUpdateDlg = false;
    bool showVMWarn = false;
    bool showMultRec = false;
    int interfaceLanguage = 0;  // 0 = follow the locale, n = n-th language of the library
    int ctrlPanelLeft = 0;
    int ctrlPanelTop = 0;
    int ctrlPanelWidth = 0;
    int ctrlPanelHeight = 0;
    bool ctrlPanelVisible = false;
    bool ctrlPanelExpanded = false;
};

class ReceiverSettingsFile {
  public:
    enum class Setting {
        ServerDisabled,
        BlockSettings,
        CanClick,
        CanKeys,
        Exclusive,
        OverrideFontSize,
        FontSize,
        LocalName,
        LocalColor,
        LocalFontSize,
        TCPPort,
        UDPPort,
        UpdateMode,
        NextUpdate,
        MaxSenderVersion,
        InstallSenderVersion,
        DoProxy,
        ProxyAddr,
        ProxyPort,
        ProxyUsr,
        ProxyPass,
        MultiKeys,
        BlockedApps,
        AllowedApps,
        ShowPortInfo,
        ShowUpdateDlg,
        ShowVMWarn,
        ShowMultRec,
        InterfaceLanguage,
        CtrlPanelLeft,
        CtrlPanelTop,
        CtrlPanelWidth,
        CtrlPanelHeight,
        CtrlPanelVisible,
        CtrlPanelExpanded,
    };
    // Called after every accepted write, also during LoadSettings; `changed` tells whether
    // the value differs from the one before.
    using ChangeHandler = std::function<void(Setting, bool changed)>;

    // What loading needs from the running program.
    struct LoadContext {
        int defaultLanguage = 0;  // see LanguageSettingDefault
        std::chrono::system_clock::time_point now{};
        int desktopRight = 0;  // right edge of the virtual desktop
        int desktopTop = 0;    // top edge of the virtual desktop
    };

    // Key of the proxy password in the secret store.
    static constexpr const char* kProxyPasswordKey = "receiver/ProxyPassword";

    ReceiverSettingsFile() = default;

    void SetOnChange(ChangeHandler h) { onChange_ = std::move(h); }
    // Receives the reason when SaveSettings fails; the program shows the warning.
    void SetOnSaveError(std::function<void(const std::string&)> h) { onSaveError_ = std::move(h); }
    // The protected storage of the proxy password (none: the password is not kept).
    void SetSecretStore(SecretStore* store) { secrets_ = store; }

    // Chooses and reads the settings file; every key in table order, through the setters.
    void LoadSettings(SettingsFile& file, DataFolders& folders, const LoadContext& ctx);
    // Writes the settings file; nothing before LoadSettings. False after a failure (the
    // reason went to OnSaveError); the values in memory stay as they are.
    bool SaveSettings(SettingsFile& file);
    bool SettingsLoaded() const { return loaded_; }

    const ReceiverSettingsValues& values() const { return v_; }

#define VX_SETTING(Type, Name, field)           \
    Type Name() const {                         \
        return v_.field;                        \
    }                                           \
    void set##Name(const Type& value) {         \
        assign(v_.field, value, Setting::Name); \
    }
    VX_SETTING(bool, ServerDisabled, serverDisabled)
    VX_SETTING(bool, BlockSettings, blockSettings)
    VX_SETTING(bool, CanClick, canClick)
    VX_SETTING(bool, CanKeys, canKeys)
    VX_SETTING(bool, Exclusive, exclusive)
    VX_SETTING(bool, OverrideFontSize, overrideFontSize)
    VX_SETTING(int, FontSize, fontSize)
    VX_SETTING(std::string, LocalName, localName)
    VX_SETTING(int, LocalColor, localColor)
    VX_SETTING(int, LocalFontSize, localFontSize)
    VX_SETTING(int, TCPPort, tcpPort)
    VX_SETTING(int, UDPPort, udpPort)
    VX_SETTING(int, UpdateMode, updateMode)
    VX_SETTING(std::chrono::system_clock::time_point, NextUpdate, nextUpdate)
    VX_SETTING(int, MaxSenderVersion, maxSenderVersion)
    VX_SETTING(int, InstallSenderVersion, installSenderVersion)
    VX_SETTING(bool, DoProxy, doProxy)
    VX_SETTING(std::string, ProxyAddr, proxyAddr)
    VX_SETTING(int, ProxyPort, proxyPort)
    VX_SETTING(std::string, ProxyUsr, proxyUsr)
    VX_SETTING(std::string, ProxyPass, proxyPass)
    VX_SETTING(bool, MultiKeys, multiKeys)
    VX_SETTING(std::string, BlockedApps, blockedApps)
    VX_SETTING(std::string, AllowedApps, allowedApps)
    VX_SETTING(bool, ShowPortInfo, showPortInfo)
    VX_SETTING(bool, ShowUpdateDlg, showUpdateDlg)
    VX_SETTING(bool, ShowVMWarn, showVMWarn)
    VX_SETTING(bool, ShowMultRec, showMultRec)
    VX_SETTING(int, InterfaceLanguage, interfaceLanguage)
    VX_SETTING(int, CtrlPanelLeft, ctrlPanelLeft)
    VX_SETTING(int, CtrlPanelTop, ctrlPanelTop)
    VX_SETTING(int, CtrlPanelWidth, ctrlPanelWidth)
    VX_SETTING(int, CtrlPanelHeight, ctrlPanelHeight)
    VX_SETTING(bool, CtrlPanelVisible, ctrlPanelVisible)
    VX_SETTING(bool, CtrlPanelExpanded, ctrlPanelExpanded)
#undef VX_SETTING

    // "&Show all dialogs": every notice of the receiver is shown again.
    void ShowAllDialogs();

  private:
    template <typename T>
    void assign(T& field, const T& value, Setting id) {
        const bool changed = !(field == value);
        field = value;
        if (onChange_)
            onChange_(id, changed);
    }

    ReceiverSettingsValues v_;
    bool loaded_ = false;
    // What the secret store holds for the proxy password, as far as this run knows.
    std::optional<std::string> storeHolds_;
    ChangeHandler onChange_;
    std::function<void(const std::string&)> onSaveError_;
    SecretStore* secrets_ = nullptr;
};

}  // namespace vx
