// The sender's settings: their values, the keys of its "config.ini", loading and saving.
// Setters report every accepted write through OnChange, so the program can carry out what a
// setting does (timer intervals, the hotkey, the interface language); this class only keeps
// and stores the values.
#pragma once

#include <functional>
#include <string>

#include "shared/SettingsFile.h"

namespace vx {

// The plain values, as the sender's core takes them. Before loading every field is zero,
// empty or false.
struct SenderSettingsValues {
    // Mouse
    std::string cursorName;  // unexpanded, e.g. "%USERNAME%"
    int cursorColor = 0;
    int cursorFontSize = 0;
    int mouseSense = 0;   // 0..100; MouseTimer interval = 101 - value ms
    int monitorSide = 0;  // TMonitorSide
    int switchKey = 0;    // TExShortcut, 0 = none
    int darkenValue = 0;  // 0..80
    bool showDarkInfo = false;
    // Network
    std::string serverIP;
    int tcpPort = 0;
    bool autoConnect = false;
    int udpListenPort = 0;
    int udpServerPort = 0;
    // Expert
    bool absolutePos = false;
    int switchSpeed = 0;
    int switchTime = 0;
    int switchDistance = 0;
    // Dialogs
    bool showPortInfo = false;
    bool showHotkeyWarn = false;
    bool showBeginnerInfo = false;
    bool showVMWarn = false;
    int interfaceLanguage = 0;
};

class SenderSettings {
  public:
    enum class Setting {
        CursorName,
        CursorColor,
        CursorFontSize,
        MouseSense,
        MonitorSide,
        SwitchKey,
        DarkenValue,
        ShowDarkInfo,
        ServerIP,
        TCPPort,
        AutoConnect,
        UDPListenPort,
        UDPServerPort,
        AbsolutePos,
        SwitchSpeed,
        SwitchTime,
        SwitchDistance,
        ShowPortInfo,
        ShowHotkeyWarn,
        ShowBeginnerInfo,
        ShowVMWarn,
        InterfaceLanguage,
    };
    // Called after every accepted write, also during LoadSettings (MouseSense: set the
    // MouseTimer interval to MouseTimerInterval(); SwitchTime: the SwitchTimer interval).
    using ChangeHandler = std::function<void(Setting, bool changed)>;

    struct LoadContext {
        int defaultLanguage = 0;  // see LanguageSettingDefault
    };

    // The MouseTimer interval of a sensitivity: 101 - value ms.
    static int MouseTimerIntervalFor(int sense) { return 101 - sense; }
    int MouseTimerInterval() const { return MouseTimerIntervalFor(v_.mouseSense); }

    void SetOnChange(ChangeHandler h) { onChange_ = std::move(h); }
    void SetOnSaveError(std::function<void(const std::string&)> h) { onSaveError_ = std::move(h); }

    void LoadSettings(SettingsFile& file, DataFolders& folders, const LoadContext& ctx);
    // Writes the settings file; nothing before LoadSettings. False after a failure (the
    // reason went to OnSaveError); the values in memory stay as they are.
    bool SaveSettings(SettingsFile& file);
    bool SettingsLoaded() const { return loaded_; }

    const SenderSettingsValues& values() const { return v_; }

#define VX_SETTING(Type, Name, field)           \
    Type Name() const {                         \
        return v_.field;                        \
    }                                           \
    void set##Name(const Type& value) {         \
        assign(v_.field, value, Setting::Name); \
    }
    VX_SETTING(std::string, CursorName, cursorName)
    VX_SETTING(int, CursorColor, cursorColor)
    VX_SETTING(int, CursorFontSize, cursorFontSize)
    VX_SETTING(int, MonitorSide, monitorSide)
    VX_SETTING(int, SwitchKey, switchKey)
    VX_SETTING(bool, ShowDarkInfo, showDarkInfo)
    VX_SETTING(std::string, ServerIP, serverIP)
    VX_SETTING(int, TCPPort, tcpPort)
    VX_SETTING(bool, AutoConnect, autoConnect)
    VX_SETTING(int, UDPListenPort, udpListenPort)
    VX_SETTING(int, UDPServerPort, udpServerPort)
    VX_SETTING(bool, AbsolutePos, absolutePos)
    VX_SETTING(int, SwitchSpeed, switchSpeed)
    VX_SETTING(int, SwitchTime, switchTime)
    VX_SETTING(int, SwitchDistance, switchDistance)
    VX_SETTING(bool, ShowPortInfo, showPortInfo)
    VX_SETTING(bool, ShowHotkeyWarn, showHotkeyWarn)
    VX_SETTING(bool, ShowBeginnerInfo, showBeginnerInfo)
    VX_SETTING(bool, ShowVMWarn, showVMWarn)
    VX_SETTING(int, InterfaceLanguage, interfaceLanguage)
#undef VX_SETTING

    int MouseSense() const {
        return v_.mouseSense;
    }
    // Only 0..100 is taken; any other value changes nothing.
    void setMouseSense(int v) {
        if (v >= 0 && v <= 100)
            assign(v_.mouseSense, v, Setting::MouseSense);
    }
    int DarkenValue() const {
        return v_.darkenValue;
    }
    // Only 0..80 is taken; any other value changes nothing.
    void setDarkenValue(int v) {
        if (v >= 0 && v <= 80)
            assign(v_.darkenValue, v, Setting::DarkenValue);
    }

    // "&Show all dialogs": every notice of the sender is shown again.
    void ShowAllDialogs();

  private:
    template <typename T>
    void assign(T& field, const T& value, Setting id) {
        const bool changed = !(field == value);
        field = value;
        if (onChange_)
            onChange_(id, changed);
    }

    SenderSettingsValues v_;
    bool loaded_ = false;
    ChangeHandler onChange_;
    std::function<void(const std::string&)> onSaveError_;
};

}  // namespace vx
