#include "shared/SettingsFile.h"

#include <cstdio>
#include <ctime>

namespace vx {

IniFile SettingsFile::Load(DataFolders& folders) {
    choice_ = ChooseSettingsFile(folders, fs_);
    const FileReadResult r = fs_.ReadFile(choice_.readPath);
    read_ = r.status == FileReadResult::Ok ? IniFile::Parse(r.data) : IniFile();
    return read_;
}

bool SettingsFile::Save(const std::function<void(IniFile&)>& writeKeys, std::string& error) {
    if (choice_.writePath.empty()) {
        error = "No settings file was chosen.";
        return false;
    }
    const FileReadResult present = fs_.ReadFile(choice_.writePath);
    if (present.status == FileReadResult::Error) {
        // Writing now would replace a file we could not read, and lose what it holds.
        error = "Cannot read \"" + choice_.writePath + "\": " + present.error;
        return false;
    }
    IniFile ini;
    if (present.status == FileReadResult::Ok)
        ini = IniFile::Parse(present.data);
    else if (choice_.readPath != choice_.writePath)
        ini = read_;
    writeKeys(ini);
    return fs_.WriteFileAtomic(choice_.writePath, ini.Serialize(), error);
}

int LanguageSettingDefault(const std::string& localeLangIdHex,
                           const std::function<int(int langId)>& indexOfLangId) {
    int id = 9;
    if (localeLangIdHex.size() >= 2) {
        const std::string last = localeLangIdHex.substr(localeLangIdHex.size() - 2);
        int v = 0;
        bool ok = true;
        for (char c : last) {
            v *= 16;
            if (c >= '0' && c <= '9')
                v += c - '0';
            else if (c >= 'a' && c <= 'f')
                v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v += c - 'A' + 10;
            else
                ok = false;
        }
        if (ok)
            id = v;
    }
    const int index = indexOfLangId ? indexOfLangId(id) : -1;
    return index >= 0 ? index + 1 : 0;
}

std::string FormatSettingsDateTime(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::optional<std::chrono::system_clock::time_point> ParseSettingsDateTime(
    const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    if (std::sscanf(text.c_str(), " %4d-%2d-%2d %2d:%2d:%2d %c", &y, &mo, &d, &h, &mi, &s, &tail) !=
        6)
        return std::nullopt;
    if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
        s < 0 || s > 60)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    const std::time_t tt = std::mktime(&tm);
    if (tt == static_cast<std::time_t>(-1) || tm.tm_mday != d)
        return std::nullopt;  // e.g. February 30th
    return std::chrono::system_clock::from_time_t(tt);
}

}  // namespace vx
