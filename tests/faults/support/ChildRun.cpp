/*
 * Runs work in a forked child that arms a fault point, and reports from the child's exit status
 * alone whether it ended there; arming and work touch only the child's copy of the process.
 */
#include "faults/support/ChildRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kvq::test {

bool endsAtPoint(fault::Point point, int passes, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        try {
            fault::arm(point, passes);
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);  // the point was not reached
    }
    int status = 0;
    // A signal that interrupts waitpid makes it retry; any other wait failure counts as not ending
    // at the point.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A child killed by a signal is not WIFEXITED, so it also gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == fault::kFaultExitCode;
}

}  // namespace kvq::test
