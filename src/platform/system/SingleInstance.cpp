#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kvq::sys {

namespace fs = std::filesystem;

std::string SingleInstance::lockName(const fs::path& executable) {
    // A hash keeps the name short and free of separators whatever the path is.
    if (sodium_init() < 0) {
        return "kestrova.lock";
    }
    unsigned char h[16];
    const std::string& s = executable.native();
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                       nullptr, 0);
    static const char* kHex = "0123456789abcdef";
    std::string name = "kestrova-";
    for (unsigned char c : h) {
        name += kHex[c >> 4];
        name += kHex[c & 15];
    }
    return name + ".lock";
}

fs::path SingleInstance::defaultLockFolder(const fs::path& fallback) {
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        struct stat st {};
        if (lstat(run, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            return run;
        }
    }
    return fallback;
}

SingleInstance::SingleInstance(const fs::path& executable, const fs::path& lockFolder) {
    lockFile_ = lockFolder / lockName(executable);
    fd_ = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        error_ = lockFile_.string() + ": " + std::strerror(errno);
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
        error_ = lockFile_.string() + ": " + std::strerror(errno);
        state_ = State::Failed;
    }
    close(fd_);
    fd_ = -1;
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock; the file stays for the next start
    }
}

}  // namespace kvq::sys
