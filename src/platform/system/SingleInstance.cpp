#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/Cause.h"

namespace kvq::sys {

SingleInstance::SingleInstance(const std::filesystem::path& executable) {
    // Read-only: the lock needs no write access to the file or its medium.
    fd_ = open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = executable.string() + ": " + causeWords(causeOf(errno));
        state_ = State::Failed;
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Acquired;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::AlreadyRunning;
    } else {
        error_ = executable.string() + ": " + causeWords(causeOf(errno));
        state_ = State::Failed;
    }
    close(fd_);
    fd_ = -1;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock
    }
}

}  // namespace kvq::sys
