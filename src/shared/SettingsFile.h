// Reading and writing one program's "config.ini": the file chosen by ChooseSettingsFile is
// read whole into an IniFile; saving reads the target's present content first (so keys and
// sections other programs or people put there stay), lets the caller write its keys and
// replaces the file atomically in the encoding it had.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "shared/DataFolders.h"
#include "shared/FileSystem.h"
#include "shared/IniFile.h"

namespace vx {

class SettingsFile {
  public:
    explicit SettingsFile(FileSystem& fs) : fs_(fs) {}

    // Chooses the file (may turn folders.doPortable on) and reads it. A missing or unreadable
    // file reads as empty, so every key has its default.
    IniFile Load(DataFolders& folders);

    // Writes to the path chosen by Load (or the one set with SetWritePath). On failure returns
    // false with the reason; the file is then unchanged. A target that does not exist yet
    // starts from the file that was read (the machine-wide file or the one beside the
    // program), so hand-edited keys such as the application lists and other programs'
    // sections carry over into the new per-user file instead of being dropped.
    bool Save(const std::function<void(IniFile&)>& writeKeys, std::string& error);

    const std::string& readPath() const { return choice_.readPath; }
    const std::string& writePath() const { return choice_.writePath; }
    void SetWritePath(const std::string& path) { choice_.writePath = path; }
    FileSystem& fs() { return fs_; }

  private:
    FileSystem& fs_;
    SettingsFileChoice choice_;
    IniFile read_;  // the file as Load read it
};

// The default of the "Language" key: the last two hexadecimal digits of the locale's language
// identifier (e.g. "0407" -> 7; 9 when they are not hexadecimal), looked up in the language
// list; found at index i gives i + 1, else 0 (follow the locale).
int LanguageSettingDefault(const std::string& localeLangIdHex,
                           const std::function<int(int langId)>& indexOfLangId);

// Date-times in the settings file: local time as "YYYY-MM-DD HH:MM:SS".
std::string FormatSettingsDateTime(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> ParseSettingsDateTime(const std::string& text);

}  // namespace vx
