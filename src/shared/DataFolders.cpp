#include "shared/DataFolders.h"

#include "shared/PathHelpers.h"

#include <cstdlib>
#include <sstream>

#include <unistd.h>

namespace vx {

namespace {

constexpr const char* kConfigName = "config.ini";

bool equalsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return true;
}

std::vector<std::string> splitColon(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ':') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// The folder name below the XDG config folders, one per program.
std::string programFolderName(ProgramKind kind) {
    return kind == ProgramKind::Receiver ? "Vellox" : "Vellox Sender";
}

std::string configHome(const FolderEnvironment& env) {
    const std::string xdg = env.getEnv("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return xdg;
    const std::string home = env.getEnv("HOME");
    return home.empty() ? std::string() : JoinPath(home, ".config");
}

std::string trimNewline(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

}  // namespace

FolderEnvironment FolderEnvironment::System(FileSystem& fs) {
    FolderEnvironment env;
    env.fs = &fs;
    env.getEnv = [](const std::string& name) {
        const char* v = std::getenv(name.c_str());
        return v ? std::string(v) : std::string();
    };
    env.isRemovable = [](const std::string& path) { return GetPathDriveKind(path) == dkRemovable; };
    env.uid = static_cast<unsigned>(::getuid());
    return env;
}

std::string DesktopFolder(const FolderEnvironment& env) {
    const std::string home = env.getEnv("HOME");
    const std::string cfg = configHome(env);
    if (!cfg.empty() && env.fs) {
        const FileReadResult r = env.fs->ReadFile(JoinPath(cfg, "user-dirs.dirs"));
        if (r.status == FileReadResult::Ok) {
            std::istringstream in(r.data);
            std::string line;
            while (std::getline(in, line)) {
                const std::string key = "XDG_DESKTOP_DIR=";
                if (line.rfind(key, 0) != 0)
                    continue;
                std::string v = trimNewline(line.substr(key.size()));
                if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                    v = v.substr(1, v.size() - 2);
                if (v.rfind("$HOME", 0) == 0)
                    v = home + v.substr(5);
                if (!v.empty() && v.front() == '/')
                    return v;
            }
        }
    }
    return home.empty() ? std::string() : JoinPath(home, "Desktop");
}

DataFolders InitDataFolders(ProgramKind kind, const std::string& programFile,
                            const std::vector<std::string>& args, FolderEnvironment& env) {
    DataFolders f;
    FileSystem& fs = *env.fs;
    const std::string real = fs.RealPath(programFile);
    f.ProgramDir = DirectoryOf(real.empty() ? programFile : real);

    if (!env.getEnv("U3_DEVICE_SERIAL").empty()) {
        f.doU3 = true;
        f.doPortable = true;
    } else {
        f.doPortable = env.isRemovable && env.isRemovable(programFile);
        for (const std::string& a : args)
            if (equalsNoCase(a, "-PortableApps"))
                f.doPortableApps = true;
    }

    if (f.doU3) {
        const std::string u3 = env.getEnv("U3_APP_DATA_PATH");
        f.SettingsDir = f.LogBaseDir = f.TempBaseDir = u3;
    } else if (f.doPortableApps) {
        const std::string data =
            WithTrailingSeparator(JoinPath(RemoveTwoFolderLevels(f.ProgramDir), "Data"));
        f.SettingsDir = f.LogBaseDir = f.TempBaseDir = data;
    } else if (f.doPortable) {
        f.SettingsDir = f.LogBaseDir = f.TempBaseDir = f.ProgramDir;
    } else {
        const std::string name = programFolderName(kind);
        // Machine-wide: the first XDG config folder that holds our file, else the first one.
        std::string dirs = env.getEnv("XDG_CONFIG_DIRS");
        if (dirs.empty())
            dirs = "/etc/xdg";
        std::string common;
        for (const std::string& d : splitColon(dirs)) {
            if (d.empty() || d.front() != '/')
                continue;  // relative entries are invalid and skipped
            const std::string candidate = WithTrailingSeparator(JoinPath(d, name));
            if (common.empty())
                common = candidate;
            if (fs.FileExists(JoinPath(candidate, kConfigName))) {
                common = candidate;
                break;
            }
        }
        f.CommonDataDir = common;

        const std::string cfg = configHome(env);
        if (!cfg.empty() && fs.CreateDirs(cfg)) {
            const std::string dir = WithTrailingSeparator(JoinPath(cfg, name));
            if (fs.CreateDirs(dir))
                f.SettingsDir = dir;
        }

        const std::string desktop = DesktopFolder(env);
        if (!desktop.empty() && fs.CreateDirs(desktop))
            f.LogBaseDir = desktop;

        const std::string tmp = env.getEnv("TMPDIR");
        f.TempBaseDir = fs.RealPath(tmp.empty() ? std::string("/tmp") : tmp);
    }

    if (!f.TempBaseDir.empty()) {
        // An installed program's temporary base is usually /tmp, which every user shares: a
        // fixed name there could be taken by another user first, so the folder carries the
        // user id. A portable program's base is its own folder.
        const std::string sub =
            f.IsPortable() ? std::string("VelloxTemp") : "VelloxTemp-" + std::to_string(env.uid);
        f.TempDir = WithTrailingSeparator(JoinPath(f.TempBaseDir, sub));
    }
    return f;
}

SettingsFileChoice ChooseSettingsFile(DataFolders& folders, const FileSystem& fs) {
    SettingsFileChoice c;
    const std::string user = JoinPath(folders.SettingsDir, kConfigName);
    const std::string common = folders.CommonDataDir.empty()
                                   ? std::string()
                                   : JoinPath(folders.CommonDataDir, kConfigName);
    const std::string beside = JoinPath(folders.ProgramDir, kConfigName);

    const bool userExists = fs.FileExists(user);
    if (!userExists && !common.empty() && fs.FileExists(common)) {
        c.readPath = common;
        c.writePath = folders.doPortable ? beside : user;
        return c;
    }
    const bool portable = folders.doPortable || !userExists;
    if (portable && !folders.doPortable && !folders.SettingsDir.empty() &&
        !fs.IsDirWritable(folders.ProgramDir)) {
        c.readPath = fs.FileExists(beside) ? beside : user;
        c.writePath = user;
        return c;
    }
    folders.doPortable = portable;
    c.readPath = c.writePath = portable ? beside : user;
    return c;
}

}  // namespace vx
