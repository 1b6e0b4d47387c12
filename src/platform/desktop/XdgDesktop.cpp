#include "platform/desktop/XdgDesktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace kvq::desktop {

bool XdgDesktop::open(const std::filesystem::path& document, int /*showCommand*/) {
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    std::error_code ec;
    const std::string arg = std::filesystem::absolute(document, ec).string();
    if (ec || arg.empty())
        return false;

    std::string program = program_;
    std::string file = arg;
    char* argv[] = {program.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Reap the opener when it ends, without making the caller wait for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace kvq::desktop
