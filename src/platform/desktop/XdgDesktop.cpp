#include "platform/desktop/XdgDesktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace kvq::desktop {

namespace {

// Most openers hand the document on and end at once, their exit status saying whether a
// program took it; one still running after this (some wait for the program they started) is
// taken to have opened it.
constexpr std::chrono::milliseconds kOpenerWatch{2000};

}  // namespace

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
    const auto until = std::chrono::steady_clock::now() + kOpenerWatch;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still running: reap it when it ends, without making the caller wait for it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace kvq::desktop
