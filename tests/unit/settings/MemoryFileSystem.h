// An in-memory file tree for the settings tests: files, folders, folders that cannot be
// written, files that cannot be read, and writes that fail.
#pragma once

#include <map>
#include <set>
#include <string>

#include "shared/FileSystem.h"

namespace vx::test {

class MemoryFileSystem : public FileSystem {
  public:
    static std::string norm(std::string p) {
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        return p;
    }
    void AddDir(const std::string& d) {
        std::string p = norm(d);
        while (!p.empty()) {
            dirs.insert(p);
            const size_t s = p.rfind('/');
            if (s == std::string::npos || s == 0)
                break;
            p = p.substr(0, s);
        }
        dirs.insert("/");
    }
    void AddFile(const std::string& path, const std::string& data) {
        AddDir(DirectoryOf(path));
        files[path] = data;
    }

    bool FileExists(const std::string& path) const override { return files.count(path) > 0; }
    bool DirExists(const std::string& path) const override { return dirs.count(norm(path)) > 0; }
    bool IsDirWritable(const std::string& dir) const override {
        return DirExists(dir) && !readOnlyDirs.count(norm(dir));
    }
    bool CreateDirs(const std::string& dir) override {
        if (DirExists(dir))
            return true;
        for (const std::string& ro : readOnlyDirs)
            if (norm(dir).rfind(ro + "/", 0) == 0 || ro == "/")
                return false;
        AddDir(dir);
        return true;
    }
    FileReadResult ReadFile(const std::string& path) const override {
        FileReadResult r;
        if (unreadable.count(path)) {
            r.status = FileReadResult::Error;
            r.error = "Permission denied";
            return r;
        }
        auto it = files.find(path);
        if (it == files.end())
            return r;
        r.status = FileReadResult::Ok;
        r.data = it->second;
        return r;
    }
    bool WriteFileAtomic(const std::string& path, std::string_view data,
                         std::string& error) override {
        const std::string dir = DirectoryOf(path);
        if (failWrites || (!dir.empty() && !IsDirWritable(dir))) {
            error = "Cannot write \"" + path + "\": No space left on device";
            return false;
        }
        files[path] = std::string(data);
        ++writes;
        return true;
    }
    std::string RealPath(const std::string& path) const override {
        return FileExists(path) || DirExists(path) ? norm(path) : std::string();
    }

    std::map<std::string, std::string> files;
    std::set<std::string> dirs;
    std::set<std::string> readOnlyDirs;
    std::set<std::string> unreadable;
    bool failWrites = false;
    int writes = 0;
};

}  // namespace vx::test
