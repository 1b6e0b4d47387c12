// The built program started where no window system can be reached: one Russian line and exit
// status 1, at once, and no crash entry in ErrorLog.htm.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFolder.h"
#include "shared/Files.h"

// The process environment, copied below into the child's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
    int status = -1;  // exit status; -1: killed by a signal or still running after the wait
    // Everything the child wrote to its standard error.
    std::string errors;
};

// Runs the program with the environment less `drop`, plus `add`; waits at most `limit`.
Ended runProgram(const std::vector<std::string>& drop, const std::vector<std::string>& add,
                 std::chrono::seconds limit) {
    // An entry is dropped only when it starts with a dropped name plus "=". Dropping DISPLAY
    // therefore keeps DISPLAY_X and keeps WAYLAND_DISPLAY unless that is listed too.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        bool dropped = false;
        for (const std::string& name : drop) {
            dropped = dropped || entry.rfind(name + "=", 0) == 0;
        }
        if (!dropped) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), add.begin(), add.end());
    // envp points into the strings of env, so env must stay unchanged until execve.
    std::vector<char*> envp;
    for (std::string& s : env) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::string exe = (fs::path(KVQ_BUILT_PROGRAM_DIR) / "kestrova").string();
    char* argv[] = {exe.data(), nullptr};

    int fds[2];
    if (pipe(fds) != 0) {
        // A failed pipe returns status -1 and no text, which fails the test's checks.
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, standard error goes to the pipe and both pipe ends are closed. If execve
        // fails, _exit(127) ends the child without running the parent's exit handlers or flushing
        // its buffers.
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The parent closes its write end, so read sees end of file once the child is gone.
    close(fds[1]);
    Ended out;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    pid_t done = 0;
    // Polls every 20 ms until the child ends or the limit passes. A child still running is then
    // killed and reaped, which leaves status at -1.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        out.status = WEXITSTATUS(status);
    }
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        out.errors.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    return out;
}

// nullopt when the log does not exist, otherwise its bytes, so both a log that appears and one
// that changes compare unequal to the earlier value.
std::optional<std::string> logNow(const fs::path& log) {
    std::error_code ec;
    if (!fs::exists(log, ec)) {
        return std::nullopt;
    }
    return kvq::test::readFile(log);
}

TEST(StartWithoutDisplay, EndsAtOnceWithOneRussianLine) {
    struct Case {
        const char* what;
        std::vector<std::string> add;
    };
    const Case cases[] = {
        {"no display named", {}},
        {"a display no server answers", {"DISPLAY=:4711"}},
    };
    // ErrorLog.htm is looked for beside the built program and must be the same before and after
    // each run.
    const fs::path log = fs::path(KVQ_BUILT_PROGRAM_DIR) / "ErrorLog.htm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = logNow(log);
        const auto started = std::chrono::steady_clock::now();
        const Ended run =
            runProgram({"DISPLAY", "WAYLAND_DISPLAY"}, c.add, std::chrono::seconds(60));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(
            run.errors,
            "Нет графического дисплея: программа работает только в окне (X11 или Wayland).\n");
        // Twenty seconds, well under the 60-second kill limit, so a slow start fails this check
        // even when the status is right.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(logNow(log), before);
    }
}

}  // namespace
