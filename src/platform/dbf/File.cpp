/*
 * Wraps the POSIX calls the table code needs on a file: opening only regular files, positioned
 * reads and writes that loop over short transfers and EINTR, flock and fcntl locks, resizing, a
 * shared memory view, and building a whole new file beside the old one. Each failing call goes
 * through fail, which turns errno into DiskFullError, TableAccessError or DbfError carrying the
 * name. Fd owns one descriptor until release(). Mapping keeps its GuardedRange over the range it
 * has mapped. Replacement appends through a duplicate of the temporary file's descriptor, which
 * commit() locks and hands back.
 */
#include "platform/dbf/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/dbf/Types.h"
#include "platform/fault/FaultPoint.h"
#include "platform/files/AtomicFile.h"

namespace kvq::dbf::file {
namespace {

// The errno picks the exception class. What files::isDiskFull counts as a full disk gives
// DiskFullError; EACCES, EPERM and EROFS give TableAccessError; any other code gives DbfError.
// Each carries the name, what and the system's message in its text.
[[noreturn]] void fail(const std::string& name, const std::string& what, int err) {
    const std::string text = name + ": " + what + " (" + std::strerror(err) + ")";
    if (files::isDiskFull(err)) {
        throw DiskFullError(name, text);
    }
    if (err == EACCES || err == EPERM || err == EROFS) {
        throw TableAccessError(text, sys::causeOf(err), name);
    }
    throw DbfError(text, sys::causeOf(err), name);
}

// A folder gets IsFolder; any other kind of file that is not regular gets NotAFile.
sys::Cause notAFile(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? sys::Cause::IsFolder : sys::Cause::NotAFile;
}

}  // namespace

// The descriptor held before is closed first, then the other's is taken and the other is left at
// -1. The self check keeps an object moved into itself from closing its own descriptor.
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

// Hands the descriptor to the caller and leaves -1 behind, so the destructor closes nothing.
int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

// Opens for reading, or for reading and writing, and returns the descriptor only when it names a
// regular file. Permission, read-only, folder, ENXIO and ETXTBSY errors throw TableAccessError
// directly. ENOENT and all other errors go through fail, with "no such table" used only for
// ENOENT.
Fd open(const std::filesystem::path& path, bool write) {
    // Not blocking: a FIFO under the name must not hold the opening up.
    const int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS || err == EISDIR || err == ENXIO ||
            err == ETXTBSY) {
            throw TableAccessError(
                path.string() + ": no access to the table (" + std::strerror(err) + ")",
                sys::causeOf(err), path.string());
        }
        fail(path.string(), err == ENOENT ? "no such table" : "cannot open the table", err);
    }
    struct stat st {};
    // A folder, FIFO, device or socket is refused here. The raw descriptor is closed by hand
    // because no Fd owns it yet.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw TableAccessError(path.string() + ": not a regular file", notAFile(st), path.string());
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return Fd(fd);
}

// The length in bytes as fstat reports it at this moment.
uint64_t size(const Fd& fd, const std::string& name) {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail(name, "cannot read the file size", errno);
    }
    return static_cast<uint64_t>(st.st_size);
}

// pread neither uses nor moves the descriptor's file position, so the loop tracks offset itself.
// For n = 100, a first call returning 60 leaves 40 bytes to read at offset + 60. EINTR is retried,
// and a zero return means the file ended before n bytes, which throws rather than leaving the
// buffer part filled.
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

// The single piece goes through the gathering overload as a span of one.
void writeAt(const Fd& fd, std::string_view bytes, uint64_t offset, const std::string& name) {
    writeAt(fd, std::span<const std::string_view>(&bytes, 1), offset, name);
}

// Above IOV_MAX the pieces are joined and written as one, which comes back here with a single
// piece. Empty pieces are left out of the iovec list, so pieces that are all empty make no call at
// all.
void writeAt(const Fd& fd, std::span<const std::string_view> pieces, uint64_t offset,
             const std::string& name) {
    if (pieces.size() > IOV_MAX) {
        // More than one call takes: gathered into one buffer.
        std::string joined;
        for (const std::string_view piece : pieces) {
            joined += piece;
        }
        writeAt(fd, joined, offset, name);
        return;
    }
    std::vector<iovec> left;
    left.reserve(pieces.size());
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) {
            left.push_back({const_cast<char*>(piece.data()), piece.size()});
        }
    }
    // pwritev may write fewer bytes than asked, so each turn starts from the first piece not yet
    // finished. A zero return counts as EIO, so the loop cannot spin without progress.
    for (size_t first = 0; first < left.size();) {
        const ssize_t r = ::pwritev(fd.get(), &left[first], static_cast<int>(left.size() - first),
                                    static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            fail(name, "write error", r < 0 ? errno : EIO);
        }
        offset += static_cast<uint64_t>(r);
        // Past the pieces written whole; one written in part goes on from where it stopped.
        for (auto done = static_cast<size_t>(r); done > 0;) {
            // Take pieces of 4 and 6 bytes and r = 7. The first piece is used up (step 4, first
            // becomes 1), and the second moves on 3 bytes and keeps 3, which the next call writes
            // at offset + 7.
            iovec& v = left[first];
            const size_t step = std::min(done, v.iov_len);
            v.iov_base = static_cast<char*>(v.iov_base) + step;
            v.iov_len -= step;
            done -= step;
            if (v.iov_len == 0) {
                ++first;
            }
        }
    }
}

void writeZeros(const Fd& fd, uint64_t from, uint64_t to, const std::string& name) {
    if (to <= from) {
        return;
    }
    const std::string zeros(static_cast<size_t>(std::min<uint64_t>(to - from, 1u << 20)), '\0');
    for (uint64_t at = from; at < to;) {
        const auto n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), to - at));
        writeAt(fd, std::string_view(zeros.data(), n), at, name);
        at += n;
    }
}

// Shared or exclusive flock with LOCK_NB. EINTR is retried, EWOULDBLOCK means another holder, and
// any other error throws.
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

// F_SETLK reports a conflicting lock as either EACCES or EAGAIN, so both mean the lock is held
// elsewhere.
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

// The zeroed start and length cover the whole file, the same range tryRangeLock takes. The result
// is not checked.
void rangeUnlock(const Fd& fd) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    ::fcntl(fd.get(), F_SETLK, &fl);
}

// Compares the device and inode of the open file with those the name leads to now. It is false
// also when either stat fails, as after the name was removed.
bool samePath(const Fd& fd, const std::filesystem::path& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd.get(), &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Retried on EINTR; any other error throws.
void flushData(const Fd& fd, const std::string& name) {
    while (::fdatasync(fd.get()) != 0) {
        if (errno != EINTR) {
            fail(name, "cannot write the changes to the disk", errno);
        }
    }
}

// Growing takes room from the current end with posix_fallocate, which returns its error number
// instead of setting errno, so err is what reaches fail. On failure the file is cut back to its
// old length before throwing. A size not above the current one goes to ftruncate, retried on
// EINTR.
void resize(const Fd& fd, uint64_t size, const std::string& name) {
    const uint64_t now = file::size(fd, name);
    if (size > now) {
        const int err =
            ::posix_fallocate(fd.get(), static_cast<off_t>(now), static_cast<off_t>(size - now));
        if (err != 0) {
            ::ftruncate(fd.get(), static_cast<off_t>(now));  // whatever it took, it gives back
            fail(name, "cannot make the file longer", err);
        }
        return;
    }
    while (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) {
            fail(name, "cannot cut the file", errno);
        }
    }
}

// The moved-from view is left empty, so its destructor unmaps nothing.
Mapping::Mapping(Mapping&& o) noexcept
    : data_(o.data_), length_(o.length_), guard_(std::move(o.guard_)) {
    o.data_ = nullptr;
    o.length_ = 0;
}

// This object's own mapping is released before the other's is taken.
Mapping& Mapping::operator=(Mapping&& o) noexcept {
    if (this != &o) {
        reset();
        data_ = o.data_;
        length_ = o.length_;
        guard_ = std::move(o.guard_);
        o.data_ = nullptr;
        o.length_ = 0;
    }
    return *this;
}

Mapping::~Mapping() {
    reset();
}

void Mapping::reset() {
    guard_.clear();  // before the addresses can be given to another mapping
    if (data_ != nullptr) {
        ::munmap(data_, length_);
    }
    data_ = nullptr;
    length_ = 0;
}

// Returns at once when the view already reaches size bytes. It also returns when size is 0 and
// nothing is mapped, so an empty file gets no mapping.
void Mapping::cover(const Fd& fd, uint64_t size, bool writable, const std::string& name) {
    if (size <= length_ && (data_ != nullptr || size == 0)) {
        return;
    }
    // Room for an eighth more, so that a run of appends maps again only now and then.
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, size 8,000,000 plus 1,000,000 plus 1,048,576 gives 10,048,576. Rounded
    // up, that is 2,454 pages, or 10,051,584 bytes.
    const uint64_t want = (size + size / 8 + (1u << 20) + page - 1) / page * page;
    // This can only be reached where size_t is narrower than 64 bits.
    if (want > SIZE_MAX) {
        throw DbfError(name + ": the file is too large to be read");
    }
    void* p = MAP_FAILED;
    // The guard is taken off while mremap may move the view. If mremap fails, the old range is
    // guarded again and a fresh mapping is tried instead.
    if (data_ != nullptr) {
        guard_.clear();
        p = ::mremap(data_, length_, static_cast<size_t>(want), MREMAP_MAYMOVE);
        if (p != MAP_FAILED) {
            data_ = static_cast<char*>(p);
            length_ = static_cast<size_t>(want);
            guard_.cover(data_, length_);
            return;
        }
        guard_.cover(data_, length_);
    }
    // The old view is reset only after the new mmap has succeeded, so a failure here leaves the
    // current view in place.
    p = ::mmap(nullptr, static_cast<size_t>(want), writable ? PROT_READ | PROT_WRITE : PROT_READ,
               MAP_SHARED, fd.get(), 0);
    if (p == MAP_FAILED) {
        fail(name, "cannot read the file", errno);
    }
    reset();
    data_ = static_cast<char*>(p);
    length_ = static_cast<size_t>(want);
    guard_.cover(data_, length_);
}

// A name that exists must be a regular file. With checkFree, the existing file is opened and
// locked exclusively without waiting, and old_ keeps that lock for the life of the object. If that
// open fails, as when the file vanished meanwhile, no check is made.
Replacement::Replacement(const std::filesystem::path& path, bool checkFree, const std::string& name)
    : name_(name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            throw DbfError(name + ": not a regular file", notAFile(st), name);
        }
        if (checkFree) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                old_ = Fd(fd);
                if (!tryFlock(old_, true, name)) {
                    throw DbfError(name + ": the file is in use and cannot be replaced",
                                   sys::Cause::Busy, name);
                }
            }
        }
    }
    out_ = std::make_unique<files::AtomicFile>(path);
    if (out_->descriptor() < 0) {
        fail(name, "cannot create a temporary file beside it", out_->error().value());
    }
    // The table keeps this descriptor; the lock taken on it stays when the temporary one goes.
    fd_ = Fd(::fcntl(out_->descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!fd_.valid()) {
        fail(name, "cannot create a temporary file beside it", errno);
    }
}

Replacement::~Replacement() = default;

void Replacement::write(std::string_view bytes) {
    write(std::span<const std::string_view>(&bytes, 1));
}

// written_ is the append position. Each call writes at the count of all bytes given so far, then
// adds the pieces' sizes.
void Replacement::write(std::span<const std::string_view> pieces) {
    writeAt(fd_, pieces, written_, name_);
    for (const std::string_view piece : pieces) {
        written_ += piece.size();
    }
    // A long file goes to the disk while the rest is written.
    writeOut_.wrote(fd_.get(), written_);
}

// Only bytes already appended may be overwritten. With 100 bytes written, 4 bytes at offset 96
// pass, while 5 bytes throw.
void Replacement::writeOver(uint64_t offset, std::string_view bytes) {
    if (offset + bytes.size() > written_) {
        throw DbfError(name_ + ": a write over more than was written");
    }
    writeAt(fd_, bytes, offset, name_);
}

// The temporary file is flushed, then locked through fd_ before the rename. That way, anyone who
// opens the new file under path finds it already locked. Returning moves the descriptor out and
// leaves fd_ empty.
Fd Replacement::commit() {
    if (!out_->close()) {
        fail(name_, "cannot flush the new file", out_->error().value());
    }
    if (!tryFlock(fd_, true, name_)) {
        throw DbfError(name_ + ": cannot lock the new file");
    }
    KVQ_FAULT_POINT(fault::Point::ReplaceBeforeRename);
    if (!out_->commit()) {
        fail(name_, "cannot put the new file in place", out_->error().value());
    }
    return std::move(fd_);
}

// One-shot use of Replacement. If a step throws, the Replacement goes out of scope without commit.
Fd replace(const std::filesystem::path& path, std::string_view bytes, bool checkFree,
           const std::string& name) {
    Replacement out(path, checkFree, name);
    out.write(bytes);
    return out.commit();
}

}  // namespace kvq::dbf::file
