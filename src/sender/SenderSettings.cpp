#include "sender/SenderSettings.h"

namespace vx {

namespace {

constexpr int kDefaultCursorColor = 15780518;  // 0xF0CAA6

}  // namespace

void SenderSettings::LoadSettings(SettingsFile& file, DataFolders& folders,
                                  const LoadContext& ctx) {
    loaded_ = true;
    const IniFile ini = file.Load(folders);

    setCursorName(ini.ReadString("Mouse", "Name", "%USERNAME%"));
    setCursorColor(ini.ReadInteger("Mouse", "Color", kDefaultCursorColor));
    setCursorFontSize(ini.ReadInteger("Mouse", "FontSize", 8));
    setMouseSense(ini.ReadInteger("Mouse", "Sensitivity", 100));
    setMonitorSide(ini.ReadInteger("Mouse", "SwitchOnSide", 1));
    setSwitchKey(ini.ReadInteger("Mouse", "SwitchKey", 0));
    setDarkenValue(ini.ReadInteger("Mouse", "DarkenScrenn", 80));
    setShowDarkInfo(ini.ReadBool("Mouse", "ShowDarkInfo", true));

    setServerIP(ini.ReadString("Network", "IP", "127.0.0.1"));
    setTCPPort(ini.ReadInteger("Network", "Port", 2048));
    setAutoConnect(ini.ReadBool("Network", "AutoConnect", true));
    setUDPListenPort(ini.ReadInteger("Network", "UDPListenPort", 1282));
    setUDPServerPort(ini.ReadInteger("Network", "UDPServerPort", 1281));

    setAbsolutePos(ini.ReadBool("Expert", "AbsolutePositions", false));
    setSwitchSpeed(ini.ReadInteger("Expert", "SwitchSpeed", 3));
    setSwitchTime(ini.ReadInteger("Expert", "SwitchTime", 100));
    setSwitchDistance(ini.ReadInteger("Expert", "SwitchDistance", 0));

    setShowPortInfo(ini.ReadBool("Dialogs", "ShowPortInfo", true));
    setShowHotkeyWarn(ini.ReadBool("Dialogs", "ShowHotkeyWarn", true));
    setShowBeginnerInfo(ini.ReadBool("Dialogs", "ShowBeginnerInfo", true));
    setShowVMWarn(ini.ReadBool("Dialogs", "ShowVMWarn", true));
    setInterfaceLanguage(ini.ReadInteger("Dialogs", "Language", ctx.defaultLanguage));
}

bool SenderSettings::SaveSettings(SettingsFile& file) {
    if (!loaded_)
        return true;
    std::string error;
    const bool ok = file.Save(
        [&](IniFile& ini) {
            // "DarkenScrenn" is the key as every existing file spells it.
            ini.WriteString("Mouse", "Name", v_.cursorName);
            ini.WriteInteger("Mouse", "Color", v_.cursorColor);
            ini.WriteInteger("Mouse", "FontSize", v_.cursorFontSize);
            ini.WriteInteger("Mouse", "Sensitivity", v_.mouseSense);
            ini.WriteInteger("Mouse", "SwitchOnSide", v_.monitorSide);
            ini.WriteInteger("Mouse", "SwitchKey", v_.switchKey);
            ini.WriteInteger("Mouse", "DarkenScrenn", v_.darkenValue);
            ini.WriteBool("Mouse", "ShowDarkInfo", v_.showDarkInfo);

            ini.WriteString("Network", "IP", v_.serverIP);
            ini.WriteInteger("Network", "Port", v_.tcpPort);
            ini.WriteBool("Network", "AutoConnect", v_.autoConnect);
            ini.WriteInteger("Network", "UDPListenPort", v_.udpListenPort);
            ini.WriteInteger("Network", "UDPServerPort", v_.udpServerPort);

            ini.WriteBool("Expert", "AbsolutePositions", v_.absolutePos);
            ini.WriteInteger("Expert", "SwitchSpeed", v_.switchSpeed);
            ini.WriteInteger("Expert", "SwitchTime", v_.switchTime);
            ini.WriteInteger("Expert", "SwitchDistance", v_.switchDistance);

            ini.WriteBool("Dialogs", "ShowPortInfo", v_.showPortInfo);
            ini.WriteBool("Dialogs", "ShowHotkeyWarn", v_.showHotkeyWarn);
            ini.WriteBool("Dialogs", "ShowBeginnerInfo", v_.showBeginnerInfo);
            ini.WriteBool("Dialogs", "ShowVMWarn", v_.showVMWarn);
            ini.WriteInteger("Dialogs", "Language", v_.interfaceLanguage);
        },
        error);
    if (!ok && onSaveError_)
        onSaveError_(error);
    return ok;
}

void SenderSettings::ShowAllDialogs() {
    setShowPortInfo(true);
    setShowHotkeyWarn(true);
    setShowBeginnerInfo(true);
    setShowVMWarn(true);
}

}  // namespace vx
