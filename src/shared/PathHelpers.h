// Path and environment helpers: the kind of drive a path lives on (for portable-mode
// detection), environment variables with Windows-style %NAME% references, and folder
// arithmetic. None keeps state between calls.
#pragma once

#include <string>

namespace vx {

// Drive kinds returned by GetPathDriveKind.
enum DriveKind : int {
    dkNotFound = 0,   // no mounted file system holds the path (or the path is not absolute)
    dkOther = 1,      // a fixed disk, RAM disk or anything else
    dkRemovable = 2,  // removable or optical media
    dkNetwork = 3,    // a network share path ("\\server\share", "//server/share") or mount
};

// The kind of drive of a path, told from the mount table (/proc/mounts) and the block
// devices' removable flags (/sys/block/*/removable).
int GetPathDriveKind(const std::string& path);
// The same decision over a given mount table text and sysfs root (for tests and other roots).
int PathDriveKindFrom(const std::string& path, const std::string& mountsText,
                      const std::string& sysRoot);

// The value of an environment variable, "" when it is not set (or longer than 259
// characters). The Windows names USERNAME, COMPUTERNAME, USERPROFILE, TEMP and TMP (in any
// case) fall back to their Linux equivalents when not set.
std::string GetEnvVariable(const std::string& name);
// Replaces every %NAME% reference of a set variable by its value; references to variables
// that are not set stay as written. The result is cut to 259 characters.
std::string ExpandEnvText(const std::string& text);

// Removes the last two folder levels of a folder path: "/apps/Tool/App/Tool/" gives
// "/apps/Tool". "/" and "\" both separate folders; the first two characters are never cut.
std::string RemoveTwoFolderLevels(const std::string& path);

// The long form of a path. File systems here have no short names, so this is the path itself
// when it exists and "" when it does not.
std::string GetLongPath(const std::string& path);

}  // namespace vx
