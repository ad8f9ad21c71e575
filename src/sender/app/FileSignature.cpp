#include "sender/app/FileSignature.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace vx {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A folder of our own for the verifier's home, so that it neither reads nor writes the
// user's key store.
class PrivateDir {
  public:
    PrivateDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vx-gpgv.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~PrivateDir() {
        if (!path_.empty())
            std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace

int CheckFileSignature(const std::string& file, const std::string& publisherKeyring) {
    if (!IsRegularFile(file))
        return sigNoFile;
    if (!IsRegularFile(publisherKeyring))
        return sigNoPublisherKey;
    const std::string signature = file + ".sig";
    if (!IsRegularFile(signature))
        return sigNoSignature;
    PrivateDir home;
    if (home.path().empty())
        return sigVerifierMissing;

    std::vector<std::string> args = {"gpgv",           "--homedir", home.path(), "--keyring",
                                     publisherKeyring, "--",        signature,   file};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "gpgv", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return sigVerifierMissing;

    // The verifier answers at once; one that hangs is stopped rather than waited for.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (true) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return sigVerifierMissing;
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return sigBadSignature;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return sigValid;
    // 127: the spawn found no verifier to run.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return sigVerifierMissing;
    return sigBadSignature;
}

}  // namespace vx
