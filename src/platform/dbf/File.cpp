#include "platform/dbf/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dbf/Table.h"
#include "platform/files/AtomicFile.h"

namespace kvq::dbf::file {
namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what, int err) {
    throw DbfError(name + ": " + what + " (" + std::strerror(err) + ")");
}

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = o.release();
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Fd open(const std::filesystem::path& path, bool write) {
    const int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        fail(path.string(), err == ENOENT ? "no such table" : "cannot open the table", err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DbfError(path.string() + ": not a regular file");
    }
    return Fd(fd);
}

uint64_t size(const Fd& fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail(name, "cannot read the file size", errno);
    }
    return static_cast<uint64_t>(st.st_size);
}

void readAt(const Fd& fd, char* to, size_t n, uint64_t offset, const std::string& name) {
    while (n > 0) {
        const ssize_t r = ::pread(fd.get(), to, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            fail(name, "read error", errno);
        }
        if (r == 0) {
            throw DbfError(name + ": the file ended while reading");
        }
        to += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
}

void writeAt(const Fd& fd, std::string_view bytes, uint64_t offset, const std::string& name) {
    const char* from = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t r = ::pwrite(fd.get(), from, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            fail(name, "write error", r < 0 ? errno : EIO);
        }
        from += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
}

bool tryFlock(const Fd& fd, bool exclusive, const std::string& name) {
    for (;;) {
        if (::flock(fd.get(), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return false;
        }
        fail(name, "cannot lock the file", errno);
    }
}

bool tryRangeLock(const Fd& fd, bool write, const std::string& name) {
    struct flock fl {};
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // to the end, however the file grows
    for (;;) {
        if (::fcntl(fd.get(), F_SETLK, &fl) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EACCES || errno == EAGAIN) {
            return false;
        }
        fail(name, "cannot lock the file", errno);
    }
}

void rangeUnlock(const Fd& fd) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd.get(), F_SETLK, &fl);
}

bool samePath(const Fd& fd, const std::filesystem::path& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd.get(), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

Fd replace(const std::filesystem::path& path, std::string_view bytes, bool checkFree,
           const std::string& name) {
    Fd old;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            throw DbfError(name + ": not a regular file");
        }
        if (checkFree) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                old = Fd(fd);
                if (!tryFlock(old, true, name)) {
                    throw DbfError(name + ": the file is in use and cannot be replaced");
                }
            }
        }
    }

    files::AtomicFile out(path);
    if (out.descriptor() < 0) {
        fail(name, "cannot create a temporary file beside it", out.error().value());
    }
    // The table keeps this descriptor; the lock taken on it stays when the temporary one goes.
    Fd fd(::fcntl(out.descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) {
        fail(name, "cannot create a temporary file beside it", errno);
    }
    writeAt(fd, bytes, 0, name);
    if (!out.close()) {
        fail(name, "cannot flush the new file", out.error().value());
    }
    if (!tryFlock(fd, true, name)) {
        throw DbfError(name + ": cannot lock the new file");
    }
    if (!out.commit()) {
        fail(name, "cannot put the new file in place", out.error().value());
    }
    return fd;
}

}  // namespace kvq::dbf::file
