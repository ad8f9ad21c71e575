// Where the programs keep their files: the settings file, the debug log and the temporary
// folder, by installation mode. Installed: the XDG config folders (a machine-wide one read
// only, a per-user one written), the desktop folder for logs and $TMPDIR. Portable: the folder
// of the program file (on a removable drive), a PortableApps "Data" folder, or the U3 drive's
// application-data folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shared/FileSystem.h"

namespace vx {

enum class ProgramKind { Receiver, Sender };

// What the folder rules read from the system, injected so that tests can give their own.
struct FolderEnvironment {
    FileSystem* fs = nullptr;
    // The value of an environment variable, "" when it is not set.
    std::function<std::string(const std::string&)> getEnv;
    // Whether a path lies on a removable or optical drive.
    std::function<bool(const std::string&)> isRemovable;
    // The numeric user id, part of the shared temporary folder's name.
    unsigned uid = 0;

    // The running process's environment and file system.
    static FolderEnvironment System(FileSystem& fs);
};

struct DataFolders {
    std::string CommonDataDir;  // machine-wide folder, read only ("" = none)
    std::string SettingsDir;    // per-user folder of "config.ini"
    std::string LogBaseDir;     // base of the debug log
    std::string TempBaseDir;    // base of the temporary folder
    std::string TempDir;        // where updates are downloaded
    std::string ProgramDir;     // folder of the program file, with its trailing separator
    bool doU3 = false;
    bool doPortableApps = false;
    bool doPortable = false;
    bool IsPortable() const { return doU3 || doPortableApps || doPortable; }
};

// Computes the folders and portable flags once at start. programFile is the program's own
// file (absolute), args the command-line arguments without the program name.
DataFolders InitDataFolders(ProgramKind kind, const std::string& programFile,
                            const std::vector<std::string>& args, FolderEnvironment& env);

// The settings file a program reads and the one it writes.
struct SettingsFileChoice {
    std::string readPath;   // may not exist: then every setting has its default
    std::string writePath;  // where SaveSettings writes
};

// Chooses the settings file (the first step of loading); may turn folders.doPortable on.
//  - no per-user file but a machine-wide one: read the machine-wide file, write per-user;
//  - otherwise portable when already portable or no per-user file exists: the file beside
//    the program; else the per-user file.
// A program whose folder cannot be written (installed under /usr) never becomes portable by
// the second rule: it writes the per-user file, reading the file beside the program only as
// the starting values when there is one. Otherwise its settings would be lost at every exit.
SettingsFileChoice ChooseSettingsFile(DataFolders& folders, const FileSystem& fs);

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop.
std::string DesktopFolder(const FolderEnvironment& env);

}  // namespace vx
